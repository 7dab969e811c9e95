// The SHOW action: for each SHOW statement of the request, in statement
// order, the listing its entity words name (features, functions, function
// signatures, function tests, or the JDBC metadata of the catalogue "vl"),
// delivered as output data: the rows ("entities"), the query over literal
// rows that returns them in the request's language ("query_sql"), their
// columns ("query_outputs") and the DuckDB query that produced them.
//
// Features and the library listings are Olvex queries translated by nested
// requests: features run on the request's DuckDB connection, which holds
// the caller's project's registry rows; the library listings on a fresh
// local connection over rows built in memory. The JDBC listings take their
// rows from the host's JDBC module. SHOW DOC and SHOW DOCS list the
// documentation corpus, each page's content in the form of the statement's
// "LANGUAGE" option ("MD" by default).
#pragma once

#include <string>
#include <vector>

#include "parser/model/antlr_actions.hpp"
#include "shared/enums.hpp"

namespace velmora {

inline constexpr const char* kJdbcModule = "velmora._engine.components.jdbc.convert";
inline constexpr const char* kInternalQueryOutput = "show_entities internal postgres query: ";

// Writes the outputs of every SHOW statement of `actions`; stores in each
// record of features, functions, signatures and tests its combined filter
// under "where". A statement's checks run before any of its outputs is
// written; the outputs of earlier SHOW statements stay written.
void show_entities(const AntlrActions& actions, bool is_explain_only, LanguageEnum language);

}  // namespace velmora
