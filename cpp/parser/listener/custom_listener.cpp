/*
 * Turns nodes met on a parse-tree walk into records in the shared state, keyed by node hash. A
 * rule event looks up a handler in the table, and the handler calls back into the register, log
 * and key methods here, which build a record and hand it to the state. Features and literals draw
 * their order from one declaration counter and carry the query clause current at that moment, so
 * clause pushes and leaves must pair up around the nodes they cover. Answers that depend only on a
 * node's class are cached per class number of the watched tree and dropped when another tree is
 * watched.
 */
#include "parser/listener/custom_listener.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "parser/listener/diagnostics.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/contexts/context_functions.hpp"
#include "parser/model/record_texts.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

namespace {

// The union of a record and a map, left to right: a later value wins, a key
// keeps the place of its first appearance.
void merge_into(FeatureRecord& record, const Value& extra) {
    // Extras that are not a dict, None included, leave the record as it is.
    if (!extra.is_dict()) return;
    for (const auto& [k, v] : extra.as_dict().items()) record.set(k, v);
}

// A member's name as records hold it: one interned text per member, made on
// its first use, which a record copies without copying its characters.
template <class E>
const Value& enum_text(E member) {
    // The member's numeric value indexes this list, so the enum must count up from 0 without gaps,
    // in the order enum_info lists its members.
    static const std::vector<Value> texts = [] {
        std::vector<Value> out;
        for (const std::string& name : enum_info<E>().members) out.push_back(Value::interned(name));
        return out;
    }();
    return texts[static_cast<size_t>(member)];
}

}  // namespace

bool has_nodes(const ParseNode& node, std::string_view name) { return node && node.has_nodes(name); }

// An empty or non-list trace is replaced by a fresh list. The last two initialisers read scopes_,
// so that member has to stay declared before them. The state, sink and handler table are kept as
// references and must outlive the listener, unless hold is given owners for the first two.
CustomOlvexListener::CustomOlvexListener(GlobalListenerState& state, DebugSink& sink, Value trace,
                                         std::shared_ptr<const ParseScopes> scopes,
                                         const ListenerHandlerTable& handlers)
    : state_(state),
      sink_(sink),
      trace_(trace.is_list() && !trace.items().empty() ? std::move(trace) : Value::list()),
      scopes_(scopes ? std::move(scopes) : default_parse_scopes()),
      handlers_(handlers),
      shares_hashes_(scopes_->hashes_like(state.scopes())),
      reads_by_class_(dynamic_cast<const ReadingScopes*>(scopes_.get()) != nullptr) {}

// The references bound at construction are not redirected; these pointers only extend lifetimes,
// so they must own the very objects the constructor received.
void CustomOlvexListener::hold(std::shared_ptr<GlobalListenerState> state, std::shared_ptr<DebugSink> sink) {
    state_owner_ = std::move(state);
    sink_owner_ = std::move(sink);
}

// The WHERE condition of a query specification becomes the current clause
// when the walk enters it, and stays current until the specification's exit
// restores the clause it found.
void CustomOlvexListener::enter_under(const ParseNode& ctx, const ParseNode& parent) {
    if (!is_query_specification(parent)) return;
    ParseNode where = parent.get("where");
    // Nothing is pushed here: the clause is overwritten in place, and a specification without a
    // WHERE leaves it alone.
    if (where && where.same_node(ctx)) current_query_clause = QueryClauseEnum::WHERE;
}

// Class numbers have meaning only within one tree, so both caches are emptied before the new tree
// is used. For a tree without a shared owner weak_from_this gives an empty pointer, which counts
// as expired; the address is then dropped again so that the inline checks cannot match it.
bool CustomOlvexListener::watch_new_tree(const ParseTree& tree) {
    spec_tree_alive_ = tree.weak_from_this();
    spec_tree_ = &tree;
    spec_classes_.clear();
    class_names_.clear();
    if (!spec_tree_alive_.expired()) return true;
    spec_tree_ = nullptr;
    return false;
}

// The strategy's answer for a node's class, asked once per class name of the tree.
bool CustomOlvexListener::is_query_specification(const ParseNode& node) {
    const ParseTree* tree = &node.tree();
    // A tree no one owns through a shared pointer is asked every time.
    if (!watch_tree(*tree))
        return is_class(node, "QuerySpecification") || is_class(node, "QueryFeatureDefinitionSpecification");
    const uint32_t name = tree->data(node.index()).class_name;
    // The table covers the names known now, and at least this one. New slots hold -1, meaning not
    // asked yet; 0 and 1 are final answers for as long as the tree is watched.
    if (name >= spec_classes_.size()) spec_classes_.resize(std::max<size_t>(tree->name_count(), name + 1), -1);
    int8_t& known = spec_classes_[name];
    if (known < 0)
        known = is_class(node, "QuerySpecification") || is_class(node, "QueryFeatureDefinitionSpecification") ? 1 : 0;
    return known == 1;
}

Value CustomOlvexListener::class_name_value(const ParseNode& node) {
    // The cache is skipped for strategies that may look at more than the class, for absent nodes,
    // for nodes that are not rules and for trees that cannot be watched. Each of these gets a
    // newly made text.
    if (!reads_by_class_ || !node || node.kind() != NodeKind::Rule || !watch_tree(node.tree()))
        return text_value(get_class_name(node));
    const ParseTree& tree = node.tree();
    const uint32_t name = tree.data(node.index()).class_name;
    if (name >= class_names_.size()) class_names_.resize(std::max<size_t>(tree.name_count(), name + 1));
    Value& held = class_names_[name];
    if (held.is_none()) {
        std::optional<std::string> text = get_class_name(node);
        // A missing name is not remembered, because None in a slot already means not made; the
        // strategy is asked again next time.
        if (!text) return Value();
        held = Value::interned(*text);
    }
    return held;
}

void CustomOlvexListener::enterRule(const ParseNode& ctx, std::string_view rule) {
    // A rule without an enter handler is passed over silently.
    if (RuleHandler handler = handlers_.enter(rule)) handler(*this, ctx);
}

void CustomOlvexListener::exitRule(const ParseNode& ctx, std::string_view rule) {
    if (RuleHandler handler = handlers_.exit(rule)) handler(*this, ctx);
}

void CustomOlvexListener::push_query_clause(QueryClauseEnum clause) {
    // The clause is saved even when none is current. Pushing WHERE from that state stores an empty
    // optional, and the matching leave brings back "no clause" rather than leaving WHERE standing.
    query_clause_stack.push_back(current_query_clause);
    current_query_clause = clause;
}

void CustomOlvexListener::leave_query_clause() {
    if (query_clause_stack.empty()) {
        current_query_clause.reset();
        return;
    }
    current_query_clause = query_clause_stack.back();
    query_clause_stack.pop_back();
}

void CustomOlvexListener::append_action(Value action) { state_.add_action(std::move(action), query_num); }

void CustomOlvexListener::register_feature(const ParseNode& ctx, FeatureRegistration r) {
    // An empty token hash counts as absent, so a record is not filed under an empty key.
    std::string token_hash = r.token_hash && !r.token_hash->empty() ? *r.token_hash : get_hash(ctx);
    const size_t merged = r.additional_params.is_dict() ? r.additional_params.as_dict().size() : 0;
    // Room is reserved up front: two leading entries, the extras, the positions and the six
    // possible later ones (parameter positions, declaration order, form, chaining operator,
    // clause, details). A new optional entry below should raise the 6.
    auto record = FeatureRecord::make(2 + merged + kPositionEntries + 6 + kListingRoom);
    record->append_new(RecordKey::function, Value(std::move(r.function)));
    record->append_new(RecordKey::params, std::move(r.params));
    // Extra entries come next; an entry of the same key below replaces
    // theirs in its place, as a later write to a map would.
    merge_into(*record, r.additional_params);
    add_positions(*record, ctx);
    if (!r.param_contexts.empty()) {
        // The numbers only: the maps get_position_info gives are made when
        // the entry is read as a value.
        constexpr size_t kMostOnStack = 8;
        // Up to eight parameters use the stack array and the vector stays empty; with nine, the
        // vector holds all nine and the array is unused.
        std::array<FeatureRecord::ParamPosition, kMostOnStack> on_stack;
        const size_t n = r.param_contexts.size();
        std::vector<FeatureRecord::ParamPosition> more(n > kMostOnStack ? n : 0);
        FeatureRecord::ParamPosition* positions = n > kMostOnStack ? more.data() : on_stack.data();
        for (size_t i = 0; i < n; ++i) positions[i] = param_position_of(r.param_contexts[i]);
        record->put_param_positions({positions, n});
    }
    // The record takes the number before the increment: from a counter at 0, the first
    // registration gets 0 and the next 1, whether feature or literal.
    record->put(RecordKey::declaration_order, declaration_counter++);
    if (r.stylistic_form) record->put(RecordKey::stylistic_form, enum_text(*r.stylistic_form));
    if (r.chaining_operator) record->put(RecordKey::chaining_operator, enum_text(*r.chaining_operator));
    if (current_query_clause) record->put(RecordKey::query_clause, enum_text(*current_query_clause));
    // An empty dict is treated like None, so the key is present only when there are details.
    if (r.stylistic_details.is_dict() && !r.stylistic_details.as_dict().empty())
        record->put(RecordKey::stylistic_details, r.stylistic_details);
    state_.set_value(AntlrSetValue::REGISTER_FEATURE, Value(std::move(record)), token_hash);
}

void CustomOlvexListener::register_literal(const ParseNode& ctx, Value additional_params) {
    // While the state holds a nested query name, literals are recorded under the field function
    // instead of the feature one.
    const bool nested = state_.peek_value(AntlrSetValue::NESTED_QUERY_NAME) != nullptr;
    const int64_t order = declaration_counter++;
    std::optional<std::string> text = get_text(ctx);
    Value type = class_name_value(ctx);
    const size_t merged = additional_params.is_dict() ? additional_params.as_dict().size() : 0;
    // Three leading entries, then the extras and positions, then up to three more: order, form
    // and, if one is current, the clause.
    auto record = FeatureRecord::make(3 + merged + kPositionEntries + 3 + kListingRoom);
    record->append_new(RecordKey::function, nested ? record_text::FIELD_LITERAL : record_text::FEATURE_LITERAL);
    // A node without text still gets the value key, holding None.
    record->append_new(RecordKey::value, text ? Value(std::move(*text)) : Value());
    record->append_new(RecordKey::type, std::move(type));
    merge_into(*record, additional_params);
    add_positions(*record, ctx);
    record->put(RecordKey::declaration_order, order);
    record->put(RecordKey::stylistic_form, enum_text(StylisticFormEnum::LITERAL));
    if (current_query_clause) record->put(RecordKey::query_clause, enum_text(*current_query_clause));
    state_.set_value(AntlrSetValue::REGISTER_TOKEN, Value(std::move(record)), get_hash(ctx));
}

namespace {

// A token reached through a label is read as the leaf its parent lists, so
// that both roads give it the same hash.
ParseNode leaf_as_child(const ParseNode& node) {
    // Natively, an accessor's token would hash as "rule-L-C-L-C" while the same token listed as a
    // child hashes as "terminal-L-C". Switching the view makes parameters and logged tokens agree
    // on one key; other nodes pass through unchanged.
    if (node && node.view() == NodeView::Record && node.is_terminal()) return node.tree().node(node.index(), NodeView::Child);
    return node;
}

}  // namespace

std::string CustomOlvexListener::key(const ParseNode& node) const {
    return state_.display_feature(leaf_as_child(node)).value_or("");
}

// The list has one entry per node in the same order, repeats included, so positions in it still
// match the node list.
Value CustomOlvexListener::keys(const NodeList& nodes) const {
    Value out = Value::list();
    out.items().reserve(nodes.size());
    for (const ParseNode& n : nodes) out.items().push_back(Value(key(n)));
    return out;
}

std::string CustomOlvexListener::log_token(const ParseNode& node, std::string_view type, bool can_be_none) {
    return state_.get_hash_and_log(leaf_as_child(node), type, can_be_none);
}

std::string CustomOlvexListener::log_text(const std::string& text, std::string_view type) {
    return state_.get_hash_and_log(Value(text), type);
}

std::string CustomOlvexListener::log_integer(int64_t value) {
    // The hash is taken from the digits directly, since the interpreter reading refuses integers.
    // Logging 42 twice gives the same key both times, because no source position goes into it.
    const std::string hash = node_hash_of_text(std::to_string(value));
    static const Value kType = Value::interned("CustomIntegerLiteral");
    // This record has no positions and takes no declaration number, so logging an integer does not
    // shift the order of features and literals.
    auto record = FeatureRecord::make(3 + kListingRoom);
    record->append_new(RecordKey::function, record_text::OTHER_LITERAL);
    record->append_new(RecordKey::value, Value(value));
    record->append_new(RecordKey::type, kType);
    state_.set_value(AntlrSetValue::REGISTER_TOKEN, Value(std::move(record)), hash);
    return hash;
}

std::pair<std::string, std::optional<int64_t>> CustomOlvexListener::get_corresponding_function_new(
    const ParseNode& ctx) const {
    // The node's few members are looked over once for all the operator
    // names, of which it holds one.
    std::optional<int64_t> digits;
    const std::span<const std::string_view> precision = precision_operator_accessors();
    // first_with_nodes gives an index into the names, or their count when the node has none of
    // them; only a precision operator therefore gets digits.
    if (ctx.first_with_nodes(precision) < precision.size()) {
        // For "<=.3" the prefix "<=." is removed and "3" is read as the integer. No prefix here
        // begins another, so their order does not matter.
        static const std::vector<std::string> kPrefixes{"=.", "!=.", "<>.", "<.", "<=.", ">.", ">=."};
        digits = written_integer(ctx, replace_multiple_at_start(ctx.text(), kPrefixes, ""), "precision");
    }
    // Built once, in the order of operator_functions(), because the index found below is used in
    // both lists; that table must not change afterwards.
    static const std::vector<std::string_view> kAccessors = [] {
        std::vector<std::string_view> out;
        for (const auto& entry : operator_functions()) out.push_back(entry.first);
        return out;
    }();
    if (const size_t at = ctx.first_with_nodes(kAccessors); at < kAccessors.size())
        return {std::string(operator_functions()[at].second), digits};
    // Reached when no listed operator is present, even if precision digits were read above.
    throw ApplicationException("OPERATOR-NOT-REGISTERED-1", "Operator is not registered 1");
}

std::string CustomOlvexListener::get_feature_full_name(const ParseNode& ctx, const std::optional<std::string>& ns) const {
    std::string name = text_of(ctx);
    // Namespaces beginning with an underscore are left out of the name: "sin" under "math" becomes
    // "math.sin", but under "_math" it stays "sin".
    if (!ns || ns->starts_with("_")) return name;
    return *ns + "." + name;
}

namespace {

// Runs `read` over the children of `node`; a failure to read one is the
// walk's error about the node.
template <class Read>
void read_children(const ParseNode& node, Read read) {
    // The try also covers the callback, so a strategy failing to name a child is reported in the
    // same way as a child that cannot be fetched.
    try {
        const size_t count = node.child_count();
        for (size_t i = 0; i < count; ++i) read(node.child(i));
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        // A host interrupt has to reach the host as it was thrown, so it is passed on before any
        // wrapping.
        if (is_host_interrupt(error)) throw;
        std::string what;
        try {
            // Rethrowing is how the message is reached; an exception not derived from
            // std::exception leaves it empty, and the wrapped error is still raised.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        throw ApplicationException("ERROR-IN-GET-CHILDREN-BY-CLASSNAME", "Error in get_children_by_classname for node=" +
                                                                             py_repr(node_value(node)) + ": " + what);
    }
}

}  // namespace

// Children of classes A, B, A give two groups: A with the first and third child, then B with the
// second. An absent node gives no groups.
ChildrenByClass CustomOlvexListener::get_children_by_classname(const ParseNode& node) const {
    ChildrenByClass out;
    if (!node) return out;
    read_children(node, [&](const ParseNode& child) {
        std::optional<std::string> name = get_class_name(child);
        // A child for which the strategy has no class name belongs to no group.
        if (!name) return;
        // A linear search keeps the groups in order of first appearance, which a sorted or hashed
        // map would lose.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == *name; });
        if (it == out.end()) out.emplace_back(*name, NodeList{child});
        else it->second.push_back(child);
    });
    return out;
}

// The group of that name, without grouping the others.
NodeList CustomOlvexListener::children_of_class(const ParseNode& node, std::string_view class_name) const {
    NodeList out;
    if (!node) return out;
    // Matches keep child order, and a failing read raises the same error as the grouping method.
    read_children(node, [&](const ParseNode& child) {
        if (is_class(child, class_name)) out.push_back(child);
    });
    return out;
}

}  // namespace velmora
