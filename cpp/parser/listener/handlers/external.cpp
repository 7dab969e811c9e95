// Calls that reach outside the engine (external lookups, SQL and views,
// column mappings), source connections, inputs and typed nulls. Later stages
// read their parameters by position, so each layout is fixed per keyword.
#include <algorithm>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/properties.hpp"
#include "shared/printed.hpp"

namespace velmora {

// Returns one entry per name in `possible`, in that order, whatever order the query used. With
// USERNAME, PASSWORD, TIMEOUT, KEY_PATTERNS possible and only TIMEOUT given, the result is empty,
// empty, key, empty.
Value properties_as_params(CustomOlvexListener& l, const ParseNode& ctx, const std::vector<std::string>& possible) {
    Value out = Value::list();
    ParseNode clause = ctx.get("properties");
    // Without a properties clause the result has no entries at all, not one empty entry per
    // possible name, so the caller's parameter list is shorter in that case.
    if (!clause) return out;
    std::vector<std::pair<std::string, ParseNode>> given;
    ParseNode assignments = clause.get("propertyAssignments");
    for (const ParseNode& assignment : assignments ? assignments.get_list("property_") : NodeList{}) {
        std::string name = l.text_of(assignment.get("identifier"));
        ParseNode value = assignment.get("propertyValue");
        // A repeated name keeps its first place and takes its last value: TIMEOUT=1, PATH=p,
        // TIMEOUT=2 leaves TIMEOUT=2, PATH=p.
        auto it = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
        if (it == given.end()) given.emplace_back(std::move(name), value);
        else it->second = value;
    }
    // Names are checked before any key is read, and the first unknown one in written order is
    // reported. When `possible` is empty, any property at all is refused here.
    for (const auto& [name, value] : given) {
        if (std::find(possible.begin(), possible.end(), name) != possible.end()) continue;
        Value names = Value::list();
        for (const auto& p : possible) names.items().push_back(Value(p));
        raise_user_exception(ctx, "SOURCE-FUNCTION-INVALID-PROPERTIES",
                             "Invalid property " + name + ". Valid properties are: " + py_repr(names));
    }
    // Walking `possible` instead of `given` is what fixes the positions, so reordering a caller's
    // list of names changes its parameter layout.
    for (const auto& name : possible) {
        auto it = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
        out.items().push_back(it == given.end() ? Value() : Value(l.key(it->second)));
    }
    return out;
}

namespace {

bool one_of(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Yields an empty Value for a part that was not written, so that the parameters after it keep
// their positions.
Value optional_key(const CustomOlvexListener& l, const ParseNode& ctx, const char* label) {
    ParseNode node = ctx.get(label);
    return node ? Value(l.key(node)) : Value();
}

// The raw text of an unparsed block without its enclosing characters.
std::string block_text(const ParseNode& source) {
    ParseNode block = source.get("unparsedBlock");
    std::string raw = block ? block.input_stream() : std::string();
    // Text shorter than two characters has no enclosing pair to strip. Without the check, empty
    // text would make substr(1) throw and the unsigned length would wrap around. "(abc)" gives
    // "abc".
    return raw.size() < 2 ? std::string() : raw.substr(1, raw.size() - 2);
}

// The seven parameters of a column mapping over a table, view, SQL text or
// inline data.
Value column_mapping(CustomOlvexListener& l, const ParseNode& ctx, const std::string& name) {
    // The first three lists get one entry per column and stay aligned by index. The two bound
    // lists get an entry only for columns that carry a feature, and are aligned with each other.
    // Columns "a" with alias x and feature f, then "b" without either, give sources a, b; aliases
    // x, none; bound columns x; bound features f.
    NodeList source_columns, aliases, types, bound_columns, bound_features;
    int position = 0;
    for (const ParseNode& column : ctx.get_list("columns")) {
        // Counted from 1, for the error message only.
        ++position;
        ParseNode source = column.get("sourceColumn");
        ParseNode alias = column.get("alias");
        ParseNode type = column.get("standaloneType");
        if (!source || !type) {
            raise_user_exception(ctx, "EXTERNAL-TABLE-INVALID-COLUMNS",
                                 "Source column or type is required for column at position " + std::to_string(position));
        }
        source_columns.push_back(source);
        // Pushed even when the alias is absent, to keep the index aligned; the alias tokens are
        // therefore logged with can_be_none set.
        aliases.push_back(alias);
        types.push_back(type);
        if (ParseNode feature = column.get("feature")) {
            // A feature is bound to the name the column ends up with: its alias if it has one,
            // otherwise its source name.
            bound_columns.push_back(alias ? alias : source);
            bound_features.push_back(feature);
        }
    }
    ParseNode source = ctx.get("tableSource");
    std::string kind;
    // The candidates are tried in this order and the first one present in the source wins. If none
    // is present, kind stays empty and is refused below.
    for (const char* candidate : {"TABLE", "VIEW", "SQL", "CSV", "JSON"}) {
        if (has_nodes(source, std::string(candidate) + "()")) {
            kind = candidate;
            break;
        }
    }
    if (kind.empty()) raise_user_exception(ctx, "EXTERNAL-COLUMNS-UNKNOWN-SOURCE", "Unknown source type for EXTERNAL_COLUMNS");
    const bool inline_data = kind == "CSV" || kind == "JSON";
    // These two checks tie the keyword to the kind of source. They have to happen here, while
    // `name` is still the written keyword, since the caller afterwards registers both keywords
    // under one name.
    if (name == "EXTERNAL_COLUMNS" && inline_data) {
        raise_user_exception(ctx, "EXTERNAL-COLUMNS-INVALID-SOURCE",
                             "EXTERNAL_COLUMNS cannot be used for CSV or JSON inlined data. Use INLINE_COLUMNS instead.");
    }
    if (name == "INLINE_COLUMNS" && !inline_data) {
        raise_user_exception(ctx, "INLINE_COLUMNS-INVALID-SOURCE",
                             "INLINE_COLUMNS can only be used for CSV or JSON inlined data. Use EXTERNAL_COLUMNS instead.");
    }
    auto tokens = [&](const NodeList& nodes, std::string_view type, bool can_be_none = false) {
        Value out = Value::list();
        for (const ParseNode& n : nodes) out.items().push_back(Value(l.log_token(n, type, can_be_none)));
        return out;
    };
    // The order of the pushes below is the layout: source columns, aliases, types, bound columns,
    // bound features, kind, and finally the source itself.
    Value params = Value::list();
    params.items().push_back(tokens(source_columns, "BatchColumnLiteral"));
    params.items().push_back(tokens(aliases, "FieldLiteral", true));
    params.items().push_back(l.keys(types));
    params.items().push_back(tokens(bound_columns, "BatchColumnLiteral"));
    params.items().push_back(l.keys(bound_features));
    params.items().push_back(Value(l.log_text(kind, "CustomStringLiteral")));
    // The last parameter depends on the kind before it: a table token for TABLE, the block's inner
    // text as a string literal for VIEW, and the same text as a query literal for SQL, CSV and
    // JSON.
    if (kind == "TABLE") params.items().push_back(Value(l.log_token(source.get("table"), "BatchTableLiteral")));
    else params.items().push_back(Value(l.log_text(block_text(source), kind == "VIEW" ? "CustomStringLiteral" : "QueryLiteral")));
    return params;
}

// Builds the positional parameters for the keyword, appends the property values, and registers the
// call.
void exit_external(CustomOlvexListener& l, const ParseNode& ctx) {
    std::string name = l.text_of(ctx.get("function"));
    std::vector<std::string> possible;
    // The only keyword here that accepts properties. For the others the list stays empty, so a
    // written property raises an error in properties_as_params.
    if (name == "EXTERNAL_HTTP") possible = {"METHOD", "PATH", "HEADERS", "QUERY_PARAMS", "BODY_PARAMS", "TIMEOUT"};
    if (one_of(name, {"EXTERNAL_SQL", "EXTERNAL_VIEW", "EXTERNAL_SQL_QUERY", "EXTERNAL_VIEW_QUERY",
                      "EXTERNAL_SQL_EXTRACT", "EXTERNAL_VIEW_EXTRACT"})) {
        raise_syntax_infringement(ctx, "USE-EXTERNAL_COLUMNS",
                                  "Function " + name + " is deprecated. Use EXTERNAL_COLUMNS instead.");
    }
    Value params = Value::list();
    // Captures `params` by reference, so it still appends to the right list after column_mapping's
    // result has been assigned to it.
    auto add = [&](Value v) { params.items().push_back(std::move(v)); };
    if (name == "EXTERNAL_REDIS") {
        add(Value(l.key(ctx.get("source"))));
        add(Value(l.key(ctx.get("key"))));
        // The field is optional but its place is not: a lookup without one still has three
        // parameters.
        add(optional_key(l, ctx, "field"));
    } else if (name == "EXTERNAL_HTTP") {
        add(Value(l.key(ctx.get("source"))));
    } else if (one_of(name, {"EXTERNAL_SQL", "EXTERNAL_VIEW"})) {
        add(Value(l.key(ctx.get("query_txt"))));
        // The condition keeps second place even when absent, so the type is always third.
        add(optional_key(l, ctx, "on_condition"));
        add(Value(l.key(ctx.get("standaloneType"))));
    } else if (one_of(name, {"EXTERNAL_SQL_QUERY", "EXTERNAL_VIEW_QUERY"})) {
        add(Value(l.key(ctx.get("query_txt"))));
        add(optional_key(l, ctx, "on_condition"));
    } else if (one_of(name, {"EXTERNAL_SQL_EXTRACT", "EXTERNAL_VIEW_EXTRACT"})) {
        add(Value(l.key(ctx.get("source"))));
        add(Value(l.log_token(ctx.get("column"), "BatchColumnLiteral")));
        add(Value(l.key(ctx.get("standaloneType"))));
    } else if (one_of(name, {"EXTERNAL_COLUMNS", "INLINE_COLUMNS"})) {
        params = column_mapping(l, ctx, name);
        // Renamed only after column_mapping has checked the written keyword. From here on,
        // INLINE_COLUMNS is told apart only by the kind parameter, CSV or JSON.
        name = "EXTERNAL_COLUMNS";
    }
    // With a properties clause, EXTERNAL_HTTP has seven parameters, the source and six property
    // places; without one it has just the source.
    const Value properties = properties_as_params(l, ctx, possible);
    for (const Value& p : properties.items()) add(p);
    l.register_feature(ctx, {.function = name, .params = params, .stylistic_form = StylisticFormEnum::OPERATOR});
}

// The connection string comes first and the properties follow in the order listed here.
// SOURCE_JDBC with only TABLES set gives dsn, empty, tables.
void exit_source(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string name = l.text_of(ctx.get("function"));
    std::vector<std::string> possible;
    if (name == "SOURCE_REDIS") possible = {"USERNAME", "PASSWORD", "TIMEOUT", "KEY_PATTERNS"};
    else if (name == "SOURCE_JDBC") possible = {"TIMEOUT", "TABLES"};
    else if (name == "SOURCE_HTTP") possible = {"PATH", "METHOD", "HEADERS", "QUERY_PARAMS", "BODY", "TIMEOUT"};
    Value params = Value::list();
    // A keyword that matches none of the names above has no property list, and is registered
    // without a dsn and with no parameters.
    if (!possible.empty()) params.items().push_back(Value(l.key(ctx.get("dsn"))));
    const Value properties = properties_as_params(l, ctx, possible);
    for (const Value& p : properties.items()) params.items().push_back(p);
    l.register_feature(ctx, {.function = name, .params = params, .stylistic_form = StylisticFormEnum::OPERATOR});
}

// Shared by inputs and typed nulls, whose single parameter is the key of their type.
void register_typed(CustomOlvexListener& l, const ParseNode& ctx, std::string function) {
    l.register_feature(ctx, {.function = std::move(function),
                             .params = Value::list({Value(l.key(ctx.get("standaloneType")))}),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

// The written keyword becomes the function name, whereas a null has a fixed one.
void exit_input(CustomOlvexListener& l, const ParseNode& ctx) { register_typed(l, ctx, l.text_of(ctx.get("function"))); }
void exit_null(CustomOlvexListener& l, const ParseNode& ctx) { register_typed(l, ctx, "NULL"); }

}  // namespace

void add_external_handlers(ListenerHandlerTable& table) {
    table.add_exit("ExternalFunction", &exit_external);
    table.add_exit("SourceFunction", &exit_source);
    table.add_exit("InputFunction", &exit_input);
    table.add_exit("NullFunction", &exit_null);
}

}  // namespace velmora
