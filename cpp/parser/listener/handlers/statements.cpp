// The frame every statement shares, and the SELECT statement's actions.
//
// Each statement of a text starts from an empty value store: what one
// statement registered (select items, WHERE, tables, defined names) is its
// own, so that two SELECT statements give two independent actions. Only the
// namespace a USE statement set carries on to the statements after it.
// The declaration counter keeps running over the whole text, so records of
// different statements never share a declaration order.
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_seam.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/model/record_texts.hpp"
#include "parser/tree/tree_walker.hpp"

namespace velmora {

std::string current_namespace(const CustomOlvexListener& l) { return current_namespace_value(l).as_str(); }

Value current_namespace_value(const CustomOlvexListener& l) {
    static const Value kMain = Value::interned("MAIN");
    const Value* ns = l.global_state().peek_value(AntlrSetValue::NAMED_QUERY_DETAILS);
    if (ns != nullptr && ns->is_text() && !ns->as_str().empty()) return ns->is_enum() ? Value(ns->as_str()) : *ns;
    return kMain;
}

Value list_entry(const Value& dict, const char* key) {
    if (!dict.is_dict()) return Value::list();
    // Looked up by its text: no key is made for the lookup.
    const Value* v = dict.as_dict().get_text(key);
    return v != nullptr && v->is_sequence() ? *v : Value::list();
}

namespace {

const Value* const kPositionKeyValues[] = {&record_text::start_line, &record_text::start_column,
                                           &record_text::stop_line, &record_text::stop_column};

// Whether the record holds one of the position keys, compared as the map
// compares a text key (a text, or an enumeration member by its text).
bool holds_position_key(const Dict& record) {
    for (const auto& item : record.items()) {
        if (!item.first.is_text()) continue;
        const std::string& key = item.first.as_str();
        for (const Value* name : kPositionKeyValues)
            if (key == name->as_str()) return true;
    }
    return false;
}

// The same keys and values as get_position_info, without a dict of their
// own: put(key, number), with no number where the node has no position.
template <class Put>
void put_positions(const ParseNode& ctx, Put put) {
    using Number = std::optional<int64_t>;
    if (!ctx) {
        for (const Value* key : kPositionKeyValues) put(*key, std::nullopt);
        return;
    }
    // The node's positions are read from the tree once.
    const ParseTree::Node& node = ctx.tree().data(ctx.index());
    const auto number = [](bool has, int32_t n) { return has ? Number(n) : std::nullopt; };
    put(*kPositionKeyValues[0], number(node.has_start, node.start.line));
    put(*kPositionKeyValues[1], number(node.has_start, node.start.column));
    put(*kPositionKeyValues[2], number(node.has_stop, node.stop.line));
    put(*kPositionKeyValues[3], number(node.has_stop, node.stop.column));
}

}  // namespace

// Records get the positions once, nearly always as new keys: one pass over
// the record instead of a lookup per key.
void add_positions(Value& record, const ParseNode& ctx) { add_positions(record.as_dict(), ctx); }

void add_positions(Dict& out, const ParseNode& ctx) {
    if (!holds_position_key(out)) return append_positions(out, ctx);
    put_positions(ctx, [&](const Value& key, std::optional<int64_t> number) {
        out.set(key, number ? Value(*number) : Value());
    });
}

// Each entry is made in its place in the record: a record gets four, and
// records are made by the thousand in a walk.
void append_positions(Dict& record, const ParseNode& ctx) {
    put_positions(ctx, [&record](const Value& key, std::optional<int64_t> number) {
        if (number) record.emplace_new(key, *number);
        else record.emplace_new(key, nullptr);
    });
}

void add_positions(FeatureRecord& record, const ParseNode& ctx) {
    // In the order put_positions gives them.
    static constexpr RecordKey kKeys[] = {RecordKey::start_line, RecordKey::start_column, RecordKey::stop_line,
                                          RecordKey::stop_column};
    size_t next = 0;
    put_positions(ctx, [&](const Value&, std::optional<int64_t> number) {
        record.put(kKeys[next++], number ? Value(*number) : Value());
    });
}

void set_if_held(const CustomOlvexListener& l, Value& record, const Value& key, AntlrSetValue context) {
    Value v = stored(l, context);
    if (!v.is_none()) record.as_dict().set(key, std::move(v));
}

namespace {

// The (key, record) pairs of a per-key list context, keys in first-stored order.
template <class Visit>
void for_each_record(const CustomOlvexListener& l, AntlrSetValue context, Visit visit) {
    l.global_state().for_each_listed(context, visit);
}

}  // namespace

namespace {

// Whether `statement` stands at the top of the text, not inside EXPLAIN or FORMAT.
bool top_level(const CustomOlvexListener& l, const ParseNode& statement) {
    const ParseNode parent = statement.parent();
    return parent && (l.is_class(parent, "MultiStatement") || l.is_class(parent, "SingleStatement"));
}

constexpr const char* kStatementLabels[] = {
    "Select",           "UseNamespaceAsAlias", "CreateFeatures",        "CreateFeature",
    "DropFeatures",     "DropFeature",         "AlterFeatures",         "AlterFeature",
    "ExplainStatement", "ExplainMultiStatements", "FormatStatement",    "FormatMultiStatements",
    "ShowCreateFeatures", "DescribeFeatures",  "ShowEntities",          "StartTransaction",
    "CommitTransaction",
};

// Whether the walk starts a statement (begin_statement) at the node.
bool starts_statement(const ParseNode& node) {
    const std::string rule = rule_name_of(node.class_name());
    for (const char* label : kStatementLabels)
        if (rule == label) return true;
    return false;
}

// Whether this walk empties the store of a top-level statement before it
// ends, so that no host reads the store's records once the statement has
// listed them: the walk is going through the statement's list, and the
// list's last statement, which starts a store of its own, comes after it.
// (The list ends with its last statement, a semicolon and the end of text.)
bool store_emptied_later(const CustomOlvexListener& l, const ParseNode& statement) {
    const ParseNode list = statement.parent();
    if (!l.statement_list || !list || !l.statement_list.same_node(list)) return false;
    for (size_t i = list.child_count(); i-- > 0;) {
        const ParseNode child = list.child(i);
        if (child.is_terminal_child() || child.is_error_child()) continue;
        return !child.same_node(statement) && starts_statement(child);
    }
    return false;
}

}  // namespace

Value create_features(const CustomOlvexListener& l, const ParseNode& statement) {
    Value out = Value::list();
    Value comments = stored(l, AntlrSetValue::FEATURE_COMMENTS);
    // Nothing reads the records of a top-level statement once they are
    // listed, unless its store outlives the walk (a host's state keeps the
    // last statement's for the host to read): one that only the store
    // holds is completed in place instead of copied.
    const bool in_place = top_level(l, statement) &&
                          (l.global_state().records_end_with_listing() || store_emptied_later(l, statement));
    auto add = [&](const Value& key, const Value& record) {
        FeatureRecordPtr entry;
        if (in_place && FeatureRecord::held_by(record) != nullptr && record.as_object().use_count() == 1)
            entry = std::static_pointer_cast<FeatureRecord>(record.as_object());
        if (!entry) {
            // A copy of the record (or the record of what a host stored),
            // with room for the two entries added below.
            if (const FeatureRecord* held = FeatureRecord::held_by(record)) entry = std::make_shared<FeatureRecord>(*held);
            else if (record.is_dict()) entry = FeatureRecord::from_dict(record.as_dict());
            else entry = std::make_shared<FeatureRecord>();
        }
        entry->put(RecordKey::feature_name, key);
        if (comments.is_dict()) {
            const Value* comment = comments.as_dict().get(key);
            if (comment != nullptr && !comment->is_none()) entry->put(RecordKey::feature_comments, *comment);
        }
        out.items().push_back(Value(std::move(entry)));
    };
    // Room for every record first: a statement registers a few dozen.
    size_t records = 0;
    auto count = [&](const Value&, const Value&) { ++records; };
    for_each_record(l, AntlrSetValue::REGISTER_TOKEN, count);
    for_each_record(l, AntlrSetValue::REGISTER_FEATURE, count);
    out.items().reserve(records);
    for_each_record(l, AntlrSetValue::REGISTER_TOKEN, add);
    for_each_record(l, AntlrSetValue::REGISTER_FEATURE, add);
    return out;
}

namespace {

// A statement of the text's list starts afresh; one nested in EXPLAIN or
// FORMAT belongs to its enclosing statement.
void begin_statement(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<std::string> parent = l.get_class_name(ctx.parent());
    if (parent && *parent != "MultiStatement" && *parent != "SingleStatement") return;
    GlobalListenerState& state = l.global_state();
    Value namespace_used = state.get_value(AntlrSetValue::NAMESPACE_USE);
    state.init_values();
    if (!namespace_used.is_none()) state.set_value(AntlrSetValue::NAMESPACE_USE, std::move(namespace_used));
    l.unkept_depth = 0;
    l.type_stack.reset();
}

// The namespace in use and the query properties of the statement, each
// when held: both actions of a SELECT carry them.
// `properties` holds none of their keys yet: each is appended, read from
// the store in place.
void set_statement_contexts(const CustomOlvexListener& l, Value& properties) {
    const GlobalListenerState& state = l.global_state();
    Dict& out = properties.as_dict();
    if (const Value* v = state.peek_value(AntlrSetValue::NAMESPACE_USE)) out.emplace_new(record_text::namespace_used, *v);
    if (const Value* v = state.peek_value(AntlrSetValue::QUERY_PROPERTIES_QS))
        out.emplace_new(record_text::query_properties_qs, *v);
    if (const Value* v = state.peek_value(AntlrSetValue::QUERY_PROPERTIES_QNW))
        out.emplace_new(record_text::query_properties_qnw, *v);
}

// An action record of `kind`, with room for `entries` more and for what the
// store adds. Every SELECT statement makes one or two: their entries are
// placed in order, their keys distinct and held once.
Value new_action(OlvexActionType kind, size_t entries) {
    Value action = Value::dict();
    action.as_dict().reserve(1 + entries + kActionRoom);
    action.as_dict().emplace_new(record_text::action_type, action_kind(kind));
    return action;
}

// The temporary CREATE FEATURES of what the statement defines (when it
// defines anything), then the SELECT FEATURES of its select items.
void exit_select(CustomOlvexListener& l, const ParseNode& ctx) {
    static const Value kSubActionType = Value::interned("sub_action_type");
    Value features = create_features(l, ctx);
    if (!features.items().empty()) {
        static const Value kModeOverwrite = Value::interned("mode_overwrite");
        static const Value kModeTemporary = Value::interned("mode_temporary");
        static const Value kOrReplace = Value::interned("OR_REPLACE");
        static const Value kTemporary = Value::interned("TEMPORARY");
        // Room for the three properties a context may add.
        Value properties = Value::dict();
        properties.as_dict().reserve(2 + 3);
        properties.as_dict().emplace_new(kModeOverwrite, kOrReplace);
        properties.as_dict().emplace_new(kModeTemporary, kTemporary);
        set_statement_contexts(l, properties);
        Value action = new_action(OlvexActionType::CREATE_FEATURES, 2);
        action.as_dict().emplace_new(record_text::properties, std::move(properties));
        action.as_dict().emplace_new(record_text::features, std::move(features));
        l.append_action(std::move(action));
    }
    Value selected = Value::list();
    for_each_record(l, AntlrSetValue::SELECT_FEATURE, [&](const Value&, const Value& name) { selected.items().push_back(name); });
    Value properties = Value::dict();
    properties.as_dict().reserve(3);
    set_statement_contexts(l, properties);
    Value action = new_action(OlvexActionType::SELECT_FEATURES, 3);
    Dict& out = action.as_dict();
    out.emplace_new(record_text::features, std::move(selected));
    out.emplace_new(record_text::properties, std::move(properties));
    out.emplace_new(kSubActionType, action_kind(OlvexActionType::RUN_ANALYTICS));
    l.append_action(std::move(action));
}

}  // namespace

void add_statement_handlers(ListenerHandlerTable& table) {
    table.add_enter("MultiStatement", &start_statement_numbers);
    table.add_exit("MultiStatement", &end_statement_list);
    for (const char* label : kStatementLabels) table.add_enter(label, &begin_statement);
    table.add_exit("Select", &exit_select);
}

}  // namespace velmora
