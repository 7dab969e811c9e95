#include "parser/listener/statement_seam.hpp"

#include "parser/listener/handler_families.hpp"

namespace velmora {

void enter_select_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::SELECT); }
void enter_for_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::FOR); }
void enter_const_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::CONST); }
void enter_with_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::WITH); }
void leave_clause(CustomOlvexListener& l, const ParseNode&) { l.leave_query_clause(); }

namespace {

bool is_transform_query(const CustomOlvexListener& l, const ParseNode& query) {
    std::optional<std::string> parent = l.get_class_name(query.parent());
    return parent == "TransformCUAFunction" || parent == "ChainedTransformCUAFunction";
}

}  // namespace

void mark_transform_query(CustomOlvexListener& l, const ParseNode& query) {
    if (is_transform_query(l, query)) l.global_state().set_value(AntlrSetValue::INSIDE_SQL_QUERY, Value("transform_cua"));
}

void unmark_transform_query(CustomOlvexListener& l, const ParseNode& query) {
    if (is_transform_query(l, query)) l.global_state().drop_value(AntlrSetValue::INSIDE_SQL_QUERY);
}

void start_statement_numbers(CustomOlvexListener& l, const ParseNode&) { l.query_num = 0; }

void add_statement_seam_handlers(ListenerHandlerTable& table) {
    for (const char* rule : {"QuerySpecification", "QueryFeatureDefinitionSpecification"}) {
        table.add_enter(rule, &enter_select_clause);
        table.add_exit(rule, &leave_clause);
    }
    table.add_enter("ForClause", &enter_for_clause);
    table.add_exit("ForClause", &leave_clause);
    table.add_enter("ConstBlock", &enter_const_clause);
    table.add_exit("ConstBlock", &leave_clause);
    for (const char* rule : {"WithFeatureDefinition", "NamedQuery"}) {
        table.add_enter(rule, &enter_with_clause);
        table.add_exit(rule, &leave_clause);
    }
    for (const char* rule : {"SelectQuery", "SelectQueryFeatureDefinition"}) {
        table.add_enter(rule, &mark_transform_query);
        table.add_exit(rule, &unmark_transform_query);
    }
    table.add_enter("MultiStatement", &start_statement_numbers);
}

}  // namespace velmora
