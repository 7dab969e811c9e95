/*
 * Keeps what a walk gathers about a statement in a store keyed by context, where many entries are
 * maps by node hash, next to a list of actions. set_value() first runs prepare_write(), which may
 * refuse the write or adapt the value, and then places it. Listing contexts have two homes: while
 * typed_ is true their values sit in the hash tables of listed_, and the first access that needs
 * plain maps makes as_maps() move them into the store, where they stay until init_values().
 * placed() relies on positions found by entry(), so entry() must run after the store's keys
 * change.
 */
#include "parser/model/listener_state.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <utility>

#include "parser/model/feature_record.hpp"
#include "parser/model/record_texts.hpp"
#include "parser/tree/node_objects.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

constexpr std::string_view kLogger = "velmora._engine.components.parser.antlr.state";

// The enumerator's number is used as the index into the member names, so the two must keep the
// same order. The name serves error messages.
const std::string& enum_name_of(AntlrSetValue context) {
    return antlr_set_value_info().members[static_cast<size_t>(context)];
}

// In these contexts prepare_write() turns a plain map into a FeatureRecord before it is stored.
bool is_record_context(AntlrSetValue c) {
    return c == AntlrSetValue::REGISTER_TOKEN || c == AntlrSetValue::REGISTER_FEATURE;
}

// Writes to these contexts do not copy the named query details into the subquery's properties;
// writes to other contexts do, in prepare_write().
bool is_query_properties(AntlrSetValue c) {
    return c == AntlrSetValue::QUERY_PROPERTIES_SUBQUERY || c == AntlrSetValue::QUERY_PROPERTIES_QNW ||
           c == AntlrSetValue::QUERY_PROPERTIES_QS;
}

// The kind a feature-or-field record takes inside (first) and outside a nested query.
const Value* resolved_kind(const std::string& function, bool nested) {
    if (function == "FEATURE_OR_FIELD_IDENTIFIER")
        return nested ? &record_text::FIELD_IDENTIFIER : &record_text::FEATURE_IDENTIFIER;
    if (function == "FEATURE_OR_FIELD_LITERAL") return nested ? &record_text::FIELD_LITERAL : &record_text::FEATURE_LITERAL;
    // Null stands for any other function, which prepare_write() leaves as it is.
    return nullptr;
}

// The same for a record's function value. Most are interned texts, one
// per text, told by their address.
const Value* resolved_kind(const Value& function, bool nested) {
    static const std::string* const identifier = Value::interned("FEATURE_OR_FIELD_IDENTIFIER").if_interned();
    static const std::string* const literal = Value::interned("FEATURE_OR_FIELD_LITERAL").if_interned();
    if (const std::string* text = function.if_interned()) {
        if (text == identifier) return nested ? &record_text::FIELD_IDENTIFIER : &record_text::FEATURE_IDENTIFIER;
        if (text == literal) return nested ? &record_text::FIELD_LITERAL : &record_text::FEATURE_LITERAL;
        return nullptr;
    }
    // A text that is not interned can still spell one of the two kinds, so it is compared by
    // content. The caller has already checked that the value is a text.
    return resolved_kind(function.as_str(), nested);
}

// The token kind for a literal type, or null for a type not in the table, which hash_and_log()
// turns into an exception. The pointer refers to a value that outlives the call. The five general
// literals get an undecided kind that prepare_write() settles once it knows whether a nested query
// is open.
const Value* literal_kind(std::string_view type_) {
    static const Value kFeatureOrField = Value::interned("FEATURE_OR_FIELD_LITERAL");
    static const Value kTypeLiteral = Value::interned("TYPE_LITERAL");
    static const Value kKeywordLiteral = Value::interned("KEYWORD_LITERAL");
    static const Value kBatchColumn = Value::interned("BATCH_COLUMN_LITERAL");
    static const Value kBatchTable = Value::interned("BATCH_TABLE_LITERAL");
    static const std::array<std::pair<std::string_view, const Value*>, 10> kTable{{
        {"StringLiteral", &kFeatureOrField},
        {"IntegerLiteral", &kFeatureOrField},
        {"DoubleLiteral", &kFeatureOrField},
        {"DecimalLiteral", &kFeatureOrField},
        {"DateTimeLiteral", &kFeatureOrField},
        {"FieldLiteral", &record_text::FIELD_LITERAL},
        {"TypeLiteral", &kTypeLiteral},
        {"KeywordLiteral", &kKeywordLiteral},
        {"BatchColumnLiteral", &kBatchColumn},
        {"BatchTableLiteral", &kBatchTable},
    }};
    for (const auto& [name, kind] : kTable)
        if (name == type_) return kind;
    return nullptr;
}

bool is_other_literal(std::string_view type_) {
    return type_ == "QueryLiteral" || type_ == "CustomStringLiteral" || type_ == "CustomIntegerLiteral" ||
           type_ == "BooleanLiteral";
}

// Room a statement's store and its maps by hash start with: most statements
// fill a few contexts with a few nodes each, and growing a map one doubling
// at a time is a good part of storing its first values.
constexpr size_t kStoreRoom = 8;

Value new_map() {
    Value map = Value::dict();
    map.as_dict().reserve(kStoreRoom);
    return map;
}

// The entry as a map by node hash. A None entry is replaced in place by an empty map, so this
// changes the store; any other kind of value is an error.
Dict& per_hash_map(Value& entry, AntlrSetValue context) {
    if (entry.is_none()) entry = Value::dict();
    if (!entry.is_dict())
        throw TypeError(enum_name_of(context) + " holds a " + entry.type_name() + ", not a map by node hash");
    return entry.as_dict();
}

// These overloads let the templates display() and hash_and_log() treat a host's value and a parse
// node alike. A parse node never counts as a text itself, even when it has one.
const Value& as_value(const Value& node) { return node; }
Value as_value(const ParseNode& node) { return node_value(node); }
bool is_text(const Value& node) { return node.is_text(); }
bool is_text(const ParseNode&) { return false; }

}  // namespace

// The entries are appended in the given order without a search for an equal key, so the keys must
// differ from each other. `room` reserves space for entries the caller adds later.
Value new_record(std::initializer_list<std::pair<std::string_view, Value>> entries, size_t room) {
    Value record = Value::dict();
    Dict& out = record.as_dict();
    out.reserve(entries.size() + room);
    for (const auto& [key, value] : entries) out.emplace_new(key, value);
    return record;
}

GlobalListenerState::GlobalListenerState(std::shared_ptr<const ParseScopes> scopes, Value actions)
    : scopes_(std::move(scopes)), values_(new_map()) {
    // Without scopes the default ones are used, so the later calls through scopes_ need no null
    // check.
    if (!scopes_) scopes_ = default_parse_scopes();
    // Set only for scopes that are ReadingScopes; get_hash() then takes its short way and never
    // fills the per-tree cache.
    if (const auto* reading = dynamic_cast<const ReadingScopes*>(scopes_.get())) reading_ = reading->reading();
    // An empty list or a value that is no list gives way to a new list, so add_action() has a list
    // to append to.
    actions_ = actions.is_list() && !actions.items().empty() ? std::move(actions) : Value::list();
}

namespace {

// The context a store key stands for (a member or its text, as the store's
// lookups compare), or -1.
int context_of_key(const Value& key) {
    if (key.is_enum() && key.as_enum().info == &antlr_set_value_info()) return key.as_enum().index;
    return key.is_text() ? antlr_set_value_info().index_of(key.as_str()) : -1;
}

}  // namespace

namespace {

// Spare maps a state keeps for the stores of its next statements, at most.
constexpr size_t kMostSpareMaps = 64;

}  // namespace

// A statement's store holds a few maps by node hash (the list contexts' are
// held apart while no host sees them). Those that no one else holds serve
// the next statement emptied instead of being freed and made anew.
bool GlobalListenerState::recycle_store() {
    // Someone else who holds the store would see it emptied, so it is left alone and init_values()
    // makes a new one.
    if (!values_.is_dict() || values_.dict_ptr().use_count() != 1) return false;
    for (auto& [key, entry] : values_.as_dict().items()) {
        if (spare_maps_.size() >= kMostSpareMaps) break;
        // The same rule for each map inside: one held elsewhere is not emptied, and the store
        // merely lets go of it below.
        if (!entry.is_dict() || entry.dict_ptr().use_count() != 1) continue;
        entry.as_dict().clear();
        spare_maps_.push_back(std::move(entry));
    }
    values_.as_dict().clear();
    return true;
}

// The map returned is empty either way, since recycle_store() clears a map before it keeps it as a
// spare.
Value GlobalListenerState::take_map() {
    if (spare_maps_.empty()) return new_map();
    Value map = std::move(spare_maps_.back());
    spare_maps_.pop_back();
    return map;
}

// Starts a new statement. Setting typed_ again sends listing values to listed_, which is why those
// tables are emptied here along with the store. The actions are kept.
void GlobalListenerState::init_values() {
    if (!recycle_store()) values_ = new_map();
    for (ListedByHash& listed : listed_) listed.clear();
    typed_ = true;
    next_added_ = 0;
}

// ---------------------------------------------------------------- ListedByHash

uint64_t GlobalListenerState::ListedByHash::digest_of(std::string_view hash) {
    return std::hash<std::string_view>{}(hash);
}

// Open addressing with linear probing. A slot holds an entry's number counted from 1, with 0 for a
// free slot, and the digest's upper 32 bits as a tag that spares most looks at the entries.
// Masking works because the slot count is a power of two: with 16 slots, a digest ending in binary
// 1111 tries slot 15, then 0, then 1. The loop ends because at least half of the slots stay free.
const GlobalListenerState::ListedByHash::Entry* GlobalListenerState::ListedByHash::find(std::string_view hash,
                                                                                       uint64_t digest) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    const auto tag = static_cast<uint32_t>(digest >> 32);
    for (size_t at = digest & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.at == 0) return nullptr;
        if (slot.tag != tag) continue;
        const Entry& e = entries_[slot.at - 1];
        // Equal digests do not prove equal hashes, so the text decides.
        if (e.digest == digest && e.hash.as_str() == hash) return &e;
    }
}

// Keeps the distinct values of a hash in the order they came: adding A, B and A again leaves A in
// `first` and B alone in `more`. `digest` must be digest_of(hash), or later lookups miss the
// entry.
void GlobalListenerState::ListedByHash::add(const std::string& hash, uint64_t digest, Value value) {
    if (Entry* e = const_cast<Entry*>(find(hash, digest))) {
        if (e->first == value) return;
        for (const Value& held : e->more)
            if (held == value) return;
        e->more.push_back(std::move(value));
        return;
    }
    // Keeps the table at most half full. With 16 slots the 8th entry still fits (2 * 8 = 16),
    // while the 9th (2 * 9 = 18) first doubles them to 32. An empty table grows here too, before
    // the mask is taken from its size.
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    entries_.push_back(Entry{Value(hash), digest, std::move(value), {}});
    const size_t mask = slots_.size() - 1;
    size_t at = digest & mask;
    while (slots_[at].at != 0) at = (at + 1) & mask;
    // The entry is already in entries_, so the size is its number counted from 1.
    slots_[at] = Slot{static_cast<uint32_t>(entries_.size()), static_cast<uint32_t>(digest >> 32)};
}

// Goes from 0 slots to 16 and doubles from there, which keeps the count a power of two as the
// masks require. Entries keep their numbers and are placed again by their stored digests, so no
// text is hashed anew.
void GlobalListenerState::ListedByHash::grow() {
    slots_.assign(std::max<size_t>(16, 2 * slots_.size()), Slot{});
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t at = entries_[i].digest & mask;
        while (slots_[at].at != 0) at = (at + 1) & mask;
        slots_[at] = Slot{static_cast<uint32_t>(i + 1), static_cast<uint32_t>(entries_[i].digest >> 32)};
    }
}

// Moves the contents out as a map from hash to list of values, in the order the hashes were first
// added. The hashes are distinct, so each is appended without a search.
Value GlobalListenerState::ListedByHash::take_map() {
    Value map = Value::dict();
    Dict& by_hash = map.as_dict();
    by_hash.reserve(std::max(kStoreRoom, entries_.size()));
    for (Entry& e : entries_) {
        ValueList values;
        values.reserve(1 + e.more.size());
        values.push_back(std::move(e.first));
        for (Value& v : e.more) values.push_back(std::move(v));
        by_hash.append_new(std::move(e.hash), Value::list(std::move(values)));
    }
    // The entries have been moved from, so they must go before the table is used again.
    clear();
    return map;
}

// The slots keep their number but are all set free; a slot left filled would name an entry that no
// longer exists.
void GlobalListenerState::ListedByHash::clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

// Moves the listing values into the store, so that it reads as if they had been there from the
// start. It is const because readers call it, yet it rebuilds the store, so pointers into the
// store from before the call must not be used after it. Once it has run, further calls do nothing
// until init_values().
void GlobalListenerState::as_maps() const {
    if (!typed_) return;
    typed_ = false;
    bool any = false;
    for (const ListedByHash& listed : listed_) any = any || !listed.empty();
    // With nothing listed the store is already complete and stays untouched, though typed_ is now
    // false and later listing values go straight to the store.
    if (!any) return;
    // Every key of the store, by where it was added: the store's own keys
    // are contexts, each added once since the store was last emptied or
    // after it was last dropped.
    struct Placed {
        uint64_t added;
        Value key;
        Value value;
    };
    std::vector<Placed> placed;
    Dict& store = values_.as_dict();
    for (auto& [key, value] : store.items()) {
        const int member = context_of_key(key);
        // The values are moved out, which leaves the store hollow until it is refilled below. A
        // key that is no context counts as 0.
        placed.push_back({member >= 0 ? added_at_[static_cast<size_t>(member)] : 0, key, std::move(value)});
    }
    constexpr AntlrSetValue kListed[] = {AntlrSetValue::REGISTER_TOKEN, AntlrSetValue::REGISTER_FEATURE,
                                         AntlrSetValue::SELECT_FEATURE};
    for (AntlrSetValue context : kListed) {
        ListedByHash& listed = listed_[listing_of(context)];
        if (listed.empty()) continue;
        placed.push_back({added_at_[static_cast<size_t>(context)], set_value_member(context), listed.take_map()});
    }
    // Restores the order of adding. If a token is registered, then a nested query name set, then a
    // feature registered, the store lists REGISTER_TOKEN, NESTED_QUERY_NAME, REGISTER_FEATURE,
    // although two of the three come from listed_. Keys with equal counts keep their relative
    // order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.added < b.added; });
    store.clear();
    store.reserve(std::max(kStoreRoom, placed.size()));
    for (Placed& p : placed) store.append_new(std::move(p.key), std::move(p.value));
}

std::string GlobalListenerState::get_hash(const ParseNode& node) const {
    // The engine's own strategies hash a node from its position alone, which
    // costs less than remembering the hash per node.
    if (reading_) return node_hashes_of_walk_.of(*reading_, node);
    if (!node) return scopes_->get_hash(node);
    const ParseTree* tree = &node.tree();
    // The cache of the node's tree, made on the first question about it.
    auto cache_of_tree = [&]() -> TreeHashes* {
        // The tree asked about last is kept at the back, so a run of questions about one tree
        // needs no search.
        if (!node_hashes_.empty() && node_hashes_.back().tree.get() == tree) return &node_hashes_.back();
        auto held = std::find_if(node_hashes_.begin(), node_hashes_.end(),
                                 [&](const TreeHashes& t) { return t.tree.get() == tree; });
        if (held == node_hashes_.end()) {
            // The cache shares ownership of the tree. While it does, no other tree can appear at
            // the same address and be given this one's hashes. A tree that no shared pointer owns
            // is not cached, and its nodes are hashed on each call.
            std::shared_ptr<const ParseTree> owner = tree->weak_from_this().lock();
            if (!owner) return nullptr;
            node_hashes_.push_back(TreeHashes{std::move(owner), std::vector<uint32_t>(2 * tree->size(), 0), {}});
        } else {
            std::iter_swap(held, node_hashes_.end() - 1);
        }
        return &node_hashes_.back();
    };
    // Each node has two slots, as its hash may depend on the view: node 5 uses slot 11 in the
    // Child view and slot 10 otherwise.
    const size_t at = 2 * size_t{node.index()} + (node.view() == NodeView::Child ? 1 : 0);
    TreeHashes* cache = cache_of_tree();
    if (cache == nullptr) return scopes_->get_hash(node);
    // A tree read while it grows has gained nodes since the cache was made.
    if (at >= cache->slots.size()) cache->slots.resize(std::max(2 * tree->size(), 2 * cache->slots.size()), 0);
    // A slot holds the place in `hashes` counted from 1; 0 means the node has not been asked about
    // yet.
    if (const uint32_t slot = cache->slots[at]; slot != 0) return cache->hashes[slot - 1];
    std::string hash = scopes_->get_hash(node);
    // The strategy may have asked about other trees meanwhile.
    cache = cache_of_tree();
    // The cache is looked up again above because a question about another tree can reorder or
    // reallocate node_hashes_, which would leave the earlier pointer on the wrong cache or on
    // freed memory.
    cache->hashes.push_back(hash);
    cache->slots[at] = static_cast<uint32_t>(cache->hashes.size());
    return hash;
}

// Replaces the whole store. The type is checked first, so a refused value changes nothing. Listing
// values gathered so far are dropped, and later ones are written into the given map until
// init_values().
void GlobalListenerState::set_values(Value values) {
    if (!values.is_dict()) throw TypeError("values must be a dict, not " + values.type_name());
    values_ = std::move(values);
    // The host's store holds whatever it holds, the list contexts included.
    for (ListedByHash& listed : listed_) listed.clear();
    typed_ = false;
}

// The action's map is copied before query_num is set, so the caller's own map does not gain the
// entry. The copy covers the top level; an existing query_num is overwritten in it.
void GlobalListenerState::add_action(const Value& action, int64_t query_num) {
    if (!action.is_dict()) throw TypeError("action must be a dict, not " + action.type_name());
    Value record(std::make_shared<Dict>(action.as_dict()));
    record.as_dict().set(record_text::query_num, Value(query_num));
    actions_.items().push_back(std::move(record));
}

void GlobalListenerState::add_action(Value&& action, int64_t query_num) {
    // A map that only the caller held can be changed in place. A shared one takes the copying
    // overload, as does a value that is no map, which raises its TypeError there.
    if (!action.is_dict() || action.dict_ptr().use_count() != 1) return add_action(std::as_const(action), query_num);
    Value record = std::move(action);
    record.as_dict().set(record_text::query_num, Value(query_num));
    actions_.items().push_back(std::move(record));
}


// A remembered place is only trusted when the key found there is the
// context; an absence only while the store's key set is unchanged.
const Value* GlobalListenerState::entry(AntlrSetValue context) const {
    const Dict& store = values_.as_dict();
    const auto at = static_cast<size_t>(context);
    // Records the place of every context in one pass, with -1 for those the store lacks, together
    // with the store and key stamp the places belong to.
    auto refresh = [&] {
        places_.place.fill(-1);
        const auto& items = store.items();
        for (size_t i = 0; i < items.size(); ++i) {
            const int member = context_of_key(items[i].first);
            if (member >= 0) places_.place[static_cast<size_t>(member)] = static_cast<int32_t>(i);
        }
        places_.store = &store;
        places_.stamp = store.key_stamp();
    };
    if (places_.store != &store || places_.stamp != store.key_stamp()) refresh();
    const int32_t place = places_.place[at];
    const auto& items = store.items();
    if (place < 0) return nullptr;
    if (static_cast<size_t>(place) < items.size()) {
        // The key is checked again at the remembered place; on a mismatch the places are rebuilt
        // and the store is searched in the ordinary way.
        if (context_of_key(items[static_cast<size_t>(place)].first) == static_cast<int>(at))
            return &items[static_cast<size_t>(place)].second;
    }
    refresh();
    return store.get(set_value_member(context));
}

// An entry that is None counts as not held, whereas an empty map counts as held.
bool GlobalListenerState::holds(AntlrSetValue context) const {
    const Value* e = entry(context);
    return e != nullptr && !e->is_none();
}

// While typed_ is true this asks the table directly and does not force as_maps(), so displaying a
// feature leaves the listing values where they are. `digest` is used only then and must be
// digest_of(hash); otherwise any number will do.
bool GlobalListenerState::holds_listed(AntlrSetValue context, const std::string& hash, uint64_t digest) const {
    if (!typed_) return holds_under(context, hash);
    const ListedByHash::Entry* e = listed_[listing_of(context)].find(hash, digest);
    return e != nullptr;
}

bool GlobalListenerState::holds_under(AntlrSetValue context, const std::string& hash) const {
    // The store shows listing values only after this call, and it has to come before entry(),
    // whose result points into the store.
    if (is_listing_context(context)) as_maps();
    const Value* e = entry(context);
    if (e == nullptr || e->is_none()) return false;
    if (!e->is_dict()) throw TypeError(enum_name_of(context) + " holds a " + e->type_name() + ", not a map by node hash");
    const Value* v = e->as_dict().get_text(hash);
    return v != nullptr && !v->is_none();
}

// The store's entry of a context, as entry() found the store's entries last:
// valid while the store's key set is unchanged since.
const Value* GlobalListenerState::placed(AntlrSetValue context) const {
    const int32_t place = places_.place[static_cast<size_t>(context)];
    return place < 0 ? nullptr : &values_.as_dict().items()[static_cast<size_t>(place)].second;
}

// Decides whether a write takes place and adapts the value to it; false means the caller must
// store nothing. Conversion to a record comes before tagging and settling the function, so both
// work on the form that is stored.
bool GlobalListenerState::prepare_write(AntlrSetValue context, Value& value) {
    // One look at where the contexts sit serves every read below: the
    // store gains no key before the write itself.
    const Value* nested_entry = entry(AntlrSetValue::NESTED_QUERY_NAME);
    const bool in_nested = nested_entry != nullptr && !nested_entry->is_none();
    auto held = [&](AntlrSetValue c) {
        const Value* e = placed(c);
        return e != nullptr && !e->is_none();
    };
    // While INSIDE_SQL_QUERY is held, only that context itself can be written. drop_value()
    // follows the same rule.
    if (context != AntlrSetValue::INSIDE_SQL_QUERY && held(AntlrSetValue::INSIDE_SQL_QUERY)) return false;
    if (context == AntlrSetValue::SELECT_FEATURE && in_nested) return false;
    // Any other write passes the named query's details on to the subquery's properties, provided
    // these are a map with entries. This changes a map inside the store and not the store's own
    // keys, so placed() stays valid.
    if (!is_query_properties(context) && held(AntlrSetValue::NAMED_QUERY_DETAILS)) {
        const Value* subquery = placed(AntlrSetValue::QUERY_PROPERTIES_SUBQUERY);
        if (subquery != nullptr && subquery->is_dict() && !subquery->as_dict().empty())
            subquery->as_dict().set(record_text::named_query_details, *placed(AntlrSetValue::NAMED_QUERY_DETAILS));
    }
    // Feature and token records are kept as records: a map a host or a
    // handler wrote becomes one.
    if (is_record_context(context) && value.is_dict()) value = Value(FeatureRecord::from_dict(value.as_dict()));
    if (in_nested) {
        if (const FeatureRecord* held = FeatureRecord::held_by(value)) {
            // A record only the caller held is tagged in place; one shared
            // with others is tagged on a copy of its own.
            if (value.as_object().use_count() != 1) value = Value(std::make_shared<FeatureRecord>(*held));
            // The record is looked up from `value` again, because `held` may point to the one just
            // replaced by the copy.
            FeatureRecord::held_by_mutable(value)->put(RecordKey::nested_query_name, *nested_entry);
        } else if (value.is_dict()) {
            if (value.dict_ptr().use_count() != 1) value = Value(std::make_shared<Dict>(value.as_dict()));
            value.as_dict().set(record_text::nested_query_name, *nested_entry);
        } else {
            // The value is only logged here; it is still stored, without the tag.
            log(kLogger, LogLevel::WARNING,
                "Feature value feature_value=" + py_repr(value) +
                    " is not a dictionary so we can't store the fact it's nested");
        }
    }
    if (FeatureRecord* record = FeatureRecord::held_by_mutable(value)) {
        Value* function = record->get(RecordKey::function);
        if (function != nullptr && function->is_text()) {
            // The undecided kind is settled when stored: FEATURE_OR_FIELD_LITERAL becomes
            // FIELD_LITERAL in a nested query and FEATURE_LITERAL outside one.
            if (const Value* kind = resolved_kind(*function, in_nested)) *function = *kind;
        }
    } else if (value.is_dict()) {
        // Records name their function first: found there without a lookup.
        // The key is nearly always the interned text, told by its address.
        Dict& record = value.as_dict();
        auto names_function = [](const Value& key) {
            if (const std::string* text = key.if_interned()) {
                if (text == record_text::function.if_interned()) return true;
            }
            const std::string* text = key.if_str();
            return text != nullptr && *text == "function";
        };
        Value* function = !record.empty() && names_function(record.items().front().first)
                              ? &record.items().front().second
                              : record.get_text("function");
        if (function != nullptr && function->is_text()) {
            if (const Value* kind = resolved_kind(*function, in_nested)) *function = *kind;
        }
    }
    return true;
}

void GlobalListenerState::set_value(AntlrSetValue context, Value value, const std::optional<std::string>& hash) {
    if (hash) return set_value(context, std::move(value), *hash);
    // Without a hash the context's whole entry is replaced, so listing values must be in the store
    // first. The call comes before prepare_write() because it can move the store's entries, and
    // placed() below needs the places found after that.
    if (is_listing_context(context)) as_maps();
    if (!prepare_write(context, value)) return;
    // Only a new key is noted, as replacing a value leaves the key where it is in the store's
    // order.
    if (placed(context) == nullptr) note_added(context);
    values_.as_dict().set(set_value_member(context), std::move(value));
}

void GlobalListenerState::set_value(AntlrSetValue context, Value value, const std::string& hash) {
    if (!prepare_write(context, value)) return;
    if (typed_ && is_listing_context(context)) {
        ListedByHash& listed = listed_[listing_of(context)];
        // The first value since the table was emptied marks where the context belongs in the order
        // as_maps() restores.
        if (listed.empty()) note_added(context);
        listed.add(hash, ListedByHash::digest_of(hash), std::move(value));
        return;
    }
    // The context's map by hash, made (at the end of the store) on its first value.
    Value* held = const_cast<Value*>(placed(context));  // the store is ours to change
    if (held != nullptr) {
        per_hash_map(*held, context);
    } else {
        Dict& store = values_.as_dict();
        note_added(context);
        store.append_new(set_value_member(context), take_map());
        // Taken after the append, which may move the store's items.
        held = &store.items().back().second;
    }
    Dict& by_hash = held->as_dict();
    if (is_listing_context(context)) {
        // A hash seen for the first time gets its list appended, without a second search.
        Value* list = by_hash.get_text(hash);
        if (list == nullptr) {
            by_hash.emplace_new(std::string_view(hash), Value::list());
            list = &by_hash.items().back().second;
        }
        if (!list->is_list())
            throw TypeError(enum_name_of(context) + " holds a " + list->type_name() + " under a hash, not a list");
        // The same rule as ListedByHash::add(): an equal value under the same hash is kept once.
        for (const Value& item : list->items())
            if (item == value) return;
        list->items().push_back(std::move(value));
    } else {
        // Outside the listing contexts a hash has one value, and a later write replaces it.
        by_hash.set(Value(hash), std::move(value));
    }
}

// Removes and returns a context's whole entry or, given a hash, the value under that hash. None is
// returned when there is nothing to remove or the drop is refused inside an SQL query, so the
// caller cannot tell these cases apart.
Value GlobalListenerState::drop_value(AntlrSetValue context, const std::optional<std::string>& hash) {
    if (context != AntlrSetValue::INSIDE_SQL_QUERY && holds(AntlrSetValue::INSIDE_SQL_QUERY)) return Value();
    if (is_listing_context(context)) as_maps();
    Dict& store = values_.as_dict();
    const Value key = set_value_member(context);
    Value* current = store.get(key);
    if (current == nullptr) return Value();
    if (!hash) {
        // Copied before the erase, which ends the entry `current` points to.
        Value removed = *current;
        store.erase(key);
        return removed;
    }
    // Leaves a None entry as it is; per_hash_map() would turn it into an empty map.
    if (current->is_none()) return Value();
    Dict& by_hash = per_hash_map(*current, context);
    Value removed = by_hash.get_or(Value(*hash), Value());
    // The map stays in the store even when this was its last value, so holds() still answers true
    // for the context.
    by_hash.erase(Value(*hash));
    return removed;
}

Value GlobalListenerState::get_value(AntlrSetValue context, const std::optional<std::string>& hash,
                                     const Value& default_value) const {
    if (is_listing_context(context)) as_maps();
    const Value* current = entry(context);
    // Without a hash a stored None is returned as None, and the default is used only if the
    // context is absent. With a hash, a None entry gives the default too.
    if (!hash) return current != nullptr ? *current : default_value;
    if (current == nullptr || current->is_none()) return default_value;
    if (!current->is_dict())
        throw TypeError(enum_name_of(context) + " holds a " + current->type_name() + ", not a map by node hash");
    return current->as_dict().get_or(Value(*hash), default_value);
}

Value GlobalListenerState::get_values(AntlrSetValue context, const Value& default_value) const {
    return get_value(context, std::nullopt, default_value);
}

// Looks a node up by its hash, in order of preference: its feature name, the hash of a registered
// feature, then a registered token, shown as its hash or its text. For an unknown node the result
// is nothing if the caller asked for that, or else a marked text that is also logged.
template <class Node>
std::optional<std::string> GlobalListenerState::display(const Node& node, bool none_if_not_exist,
                                                        bool value_if_possible) const {
    const std::string h = get_hash(node);
    if (holds_under(AntlrSetValue::FEATURE_NAME, h)) return py_str(get_value(AntlrSetValue::FEATURE_NAME, h));
    // Computed once for both lookups below. When typed_ is false holds_listed() ignores it, so 0
    // will do.
    const uint64_t digest = typed_ ? ListedByHash::digest_of(h) : 0;
    if (holds_listed(AntlrSetValue::REGISTER_FEATURE, h, digest)) return h;
    if (holds_listed(AntlrSetValue::REGISTER_TOKEN, h, digest)) {
        if (value_if_possible) return get_text(node);
        return h;
    }
    if (none_if_not_exist) return std::nullopt;
    std::optional<std::string> text = get_text(node);
    // For a node with hash h1 and no text this gives "UNKNOWN! h1 None".
    std::string built = "UNKNOWN! " + h + " " + (text ? *text : std::string("None"));
    log(kLogger, LogLevel::WARNING,
        "DISPLAY-FEATURE-UNKNOWN will_be_skipped=" +
            std::string(holds(AntlrSetValue::INSIDE_SQL_QUERY) ? "True" : "False") + ": " + built,
        make_dict({{"feature_name", Value(h)}}));
    return built;
}

std::optional<std::string> GlobalListenerState::display_feature(const Value& node, bool none_if_not_exist,
                                                                 bool value_if_possible) const {
    return display(node, none_if_not_exist, value_if_possible);
}

std::optional<std::string> GlobalListenerState::display_feature(const ParseNode& node, bool none_if_not_exist,
                                                                 bool value_if_possible) const {
    return display(node, none_if_not_exist, value_if_possible);
}

namespace {

// A token record: its kind, value and literal type.
Value token_record(const Value& function, Value value, std::string_view type_) {
    // Room for one entry more than the three added here, which the nested query name takes if
    // prepare_write() adds it.
    auto record = FeatureRecord::make(4);
    record->append_new(RecordKey::function, function);
    record->append_new(RecordKey::value, std::move(value));
    record->append_new(RecordKey::type, Value(type_));
    return Value(std::move(record));
}

}  // namespace

// Registers a node as a token of the given literal type and returns its hash. The hash is returned
// even when set_value() refuses the write inside an SQL query. An unsupported type or a forbidden
// missing value throws before anything is registered.
template <class Node>
std::string GlobalListenerState::hash_and_log(const Node& node, std::string_view type_, bool can_be_none) {
    const std::string h = get_hash(node);
    const bool nested = holds(AntlrSetValue::NESTED_QUERY_NAME);
    Value record;
    if (type_ == "FeatureLiteral") {
        auto identifier = FeatureRecord::make(3);
        identifier->append_new(RecordKey::function, nested ? record_text::FIELD_IDENTIFIER : record_text::FEATURE_IDENTIFIER);
        identifier->append_new(RecordKey::feature_used, Value(raise_if_feature_used_still_id(as_value(node))));
        record = Value(std::move(identifier));
    } else if (is_other_literal(type_)) {
        // These types keep the node itself as their value and not its text, and can_be_none plays
        // no part for them.
        record = token_record(record_text::OTHER_LITERAL, as_value(node), type_);
    } else {
        const Value* kind = literal_kind(type_);
        if (kind == nullptr)
            throw ApplicationException("GET-HASH-AND-LOG-TYPE-NOT-SUPPORTED", "get_hash_and_log: type type_=" +
                                                                                  py_repr_string(type_) +
                                                                                  " is not supported!");
        // A text stands for itself: its text is asked for only to be checked,
        // which a registration that allows none skips (a text has no text of
        // its own to give).
        const bool text_node = is_text(node);
        std::optional<std::string> text;
        if (!can_be_none || !text_node) text = get_text(node);
        // A node whose text is the word "null" is refused like one without text. When can_be_none
        // is true the former is registered with the text "null" and the latter with None.
        if (!can_be_none && (!text || *text == "null") && !text_node) {
            throw ApplicationException("GET-HASH-AND-LOG-NODE-IS-NONE",
                                       "get_hash_and_log: type_=" + py_repr_string(type_) + " self.get_text(node)=" +
                                           (text ? py_repr_string(*text) : std::string("None")) +
                                           " is None and should not be!");
        }
        Value value = text_node ? as_value(node) : (text ? Value(std::move(*text)) : Value());
        record = token_record(*kind, std::move(value), type_);
    }
    // The record was made here and is moved in, so prepare_write() can tag it without a copy. For
    // an IntegerLiteral outside a nested query it also changes the function from
    // FEATURE_OR_FIELD_LITERAL to FEATURE_LITERAL.
    set_value(AntlrSetValue::REGISTER_TOKEN, std::move(record), h);
    return h;
}

std::string GlobalListenerState::get_hash_and_log(const Value& node, std::string_view type_, bool can_be_none) {
    return hash_and_log(node, type_, can_be_none);
}

std::string GlobalListenerState::get_hash_and_log(const ParseNode& node, std::string_view type_, bool can_be_none) {
    return hash_and_log(node, type_, can_be_none);
}

}  // namespace velmora
