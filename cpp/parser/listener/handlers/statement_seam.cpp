/*
 * Keeps the listener's walk state in step with the tree: clauses, nested regions whose records are
 * not kept, and the statement list are set on entering a node and undone on leaving it.
 */
#include "parser/listener/statement_seam.hpp"

namespace velmora {

void enter_select_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::SELECT); }
void enter_for_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::FOR); }
void enter_const_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::CONST); }
void enter_with_clause(CustomOlvexListener& l, const ParseNode&) { l.push_query_clause(QueryClauseEnum::WITH); }
void leave_clause(CustomOlvexListener& l, const ParseNode&) { l.leave_query_clause(); }

void enter_unkept_region(CustomOlvexListener& l, const char* why) {
    // Tests the depth before raising it, so nested regions keep the outermost reason: a transform
    // query inside a select-some item takes the depth from 1 to 2 and "select_some" stays.
    if (l.unkept_depth++ == 0) l.global_state().set_value(AntlrSetValue::INSIDE_SQL_QUERY, Value(why));
}

void leave_unkept_region(CustomOlvexListener& l) {
    // From depth 2, the first leave keeps the value and the second drops it; at 0 nothing changes.
    if (l.unkept_depth > 0 && --l.unkept_depth == 0) l.global_state().drop_value(AntlrSetValue::INSIDE_SQL_QUERY);
}

namespace {

bool is_transform_query(const CustomOlvexListener& l, const ParseNode& query) {
    std::optional<std::string> parent = l.get_class_name(query.parent());
    return parent == "TransformCUAFunction" || parent == "ChainedTransformCUAFunction";
}

}  // namespace

void mark_transform_query(CustomOlvexListener& l, const ParseNode& query) {
    if (is_transform_query(l, query)) enter_unkept_region(l, "transform_cua");
}

// Repeats the parent test of the entry, so only a query that raised the depth lowers it.
void unmark_transform_query(CustomOlvexListener& l, const ParseNode& query) {
    if (is_transform_query(l, query)) leave_unkept_region(l);
}

void start_statement_numbers(CustomOlvexListener& l, const ParseNode& ctx) {
    l.query_num = 0;
    l.statement_list = ctx;
}

// With an empty node here, store_emptied_later answers false.
void end_statement_list(CustomOlvexListener& l, const ParseNode&) { l.statement_list = ParseNode(); }

}  // namespace velmora
