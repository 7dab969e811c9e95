// Tables bound to feature names: BIND_VALUE, BIND_VALUES, BIND_SQL,
// BIND_SQL_OR, BIND_COLUMNS and @BIND_KEYSET. A table takes its name and
// the features it binds from the select item that binds it (a generated
// name) or from the named query it is the body of (the query's name and
// column aliases, which win). Each becomes a call of the function of its
// keyword, whose parameters the library function reads by position, and its
// name a used identifier.
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_support.hpp"
#include "shared/json_writer.hpp"
#include "shared/name_hash.hpp"
#include "shared/sql_text.hpp"

namespace velmora {

namespace {

// The generated name depends on the bound names and the item's position only.
void enter_select_single_table(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList asnames = ctx.get_list("asnames");
    if (asnames.empty()) return;
    Value names = Value::list();
    for (const ParseNode& n : asnames) {
        std::optional<std::string> text = l.get_text(n);
        // A bound name is read back by its uses, and every use of such a
        // name reads the constant: the binding could never be read.
        if (text && is_built_in_constant(remove_quotes(*text)))
            raise_user_exception(n, "FEATURE-NAME-IS-CONSTANT",
                                 remove_quotes(*text) + " is a built-in constant and cannot name a feature");
        names.items().push_back(text_value(text));
    }
    Value position = get_position_info(ctx);
    auto part = [&](const char* key) {
        Value v = position.as_dict().get_or(Value(key));
        return v.is_int() ? std::to_string(v.as_int()) : std::string("None");
    };
    const std::string input = pprint(names, true).value_or("") + part("start_line") + part("start_column");
    l.global_state().set_value(AntlrSetValue::SELECT_SINGLE_TABLE,
                               make_dict({{"name", Value("UNNAMED_" + alphanum_hash(Value(input)))}, {"features", names}}));
}

void exit_select_single_table(CustomOlvexListener& l, const ParseNode& ctx) {
    if (holds(l, AntlrSetValue::NAMED_QUERY_DETAILS)) return;
    for (const ParseNode& n : ctx.get_list("asnames"))
        l.global_state().set_value(AntlrSetValue::SELECT_FEATURE, Value(l.text_of(n)), l.get_hash(n));
}

struct BoundTable {
    Value name;
    Value features = Value::list();
};

// The table in force: the named query being walked, else the last single-table item.
// Inside a region whose records are not kept (a TRANSFORM call's query) the
// item's names were not kept either; nothing is registered there.
std::optional<BoundTable> bound_table(const CustomOlvexListener& l, const ParseNode& ctx) {
    if (l.unkept_depth > 0) return std::nullopt;
    BoundTable out;
    for (AntlrSetValue context : {AntlrSetValue::SELECT_SINGLE_TABLE, AntlrSetValue::NAMED_QUERY_DETAILS_PLUS}) {
        Value table = stored(l, context);
        if (!table.is_dict()) continue;
        out.name = table.as_dict().get_or(Value("name"));
        out.features = list_entry(table, "features");
    }
    if (out.name.is_none()) raise_user_exception(ctx, "INVALID-FUNCTION", "Function function is invalid");
    return out;
}

Value feature_keys(CustomOlvexListener& l, const BoundTable& table) {
    Value keys = Value::list();
    for (const Value& name : table.features.items())
        keys.items().push_back(Value(l.global_state().get_hash_and_log(name, "FeatureLiteral")));
    return keys;
}

void register_table(CustomOlvexListener& l, const ParseNode& ctx, const std::string& function, const BoundTable& table,
                    Value params) {
    const std::string hash = l.get_hash(ctx);
    const Value used = table.name.is_text() && table.name.as_str().empty() ? Value("") : table.name;
    l.global_state().set_value(AntlrSetValue::REGISTER_TOKEN,
                               make_dict({{"function", Value("FEATURE_IDENTIFIER")},
                                          {"as_name", Value(true)},
                                          {"feature_used", Value(l.raise_if_feature_used_still_id(used))},
                                          {"context", Value("TABLE")},
                                          {"expression", Value(hash)}}),
                               hash);
    l.register_feature(ctx, {.function = function, .params = std::move(params), .stylistic_form = StylisticFormEnum::OPERATOR});
}

// The text of a parenthesised block of another language, without its parentheses.
std::string block_query(const ParseNode& block) {
    std::string raw = block ? block.input_stream() : std::string();
    return raw.size() < 2 ? std::string() : raw.substr(1, raw.size() - 2);
}

Value query_key(CustomOlvexListener& l, const ParseNode& block) { return Value(l.log_text(block_query(block), "QueryLiteral")); }

void exit_single_value_table(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    Value value(l.key(ctx.get("expr")));
    register_table(l, ctx, "BIND_VALUE", table, Value::list({value, feature_keys(l, table)}));
}

void exit_unnest_table(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    Value array(l.key(ctx.get("expr")));
    Value features = feature_keys(l, table);
    Value ordinality(l.global_state().get_hash_and_log(Value(false), "BooleanLiteral"));
    if (has_nodes(ctx, "WITH_ORDINALITY")) ordinality = Value(l.global_state().get_hash_and_log(Value(true), "BooleanLiteral"));
    register_table(l, ctx, "BIND_VALUES", table, Value::list({array, features, ordinality}));
}

void exit_sql_table(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    Value query = query_key(l, ctx.get("unparsedBlock"));
    register_table(l, ctx, "BIND_SQL", table, Value::list({query, feature_keys(l, table)}));
}

// Per block, its query and the tables it reads ("t1,t2"; "" without FOR).
void exit_sql_or_table(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    Value queries = Value::list(), tables = Value::list();
    for (const ParseNode& block : ctx.get_list("queryBlocks")) {
        queries.items().push_back(query_key(l, block.get("sqlQuery")));
        std::string joined;
        bool first = true;
        for (const ParseNode& t : block.get_list("tables")) {
            joined += (first ? "" : ",") + l.text_of(t);
            first = false;
        }
        tables.items().push_back(Value(l.log_text(joined, "CustomStringLiteral")));
    }
    register_table(l, ctx, "BIND_SQL_OR", table, Value::list({queries, tables, feature_keys(l, table)}));
}

void exit_bind_table(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    ParseNode source = ctx.get("tableSource");
    std::string source_type;
    Value content;
    if (has_nodes(source, "TABLE")) {
        source_type = "TABLE";
        content = Value(l.log_token(source.get("table"), "BatchTableLiteral"));
    } else {
        for (const char* kind : {"SQL", "CSV", "JSON"}) {
            if (!has_nodes(source, kind)) continue;
            source_type = kind;
            content = query_key(l, source.get("unparsedBlock"));
            break;
        }
    }
    if (source_type.empty()) raise_user_exception(ctx, "BIND-COLUMNS-UNKNOWN-SOURCE", "Unknown source type for BIND_COLUMNS");
    Value columns = Value::list();
    for (const ParseNode& c : ctx.get_list("columns")) columns.items().push_back(Value(l.log_token(c, "BatchColumnLiteral")));
    Value type(l.log_text(source_type, "CustomStringLiteral"));
    register_table(l, ctx, "BIND_COLUMNS", table, Value::list({columns, type, content, feature_keys(l, table)}));
}

// Entity keys of a registry keyset, bound to the table's features.
void exit_bind_keyset(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<BoundTable> bound = bound_table(l, ctx);
    if (!bound) return;
    const BoundTable& table = *bound;
    Value keyset(l.log_text(l.text_of(ctx.get("name")), "CustomStringLiteral"));
    Value entity(l.key(ctx.get("entity")));
    Value extra = l.keys(ctx.get_list("extraArgs"));
    register_table(l, ctx, "BIND_KEYSET", table, Value::list({keyset, entity, extra, feature_keys(l, table)}));
}

}  // namespace

void add_relation_handlers(ListenerHandlerTable& table) {
    table.add_enter("SelectSingleTable", &enter_select_single_table);
    table.add_exit("SelectSingleTable", &exit_select_single_table);
    table.add_exit("SingleValueTable", &exit_single_value_table);
    table.add_exit("UnnestTable", &exit_unnest_table);
    table.add_exit("SqlTable", &exit_sql_table);
    table.add_exit("SqlOrTable", &exit_sql_or_table);
    table.add_exit("BindTable", &exit_bind_table);
    table.add_exit("BindKeysetMetaprog", &exit_bind_keyset);
}

}  // namespace velmora
