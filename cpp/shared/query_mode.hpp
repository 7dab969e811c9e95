// Routing of a request text, from the text alone: Olvex (the default), plain
// SQL, or a catalogue listing (JDBC). Directives in comments decide first;
// then SHOW commands, SELECT * on the catalogue root, JDBC system tables,
// reads from the root "vl" and information-schema references.
#pragma once

#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

QueryModeEnum infer_query_mode(std::string_view query);

// A line comment at the very start, or a block comment anywhere, that names
// `keyword` (case-insensitive).
bool check_keyword_in_comments(std::string_view query, std::string_view keyword);

// "command" ("SHOW <WORD>" or "UNKNOWN"), and "raw_query", "table", "catalog",
// "schema" and "like_pattern" where they apply.
Value parse_metadata_command(std::string_view query);

// The text without backticks and white space.
std::string remove_all_whitespace(std::string_view input_string);
bool includes_jdbc_references(std::string_view query);
bool includes_information_schema_references(std::string_view query);
// Reads from, or joins, a name under the catalogue root "vl".
bool uses_vl_catalog(std::string_view query);

}  // namespace velmora
