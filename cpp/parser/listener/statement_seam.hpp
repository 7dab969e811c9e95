// The query-clause and statement-number steps that the statement handlers
// share with the expression handlers, and the regions whose records the
// listener state does not keep (a TRANSFORM call's query, a select-some
// item's filters).
#pragma once

#include "parser/listener/custom_listener.hpp"

namespace velmora {

// The clause each construct opens: SELECT for a query specification (also
// of a named query's body), FOR, CONST, WITH (feature definitions and named
// queries).
void enter_select_clause(CustomOlvexListener& l, const ParseNode& ctx);
void enter_for_clause(CustomOlvexListener& l, const ParseNode& ctx);
void enter_const_clause(CustomOlvexListener& l, const ParseNode& ctx);
void enter_with_clause(CustomOlvexListener& l, const ParseNode& ctx);
// The last step of each of those constructs' exits.
void leave_clause(CustomOlvexListener& l, const ParseNode& ctx);

// Nothing is stored from the entry of the outermost unkept region to its
// exit; `why` is the mark's text ("transform_cua", "select_some"). Regions
// nest: an inner one's exit leaves the outer one's mark in place.
void enter_unkept_region(CustomOlvexListener& l, const char* why);
void leave_unkept_region(CustomOlvexListener& l);

// A query whose parent is a TRANSFORM call stores nothing while it is walked.
void mark_transform_query(CustomOlvexListener& l, const ParseNode& query);
void unmark_transform_query(CustomOlvexListener& l, const ParseNode& query);

// Entering the statement list restarts the statement numbers and notes the
// list as the one being walked; leaving it forgets the list.
void start_statement_numbers(CustomOlvexListener& l, const ParseNode& ctx);
void end_statement_list(CustomOlvexListener& l, const ParseNode& ctx);

}  // namespace velmora
