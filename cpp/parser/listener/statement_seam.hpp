// What the expression handlers need of the statement handlers, and the
// statement handlers call when they take a rule over: the query-clause steps
// of queries and their parts, statement numbering, and the mark that keeps
// a TRANSFORM call's query out of the listener state.
//
// handlers/statement_seam.cpp registers these steps as the handlers of their
// rules until the statement family provides full handlers; a full handler
// calls the step itself (an entry step first, a leave step last) and the
// seam's registration of that rule is removed.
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

// A query whose parent is a TRANSFORM call stores nothing while it is walked.
void mark_transform_query(CustomOlvexListener& l, const ParseNode& query);
void unmark_transform_query(CustomOlvexListener& l, const ParseNode& query);

void start_statement_numbers(CustomOlvexListener& l, const ParseNode& ctx);

}  // namespace velmora
