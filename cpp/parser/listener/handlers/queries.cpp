// Queries and their parts: the clause each part makes current, the FROM
// record a query's items read, the query properties its actions carry
// (select list, tables, aliases, WHERE, TRACE, FOR CROSS, named queries,
// ORDER BY, LIMIT, OFFSET), WITH definitions and named queries, TRANSFORM
// query arguments and CONST blocks.
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_seam.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/model/record_texts.hpp"

namespace velmora {

void register_tables_and_aliases_in_query_properties_subquery(CustomOlvexListener& l, const ParseNode& ctx) {
    Value tables = Value::list();
    Value aliases = Value::list();
    for (const ParseNode& relation : ctx.get_list("relation")) {
        if (!has_nodes(relation, "aliasedRelation")) {
            tables.items().push_back(Value(l.text_of(relation)));
            aliases.items().emplace_back();
            continue;
        }
        ParseNode aliased = relation.get("aliasedRelation");
        ParseNode alias = aliased.get("alias");
        std::optional<std::string> alias_text = l.get_text(alias);
        if (alias_text && !alias_text->starts_with("_")) {
            raise_user_exception(alias, "INVALID-ALIAS-NAME",
                                 "Alias name '" + *alias_text + "' is not valid: it must start with underscore.");
        }
        tables.items().push_back(Value(l.text_of(aliased.get("table"))));
        aliases.items().push_back(text_value(alias_text));
    }
    Value record = Value::dict();
    record.as_dict().reserve(2);
    record.as_dict().emplace_new(record_text::tables, std::move(tables));
    record.as_dict().emplace_new(record_text::aliases, std::move(aliases));
    l.global_state().set_value(AntlrSetValue::QUERY_PROPERTIES_SUBQUERY, std::move(record));
}

namespace {

// Merges `entries` (a map no one else holds) into the query-properties
// record. The merge builds a new record, so actions that already hold the
// old one keep it as it was. Without an old one, or with an empty one, the
// entries are the new record themselves: most statements merge once.
void merge_query_properties(CustomOlvexListener& l, Value entries) {
    const Value* current = l.global_state().peek_value(AntlrSetValue::QUERY_PROPERTIES_QS);
    if (current != nullptr && current->is_dict() && !current->as_dict().empty()) {
        Value merged = Value::dict();
        for (const auto& [k, v] : current->as_dict().items()) merged.as_dict().set(k, v);
        for (const auto& [k, v] : entries.as_dict().items()) merged.as_dict().set(k, v);
        entries = std::move(merged);
    }
    l.global_state().set_value(AntlrSetValue::QUERY_PROPERTIES_QS, std::move(entries));
}

void enter_query_specification(CustomOlvexListener& l, const ParseNode& ctx) {
    register_tables_and_aliases_in_query_properties_subquery(l, ctx);
    enter_select_clause(l, ctx);
}

// The select list of a specification: (expression key, alias text or None)
// per expression item written directly in it.
Value select_list(const CustomOlvexListener& l, const ParseNode& ctx) {
    Value out = Value::list();
    for (const ParseNode& item : l.children_of_class(ctx, "SelectSingle")) {
        std::optional<std::string> alias = l.get_text(item.get("asname"));
        out.items().push_back(Value::tuple({Value(l.get_hash(item.get("expression"))), text_value(alias)}));
    }
    return out;
}

// A specification inside a WITH definition, a named query or a FOR clause
// adds a "with" entry; any other merges its select list, tables, aliases,
// WHERE and TRACE into the record.
void exit_query_specification(CustomOlvexListener& l, const ParseNode& ctx) {
    Value select = select_list(l, ctx);
    Value subquery = stored(l, AntlrSetValue::QUERY_PROPERTIES_SUBQUERY);
    Value tables = list_entry(subquery, "tables");
    Value aliases = list_entry(subquery, "aliases");
    Value marker = stored(l, AntlrSetValue::NAMED_QUERY_DETAILS);
    const bool has_where = has_nodes(ctx, "where");
    if (!marker.is_none()) {
        Value entry = make_dict({{"name", marker}, {"select", select}, {"tables", tables}, {"aliases", aliases}});
        if (has_where) entry.as_dict().set(Value("where"), Value(l.key(ctx.get("where"))));
        Value with = Value::list(list_entry(stored(l, AntlrSetValue::QUERY_PROPERTIES_QS), "with").items());
        with.items().push_back(std::move(entry));
        merge_query_properties(l, make_dict({{"with", with}}));
    } else {
        Value entries = Value::dict();
        entries.as_dict().reserve(3);
        entries.as_dict().emplace_new(record_text::select, std::move(select));
        entries.as_dict().emplace_new(record_text::tables, std::move(tables));
        entries.as_dict().emplace_new(record_text::aliases, std::move(aliases));
        if (has_where) entries.as_dict().set(Value("where"), Value(l.key(ctx.get("where"))));
        if (has_nodes(ctx, "TRACE")) entries.as_dict().set(Value("trace"), Value(true));
        merge_query_properties(l, std::move(entries));
    }
    l.global_state().drop_value(AntlrSetValue::QUERY_PROPERTIES_SUBQUERY);
    leave_clause(l, ctx);
}

void enter_for_clause_marked(CustomOlvexListener& l, const ParseNode& ctx) {
    l.global_state().set_value(AntlrSetValue::NAMED_QUERY_DETAILS, Value("__FOR__"));
    enter_for_clause(l, ctx);
}

void exit_for_clause(CustomOlvexListener& l, const ParseNode& ctx) {
    merge_query_properties(l, make_dict({{"for_cross", Value(has_nodes(ctx, "CROSS"))}}));
    l.global_state().drop_value(AntlrSetValue::NAMED_QUERY_DETAILS);
    leave_clause(l, ctx);
}

// The record of the query expression left last: ORDER BY, LIMIT, OFFSET.
void exit_query_no_with(CustomOlvexListener& l, const ParseNode& ctx) {
    Value record = Value::dict();
    if (ParseNode offset_limit = has_nodes(ctx, "offsetLimit") ? ctx.get("offsetLimit") : ParseNode()) {
        if (has_nodes(offset_limit, "limit"))
            record.as_dict().set(Value("limit"), Value(row_count_token(l, offset_limit.get("limit"), "LIMIT")));
        if (has_nodes(offset_limit, "offset"))
            record.as_dict().set(Value("offset"), Value(row_count_token(l, offset_limit.get("offset"), "OFFSET")));
    }
    if (has_nodes(ctx, "sortItem")) {
        NodeList items = ctx.get_list("sortItem");
        Value order_by = Value::list(), asc_desc = Value::list(), nulls = Value::list();
        for (const ParseNode& item : items) order_by.items().push_back(Value(l.get_hash(item.get("expression"))));
        for (const ParseNode& item : items)
            asc_desc.items().push_back(Value(l.log_token(item.get("ordering"), "KeywordLiteral", true)));
        for (const ParseNode& item : items)
            nulls.items().push_back(Value(l.log_token(item.get("nullOrdering"), "KeywordLiteral", true)));
        record.as_dict().set(Value("order_by"), order_by);
        record.as_dict().set(Value("order_by_asc_desc"), asc_desc);
        record.as_dict().set(Value("order_by_nulls"), nulls);
    }
    l.global_state().set_value(AntlrSetValue::QUERY_PROPERTIES_QNW, std::move(record));
}

void enter_with_feature_definition(CustomOlvexListener& l, const ParseNode& ctx) {
    l.global_state().set_value(AntlrSetValue::NAMED_QUERY_DETAILS, Value("_"));
    enter_with_clause(l, ctx);
}

void exit_with_feature_definition(CustomOlvexListener& l, const ParseNode& ctx) {
    l.global_state().drop_value(AntlrSetValue::NAMED_QUERY_DETAILS);
    leave_clause(l, ctx);
}

// A named query gives its name as the namespace of what is defined inside,
// and its column aliases as the features a table inside it binds.
void enter_named_query(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<std::string> name = l.get_text(ctx.get("name"));
    Value name_value = text_value(name);
    l.global_state().set_value(AntlrSetValue::NAMED_QUERY_DETAILS, name_value);
    enter_with_clause(l, ctx);
    Value features = Value::list();
    if (ParseNode aliases = ctx.get("columnAliases"))
        for (const ParseNode& alias : aliases.get_list("features"))
            features.items().push_back(Value(l.get_feature_full_name(alias, name)));
    l.global_state().set_value(AntlrSetValue::NAMED_QUERY_DETAILS_PLUS,
                               make_dict({{"name", name_value}, {"features", features}}));
}

void exit_named_query(CustomOlvexListener& l, const ParseNode& ctx) {
    l.global_state().drop_value(AntlrSetValue::NAMED_QUERY_DETAILS);
    l.global_state().drop_value(AntlrSetValue::NAMED_QUERY_DETAILS_PLUS);
    leave_clause(l, ctx);
}

void exit_const_definition(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string name = l.text_of(ctx.get("name"));
    Value value_key(l.key(ctx.get("value")));
    Value name_key(l.log_text(name, "CustomStringLiteral"));
    l.register_feature(ctx, {.function = "CONST_DEFINITION",
                             .params = Value::list({name_key, value_key}),
                             .stylistic_form = StylisticFormEnum::SPECIAL});
}

}  // namespace

void add_query_handlers(ListenerHandlerTable& table) {
    table.add_enter("QuerySpecification", &enter_query_specification);
    table.add_exit("QuerySpecification", &exit_query_specification);
    table.add_enter("QueryFeatureDefinitionSpecification", &enter_query_specification);
    table.add_exit("QueryFeatureDefinitionSpecification", &leave_clause);
    table.add_enter("ForClause", &enter_for_clause_marked);
    table.add_exit("ForClause", &exit_for_clause);
    table.add_exit("QueryNoWith", &exit_query_no_with);
    table.add_enter("WithFeatureDefinition", &enter_with_feature_definition);
    table.add_exit("WithFeatureDefinition", &exit_with_feature_definition);
    table.add_enter("NamedQuery", &enter_named_query);
    table.add_exit("NamedQuery", &exit_named_query);
    for (const char* rule : {"SelectQuery", "SelectQueryFeatureDefinition"}) {
        table.add_enter(rule, &mark_transform_query);
        table.add_exit(rule, &unmark_transform_query);
    }
    table.add_enter("ConstBlock", &enter_const_clause);
    table.add_exit("ConstBlock", &leave_clause);
    table.add_exit("ConstDefinition", &exit_const_definition);
}

}  // namespace velmora
