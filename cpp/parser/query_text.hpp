// Text-level operations on query text that run before or beside parsing:
// the cleanup that produces the text the parser reads, and the small
// quote, comment and parenthesis helpers other parts of the engine rely on.
//
// Texts are UTF-8; every position and index in this interface counts code
// points, as the host's strings do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// A pattern that matches the text literally: every ASCII character other
// than a letter, digit or underscore is escaped.
std::string regex_escape(std::string_view text);

// The text without one enclosing pair of quotes (single, double or back
// quotes). After double or back quotes every remaining single quote is doubled.
std::string remove_quotes(std::string_view input_string);

// The text without line comments, block comments and blank lines, trimmed.
std::string strip_sql_comments(std::string_view sql_query);

// The position just after the parenthesis that closes the one at `open_pos`,
// or -1 when the text ends first. Quotes are not recognised.
int64_t find_matching_paren(std::string_view s, int64_t open_pos);

// Escapes &, <, > and the double quote for an XML text.
std::string xml_encode(std::string_view input_string);
// Same over none (none), a text, or a list of texts (a new list).
Value xml_encode(const Value& input);

// Drops pairs of parentheses that enclose the whole text.
std::string remove_enclosing_parentheses(std::string_view s);

// Drops empty pairs that are not call or subscript suffixes, and pairs that
// directly double another pair (unless the outer pair belongs to a call or
// to OVER).
std::string remove_unnecessary_parentheses(std::string_view s);

// Whether the word just before position `paren_index` (blanks skipped) is
// one of `keywords` (upper-case words).
bool preceded_by_keyword(std::string_view s, int64_t paren_index, const std::vector<std::string>& keywords);

// The placeholder that stands for piece `index` while a query is cleaned.
std::string preserved_placeholder(size_t index);

// Replaces every call of `func_name` (case-insensitive) with a placeholder,
// appending the calls' texts to `preserved`.
std::string preserve_function_content(std::string_view query, std::string_view func_name,
                                       std::vector<std::string>& preserved);

// Appends a matched text to `preserved` and returns its placeholder.
std::string preserve_content(std::string_view matched, std::vector<std::string>& preserved);

// A feature name enclosed in double quotes.
std::string feature_name_enclose(std::string_view name);

// The text the parser reads: upper-cased outside quoted texts and raw-data
// calls, NAMESPACE/NAME feature names double-quoted, doubled parentheses
// reduced, trimmed.
std::string clean_query(std::string_view query);

}  // namespace velmora
