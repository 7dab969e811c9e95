// The statements that define no feature: transaction boundaries, EXPLAIN,
// FORMAT, DESCRIBE, USE, SHOW and SHOW CREATE. Each appends one action when
// the walk leaves it; USE also sets the namespace for the statements after it.
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/statement_support.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

namespace {

Value text_or_none(const CustomOlvexListener& l, const ParseNode& node) { return text_value(l.get_text(node)); }

// Gives one entry for each node, in the order of the nodes, so a node without text keeps its place
// in the list.
Value texts_of(const CustomOlvexListener& l, const NodeList& nodes) {
    Value out = Value::list();
    for (const ParseNode& n : nodes) out.items().push_back(text_or_none(l, n));
    return out;
}

}  // namespace

// Returns a dict holding only the options that were written, and an empty one when there is no
// option block, so callers must look up keys with a fallback. It is shared by EXPLAIN, DESCRIBE,
// SHOW and SHOW CREATE, and a repeated option sets its key again.
Value extract_explain_options(const CustomOlvexListener& l, const ParseNode& ctx) {
    Value options = Value::dict();
    if (!has_nodes(ctx, "explainOptionBlock")) return options;
    // A reference into options, so each out.set() below changes the dict that is returned.
    Dict& out = options.as_dict();
    for (const ParseNode& option : ctx.get("explainOptionBlock").get_list("explainOption")) {
        if (has_nodes(option, "FORMAT")) {
            out.set(Value("FORMAT"), text_or_none(l, option.get("value")));
        } else if (has_nodes(option, "LANGUAGE")) {
            out.set(Value("LANGUAGE"), text_or_none(l, option.get("value")));
        } else if (has_nodes(option, "VERBOSE")) {
            out.set(Value("VERBOSE"), Value(true));
        } else {
            // The three list options share one shape and differ only in their keyword, which
            // becomes the key. Items are read from the same child label for all of them, and an
            // option with none of these keywords adds nothing.
            for (const char* kind : {"INCLUDE", "EXCLUDE", "COLUMNS"}) {
                if (!has_nodes(option, kind)) continue;
                Value items = Value::list();
                // Each item becomes an (expression, alias) pair, and the alias slot is kept even
                // where no alias was written.
                for (const ParseNode& item : option.get_list("explainOptionInclude"))
                    items.items().push_back(
                        Value::tuple({text_or_none(l, item.get("expr")), text_or_none(l, item.get("asname"))}));
                out.set(Value(kind), std::move(items));
            }
        }
    }
    return options;
}

namespace {

void exit_start_transaction(CustomOlvexListener& l, const ParseNode&) {
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::START_TRANSACTION)}}, kActionRoom));
}

void exit_commit_transaction(CustomOlvexListener& l, const ParseNode&) {
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::COMMIT_TRANSACTION)}}, kActionRoom));
}

// Only the output format of EXPLAIN travels; its other options are read and dropped.
void exit_explain(CustomOlvexListener& l, const ParseNode& ctx) {
    Value options = extract_explain_options(l, ctx);
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::EXPLAIN)},
                                {"format", options.as_dict().get_or(Value("FORMAT"))}}, kActionRoom));
}

// The integer a number node spells; past 64 bits, the user's error there.
int64_t integer_at(const CustomOlvexListener& l, const ParseNode& number, const std::string& what) {
    return written_integer(number, l.text_of(number), what);
}

// FIX and ESCAPED are stored only as true, so a missing key means that the option was not written.
// WIDTH is stored as an integer, and a number that does not fit raises at its own node.
Value extract_format_options(const CustomOlvexListener& l, const ParseNode& ctx) {
    Value options = Value::dict();
    if (!has_nodes(ctx, "formatOptionBlock")) return options;
    for (const ParseNode& option : ctx.get("formatOptionBlock").get_list("formatOption")) {
        if (has_nodes(option, "FIX")) options.as_dict().set(Value("FIX"), Value(true));
        else if (has_nodes(option, "ESCAPED")) options.as_dict().set(Value("ESCAPED"), Value(true));
        else if (has_nodes(option, "WIDTH"))
            options.as_dict().set(Value("WIDTH"), Value(integer_at(l, option.get("value"), "WIDTH")));
    }
    return options;
}

void exit_format(CustomOlvexListener& l, const ParseNode& ctx) {
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::FORMAT)},
                                {"format_options", extract_format_options(l, ctx)}}, kActionRoom));
}

// Reads the same option block as EXPLAIN but passes on only FORMAT, together with the described
// names in written order.
void exit_describe(CustomOlvexListener& l, const ParseNode& ctx) {
    Value options = extract_explain_options(l, ctx);
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::DESCRIBE)},
                                {"format", options.as_dict().get_or(Value("FORMAT"))},
                                {"entities", texts_of(l, ctx.get_list("featureIdentifier"))}}, kActionRoom));
}

// Each namespace pairs with the alias written right after it, if any; the
// action names the first namespace, the state keeps the last.
void exit_use(CustomOlvexListener& l, const ParseNode& ctx) {
    // Walks the children in order because an alias belongs to the namespace just before it, a link
    // that separate lists of names and aliases would lose. Children a, x, b, with x an identifier,
    // give the pairs (a, x) and (b, no alias).
    Value pairs = Value::list();
    for (const ParseNode& child : ctx.children()) {
        std::optional<std::string> cls = l.get_class_name(child);
        if (cls == "NamespaceIdentifierDefault") {
            // The alias starts empty and is filled in only if an identifier follows before the
            // next namespace.
            pairs.items().push_back(make_dict({{"namespace", text_or_none(l, child)}, {"alias", Value()}}));
        } else if (cls == "IdentifierDefault" && !pairs.items().empty()) {
            pairs.items().back().as_dict().set(Value("alias"), text_or_none(l, child));
        }
    }
    // Sets the namespaces in written order, so with a and then b the state ends on b while the
    // action's namespace_used is a. Without a pair, the state is left alone and namespace_used is
    // empty.
    for (const Value& pair : pairs.items())
        l.global_state().set_value(AntlrSetValue::NAMESPACE_USE, pair.as_dict().get_or(Value("namespace")));
    Value first = pairs.items().empty() ? Value() : pairs.items().front().as_dict().get_or(Value("namespace"));
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::USE_GLOBAL_PROPERTIES)},
                                {"properties", make_dict({{"namespace_used_multiple", pairs}, {"namespace_used", first}})}},
                               kActionRoom));
}

// An absent label gives an empty Value, which keeps a clause that was not written apart from one
// with text.
Value optional_text(const CustomOlvexListener& l, const ParseNode& spec, const char* label) {
    return has_nodes(spec, label) ? text_or_none(l, spec.get(label)) : Value();
}

Value optional_int(const CustomOlvexListener& l, const ParseNode& offset_limit, const char* label, const char* what) {
    // The node is tested first because the caller passes an empty ParseNode when there is neither
    // LIMIT nor OFFSET; asking that node for a label is thereby avoided.
    if (!offset_limit || !has_nodes(offset_limit, label)) return Value();
    return Value(integer_at(l, offset_limit.get(label), what));
}

// Gathers the clauses of SHOW into one action. Each field is set whether or not its clause was
// written, with an empty Value or false for what is absent.
void exit_show_entities(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode spec = ctx.get("queryShowSpecification");
    // Raised as an ApplicationException without a place, unlike the user errors elsewhere, because
    // a SHOW node lacking its specification means that the tree itself is not as expected.
    if (!spec) throw ApplicationException("SHOW-WITHOUT-SPECIFICATION", "A SHOW statement has no specification: " + ctx.text());
    // The option block hangs under the specification, so spec is passed here where the other
    // statements pass their own node.
    Value options = extract_explain_options(l, spec);
    ParseNode offset_limit = has_nodes(spec, "offsetLimit") ? spec.get("offsetLimit") : ParseNode();
    // Stays an empty Value without sort items, so no ordering is distinct from an empty list. Each
    // item keeps its column, direction and null ordering together, in written order.
    Value order_by;
    if (has_nodes(spec, "sortItem")) {
        order_by = Value::list();
        for (const ParseNode& item : spec.get_list("sortItem"))
            order_by.items().push_back(make_dict({{"column", text_or_none(l, item.get("expression"))},
                                                  {"order", text_or_none(l, item.get("ordering"))},
                                                  {"nulls", text_or_none(l, item.get("nullOrdering"))}}));
    }
    // Names and FROM follow the same rule as the ordering: an empty Value when absent, a list when
    // written. The WHERE condition is carried as source text through input_stream() and is not
    // evaluated here.
    l.append_action(new_record({
        {"action_type", action_kind(OlvexActionType::SHOW_ENTITIES)},
        {"entity", text_or_none(l, spec.get("entity"))},
        {"names", has_nodes(spec, "names") ? texts_of(l, spec.get_list("names")) : Value()},
        {"options", options},
        {"option_my", Value(has_nodes(spec, "MY"))},
        {"option_recent", Value(has_nodes(spec, "RECENT"))},
        {"option_all", Value(has_nodes(spec, "ALL"))},
        {"in_", optional_text(l, spec, "in")},
        {"in_level", optional_text(l, spec, "level")},
        {"pattern", optional_text(l, spec, "pattern")},
        {"where", has_nodes(spec, "where") ? Value(spec.get("where").input_stream()) : Value()},
        {"order_by", order_by},
        {"limit", optional_int(l, offset_limit, "limit", "LIMIT")},
        {"offset", optional_int(l, offset_limit, "offset", "OFFSET")},
        {"from_", has_nodes(spec, "from") ? texts_of(l, spec.get_list("from")) : Value()},
    }, kActionRoom));
}

// Takes only LANGUAGE from the option block; other options are read but do not reach the action.
void exit_show_create(CustomOlvexListener& l, const ParseNode& ctx) {
    Value options = extract_explain_options(l, ctx);
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::SHOW_CREATE_FEATURES)},
                                {"features", texts_of(l, ctx.get_list("features"))},
                                {"language", options.as_dict().get_or(Value("LANGUAGE"))}}, kActionRoom));
}

}  // namespace

// The single and the multi-statement nodes of EXPLAIN and of FORMAT share one handler, so a change
// to exit_explain or exit_format affects both forms.
void add_utility_statement_handlers(ListenerHandlerTable& table) {
    table.add_exit("StartTransaction", &exit_start_transaction);
    table.add_exit("CommitTransaction", &exit_commit_transaction);
    table.add_exit("ExplainStatement", &exit_explain);
    table.add_exit("ExplainMultiStatements", &exit_explain);
    table.add_exit("FormatStatement", &exit_format);
    table.add_exit("FormatMultiStatements", &exit_format);
    table.add_exit("DescribeFeatures", &exit_describe);
    table.add_exit("UseNamespaceAsAlias", &exit_use);
    table.add_exit("ShowEntities", &exit_show_entities);
    table.add_exit("ShowCreateFeatures", &exit_show_create);
}

}  // namespace velmora
