/*
 * Implements a dict-like record whose usual keys are small numbers. Entries lie in insertion
 * order; at_ gives the position of each enumerated key or -1, and any other key is numbered from
 * kOther up and kept in other_keys_. A record can be laid over a shared base: it then stores only
 * replaced and added entries, and reads merge the two in base order until take_base_entries makes
 * it stand alone. Two entries can be put off as None placeholders, so code that reads values makes
 * them first. Changes that move entries must end with at_ matching entries_.
 */
#include "parser/model/feature_record.hpp"

#include "parser/model/record_texts.hpp"
#include "shared/errors.hpp"
#include "shared/members.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

constexpr std::string_view kTexts[] = {
#define VELMORA_X(name) #name,
    VELMORA_RECORD_KEYS(VELMORA_X)
#undef VELMORA_X
};
// The table is indexed by RecordKey, so it must have one text for each key.
static_assert(std::size(kTexts) == FeatureRecord::kKeyCount);

// Just one trailing underscore is dropped, so a macro name "x_" stands for the key text "x".
std::string_view without_underscore(std::string_view name) {
    return name.ends_with('_') ? name.substr(0, name.size() - 1) : name;
}

}  // namespace

std::string_view FeatureRecord::text_of(RecordKey key) { return without_underscore(kTexts[static_cast<size_t>(key)]); }

std::optional<RecordKey> FeatureRecord::key_of(std::string_view text) {
    // Keys differ in their length or first letters mostly: a scan of a few
    // dozen short texts costs less than hashing the text.
    for (size_t i = 0; i < kKeyCount; ++i)
        if (without_underscore(kTexts[i]) == text) return static_cast<RecordKey>(i);
    return std::nullopt;
}

const Value& FeatureRecord::key_value(RecordKey key) {
    // Built once, on first use, so that handing out a key as a Value costs no new text.
    static const std::array<Value, kKeyCount> values = [] {
        std::array<Value, kKeyCount> out;
        for (size_t i = 0; i < kKeyCount; ++i) out[i] = Value::interned(text_of(static_cast<RecordKey>(i)));
        return out;
    }();
    return values[static_cast<size_t>(key)];
}

FeatureRecord::FeatureRecord(const FeatureRecord& other, size_t more)
    : Object(), DeepCopyable(), at_(other.at_), other_keys_(other.other_keys_) {
    // A copy shares the list of positions with its original, as it shares
    // every other value.
    other.make_unmade_entries();
    entries_.reserve(other.size() + more);
    entries_ = other.entries_;
    // The base fields are set only so that the merge can read them; take_base_entries clears them
    // again, and the copy ends with no base.
    if (other.base_ != nullptr) {
        // A copy of a record made over another is a record of its own.
        base_value_ = other.base_value_;
        base_ = other.base_;
        added_ = other.added_;
        take_base_entries();
    }
}

namespace {

// The room of the record being made on this thread: set by the allocation
// of its block, read by its constructor, which runs right after.
thread_local void* made_room = nullptr;

}  // namespace

// The allocator of a record made with room for its entries: the shared
// pointer's block (its counts and the record) is followed by the room, in
// one allocation, freed with the block.
template <class T>
struct RecordWithRoom {
    using value_type = T;
    size_t entries = 0;
    explicit RecordWithRoom(size_t n) noexcept : entries(n) {}
    template <class U>
    RecordWithRoom(const RecordWithRoom<U>& other) noexcept : entries(other.entries) {}
    static constexpr size_t head_bytes() {
        constexpr size_t align = alignof(FeatureRecord::Entry);
        // Rounds the size up to the next multiple of the entry's alignment, so the room starts
        // where an Entry may stand: 200 bytes with alignment 16 give 215 / 16 * 16 = 208.
        return (sizeof(T) + align - 1) / align * align;
    }
    T* allocate(size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        // Only the single-object request gets room behind it; deallocate makes the same split, so
        // each block goes back the way it was obtained.
        if (n != 1) return std::allocator<T>().allocate(n);
        char* block = static_cast<char*>(::operator new(head_bytes() + entries * sizeof(FeatureRecord::Entry)));
        made_room = block + head_bytes();
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* at, size_t n) noexcept {
        if (n != 1) return std::allocator<T>().deallocate(at, n);
        ::operator delete(static_cast<void*>(at));
    }
    friend bool operator==(const RecordWithRoom& a, const RecordWithRoom& b) noexcept { return a.entries == b.entries; }
};

// The exchange takes the room and clears the thread's pointer, so a record made later cannot pick
// up the same memory. The room is handed to the allocator of entries_, with the number of entries
// it was sized for.
FeatureRecord::FeatureRecord(RoomTag, size_t entries)
    : entries_(Entries::allocator_type(static_cast<Entry*>(std::exchange(made_room, nullptr)), entries)) {
    at_.fill(-1);
    entries_.reserve(entries);
}

FeatureRecordPtr FeatureRecord::make(size_t entries) {
    if (entries == 0) return std::make_shared<FeatureRecord>();
    return std::allocate_shared<FeatureRecord>(RecordWithRoom<FeatureRecord>(entries), RoomTag{}, entries);
}

// `base` must hold a record, as the pointer is used untested. base_ is a bare pointer, and
// base_value_ is stored beside it to keep the record it points to alive. Since a base that has a
// base is copied instead, a chain is at most one step deep.
FeatureRecordPtr FeatureRecord::over(const Value& base, size_t more) {
    const FeatureRecord* shared = held_by(base);
    // Over a record that is itself made over another: a copy of its own.
    if (shared->base_ != nullptr) return std::make_shared<FeatureRecord>(*shared, more);
    auto record = make(more);
    record->base_value_ = base;
    record->base_ = shared;
    return record;
}

// Merges in the base's order, own values taking the place of the base's, then adds the keys the
// base lacks. A base {a: 1, b: 2} under own entries {b: 3, c: 4} gives {a: 1, b: 3, c: 4}.
void FeatureRecord::take_base_entries() {
    const FeatureRecord& base = *base_;
    base.make_unmade_entries();
    Entries merged;
    merged.reserve(base.entries_.size() + added_ + 1);
    for (const Entry& e : base.entries_) {
        const int16_t own = e.key < kOther ? at_[e.key] : int16_t{-1};
        merged.push_back({own >= 0 ? entries_[static_cast<size_t>(own)].value : e.value, e.key});
    }
    for (const Entry& e : entries_)
        if (base.at_[e.key] < 0) merged.push_back(e);
    entries_ = std::move(merged);
    other_keys_ = base.other_keys_;
    // The base is let go only after its entries and other keys have been copied, since dropping
    // base_value_ may free it; `base` must not be used below this point.
    base_ = nullptr;
    base_value_ = Value();
    added_ = 0;
    reindex();
}

const FeatureRecord::Entry& FeatureRecord::added_entry(size_t i) const {
    // The countdown runs only for keys the base lacks, as && skips it for replaced ones. With own
    // entries b (replaced), c and d (added), i = 1 passes b, counts c and returns d.
    for (const Entry& e : entries_)
        if (base_->at_[e.key] < 0 && i-- == 0) return e;
    return entries_.back();  // not reached: i < added_
}

FeatureRecordPtr FeatureRecord::from_dict(const Dict& map, size_t more) {
    auto record = make(map.size() + more);
    for (const auto& [key, value] : map.items()) {
        // The map's keys are distinct: each is appended without a search.
        const std::string* text = key.if_str();
        const std::optional<RecordKey> known = text ? key_of(*text) : std::nullopt;
        if (known) {
            record->append_new(*known, value);
        } else {
            record->other_keys_.push_back(key);
            // The key has just been pushed, so the first other key gets kOther, the second kOther
            // + 1; subtracting kOther gives its index in other_keys_.
            record->entries_.push_back({value, static_cast<uint16_t>(kOther + record->other_keys_.size() - 1)});
        }
    }
    return record;
}

// An object of another class, or a value that is neither object nor dict, gives a null pointer,
// which the caller must test for.
FeatureRecordPtr FeatureRecord::of_value(const Value& value) {
    if (value.is_object()) {
        if (auto record = std::dynamic_pointer_cast<FeatureRecord>(value.as_object())) return record;
        return nullptr;
    }
    return value.is_dict() ? from_dict(value.as_dict()) : nullptr;
}

Value FeatureRecord::param_position_map(const ParamPosition& p) {
    // The keys and values get_position_info gives a parameter's node.
    Value map = Value::dict();
    Dict& out = map.as_dict();
    out.reserve(4);
    const Value* const keys[] = {&record_text::start_line, &record_text::start_column, &record_text::stop_line,
                                 &record_text::stop_column};
    for (size_t i = 0; i < 4; ++i) {
        // The numbers come as start line, start column, stop line, stop column, so the first two
        // depend on has_start and the rest on has_stop. All four keys are present either way, with
        // None where a position is missing.
        const bool has = i < 2 ? p.has_start : p.has_stop;
        if (has) out.emplace_new(*keys[i], int64_t{p.numbers[i]});
        else out.emplace_new(*keys[i], nullptr);
    }
    return map;
}

void FeatureRecord::put_param_positions(std::span<const ParamPosition> positions) {
    if (positions.empty()) {
        put(RecordKey::param_positions, Value::list());
        return;
    }
    // The entry takes its place in the order now, while its list is built only when needed. put()
    // discards pending positions for this key, so the copy must be stored after it, not before.
    put(RecordKey::param_positions, Value());
    unmade_positions_ = std::make_unique_for_overwrite<ParamPosition[]>(positions.size());
    std::copy(positions.begin(), positions.end(), unmade_positions_.get());
    unmade_count_ = static_cast<uint32_t>(positions.size());
}

void FeatureRecord::put_empty_from() {
    put(RecordKey::from, Value());
    // Set after put(), which clears the flag for this key. Until the dict is made the entry holds
    // None.
    unmade_from_ = true;
}

// Fills the placeholders in place through at_, so no entry moves. Both keys must still have an
// entry while their pending data is set; otherwise at_ would give -1 as an index.
void FeatureRecord::make_unmade_values() {
    auto entry = [this](RecordKey key) -> Value& {
        return entries_[static_cast<size_t>(at_[static_cast<size_t>(key)])].value;
    };
    if (unmade_from_) {
        unmade_from_ = false;
        entry(RecordKey::from) = Value::dict();
    }
    if (!unmade_positions_) return;
    ValueList list;
    list.reserve(unmade_count_);
    for (uint32_t i = 0; i < unmade_count_; ++i) list.push_back(param_position_map(unmade_positions_[i]));
    unmade_positions_.reset();
    unmade_count_ = 0;
    entry(RecordKey::param_positions) = Value::list(std::move(list));
}

Value& FeatureRecord::put(RecordKey key, Value value) {
    // Pending data for the key is dropped before the new value goes in, or making it later would
    // overwrite that value.
    if (key == RecordKey::param_positions) {
        unmade_positions_.reset();
        unmade_count_ = 0;
    }
    if (key == RecordKey::from) unmade_from_ = false;
    // An entry of its own replaces the base's, which stays as it is.
    const int16_t at = at_[static_cast<size_t>(key)];
    if (at >= 0) {
        Value& held = entries_[static_cast<size_t>(at)].value;
        held = std::move(value);
        // The reference lasts only until entries are added or removed, since entries_ may move
        // them.
        return held;
    }
    append_new(key, std::move(value));
    return entries_.back().value;
}

// The key must not have an entry of its own yet, or a second one would be stored and at_ would
// lose the first. added_ grows only for keys the base lacks: a replaced key is already counted in
// the base's place.
void FeatureRecord::append_new(RecordKey key, Value value) {
    if (base_ != nullptr && base_->at_[static_cast<size_t>(key)] < 0) ++added_;
    at_[static_cast<size_t>(key)] = static_cast<int16_t>(entries_.size());
    entries_.push_back({std::move(value), static_cast<uint16_t>(key)});
}

bool FeatureRecord::erase(RecordKey key) {
    own_entries();
    // Making the value first also clears its pending state, which would otherwise outlive the
    // entry it belongs to.
    if (key == RecordKey::param_positions || key == RecordKey::from) make_unmade_entries();
    const int16_t at = at_[static_cast<size_t>(key)];
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    // Every entry behind the removed one has moved down by one, so the positions in at_ must be
    // rebuilt.
    reindex();
    return true;
}

size_t FeatureRecord::find_other(const Value& key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key >= kOther && other_keys_[entries_[i].key - kOther] == key) return i;
    return npos;
}

const Value* FeatureRecord::find(const Value& key) const {
    make_unmade_entries();
    if (const std::string* text = key.if_str()) {
        if (const std::optional<RecordKey> known = key_of(*text)) {
            if (const Value* held = get(*known)) return held;
        }
    }
    if (base_ != nullptr) {
        // This record's own entries are all of the enumeration's keys.
        if (key.is_enum()) {
            if (const std::optional<RecordKey> known = key_of(key.as_str())) {
                const int16_t at = at_[static_cast<size_t>(*known)];
                if (at >= 0) return &entries_[static_cast<size_t>(at)].value;
            }
        }
        return base_->find(key);
    }
    // Another key, or one of the enumeration's texts given in another form.
    const size_t at = find_other(key);
    if (at != npos) return &entries_[at].value;
    if (key.is_enum()) {
        if (const std::optional<RecordKey> known = key_of(key.as_str())) return get(*known);
    }
    return nullptr;
}

void FeatureRecord::set(const Value& key, Value value) {
    own_entries();
    make_unmade_entries();
    // A key already held keeps its place in the order, also when it was given in another form than
    // the one stored.
    if (Value* held = find(key)) {
        *held = std::move(value);
        return;
    }
    if (const std::string* text = key.if_str()) {
        if (const std::optional<RecordKey> known = key_of(*text)) return append_new(*known, std::move(value));
    }
    other_keys_.push_back(key);
    entries_.push_back({std::move(value), static_cast<uint16_t>(kOther + other_keys_.size() - 1)});
}

bool FeatureRecord::erase(const Value& key) {
    own_entries();
    make_unmade_entries();
    const Value* held = find(key);
    if (held == nullptr) return false;
    // Finds the index by address: `held` points into entries_, which requires that the record has
    // no base at this point.
    size_t at = 0;
    while (&entries_[at].value != held) ++at;
    const uint16_t removed = entries_[at].key;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    if (removed >= kOther) {
        other_keys_.erase(other_keys_.begin() + (removed - kOther));
        // The other keys behind the removed one have moved down, so their numbers follow: after
        // kOther + 1 is removed, kOther + 2 becomes kOther + 1.
        for (Entry& e : entries_)
            if (e.key > removed) --e.key;
    }
    reindex();
    return true;
}

void FeatureRecord::reindex() {
    at_.fill(-1);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key < kOther) at_[entries_[i].key] = static_cast<int16_t>(i);
}

// The order is the base's, then the added entries: over a base of 3, index 3 is added_entry(0). A
// key replaced here shows the own value at the base's index. key_at must follow the same order, as
// callers pair the two by index.
const Value& FeatureRecord::value_at(size_t i) const {
    make_unmade_entries();
    if (base_ == nullptr) return entries_[i].value;
    base_->make_unmade_entries();
    if (i >= base_->entries_.size()) return added_entry(i - base_->entries_.size()).value;
    const Entry& e = base_->entries_[i];
    const int16_t own = e.key < kOther ? at_[e.key] : int16_t{-1};
    return own >= 0 ? entries_[static_cast<size_t>(own)].value : e.value;
}

const Value& FeatureRecord::key_at(size_t i) const {
    if (base_ != nullptr) {
        if (i < base_->entries_.size()) return base_->key_at(i);
        return key_value(static_cast<RecordKey>(added_entry(i - base_->entries_.size()).key));
    }
    const uint16_t key = entries_[i].key;
    return key < kOther ? key_value(static_cast<RecordKey>(key)) : other_keys_[key - kOther];
}

Value FeatureRecord::to_dict() const {
    make_unmade_entries();
    Value out = Value::dict();
    Dict& map = out.as_dict();
    const size_t n = size();
    map.reserve(n);
    for (size_t i = 0; i < n; ++i) map.append_new(key_at(i), value_at(i));
    return out;
}

// Order does not matter. With equal sizes and distinct keys, finding each key of one side in the
// other is enough, so no second pass is needed.
bool FeatureRecord::same_entries(const Dict& map) const {
    make_unmade_entries();
    const size_t n = size();
    if (map.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const Value* other = map.get(key_at(i));
        if (other == nullptr || !(*other == value_at(i))) return false;
    }
    return true;
}

bool FeatureRecord::same_entries(const FeatureRecord& other) const {
    if (&other == this) return true;
    make_unmade_entries();
    other.make_unmade_entries();
    const size_t n = size();
    if (other.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const Value* held = other.find(key_at(i));
        if (held == nullptr || !(*held == value_at(i))) return false;
    }
    return true;
}

std::string FeatureRecord::repr() const { return py_repr(to_dict()); }

// An object of any other class is unequal, not an error.
bool FeatureRecord::equals(const Object& other) const {
    const auto* record = dynamic_cast<const FeatureRecord*>(&other);
    return record != nullptr && same_entries(*record);
}

// When the key is missing, `out` is left as it was.
bool FeatureRecord::get_item(const Value& key, Value& out) const {
    const Value* held = find(key);
    if (held == nullptr) return false;
    out = *held;
    return true;
}

bool FeatureRecord::iterate(ValueList& out) const {
    const size_t n = size();
    for (size_t i = 0; i < n; ++i) out.push_back(key_at(i));
    return true;
}

// Visits the values held directly; a base is visited as one value, not entry by entry. Positions
// not yet made are plain numbers and hold no value to visit.
void FeatureRecord::for_each_value(const std::function<void(const Value&)>& visit) const {
    for (const Entry& e : entries_) visit(e.value);
    for (const Value& key : other_keys_) visit(key);
    if (base_ != nullptr) visit(base_value_);
}

void FeatureRecord::clear_values() {
    // Pending data goes first, since the entries it would be written to are removed below.
    drop_unmade_entries();
    entries_.clear();
    other_keys_.clear();
    at_.fill(-1);
    base_ = nullptr;
    base_value_ = Value();
    added_ = 0;
}

Value FeatureRecord::deep_copy(DeepCopyMemo& memo) const {
    make_unmade_entries();
    auto copy = make(size());
    // The copy is registered before its entries are filled, so a value that leads back to this
    // record finds the copy instead of copying without end.
    memo.remember(memo_identity(), copy);
    // The copy of a record made over another is a record of its own.
    const FeatureRecord* flat = this;
    std::optional<FeatureRecord> own;
    // The local copy merges the base in, and its at_ then fits the entries copied below in the
    // same order. It must live until the loops are done, as `flat` points to it.
    if (base_ != nullptr) flat = &own.emplace(*this);
    copy->at_ = flat->at_;
    for (const Value& key : flat->other_keys_) copy->other_keys_.push_back(velmora::deep_copy(key, memo));
    for (const Entry& e : flat->entries_) copy->entries_.push_back({velmora::deep_copy(e.value, memo), e.key});
    return Value(std::move(copy));
}

// For entries that must be there: an absent key throws a KeyError with the quoted key text, while
// one held as None is returned as None.
const Value& required_entry(const RecordRef& record, RecordKey key) {
    const Value* v = record.get(key);
    if (v == nullptr) throw KeyError(py_repr_string(FeatureRecord::text_of(key)));
    return *v;
}

const MemberTable& FeatureRecord::member_table() {
    using R = FeatureRecord;
    static const MemberTable table(
        MemberTableBuilder<R>("FeatureRecord")
            .method("model_dump", [](const R& r) { return r.to_dict(); })
            .method("to_dict", [](const R& r) { return r.to_dict(); })
            .method("get",
                    [](const R& r, const Value& key, const Value& fallback) {
                        const Value* held = r.find(key);
                        // The fallback is used only for an absent key; a held None is returned as
                        // None.
                        return held ? *held : fallback;
                    },
                    {param("key"), param("default", Value())})
            .method("keys", [](const R& r) {
                ValueList keys;
                r.iterate(keys);
                return Value::list(std::move(keys));
            }));
    return table;
}

}  // namespace velmora
