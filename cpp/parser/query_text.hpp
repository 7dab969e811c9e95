// The cleanup that turns a query's text into the text the parser reads.
// The quote, comment and parenthesis helpers it builds on are in
// shared/sql_text.hpp.
//
// Texts are UTF-8; every position and index in this interface counts code
// points, as the host's strings do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/sql_text.hpp"

namespace velmora {

// One stretch of a query that the lexer reads as a single quoted text or
// comment. Offsets are bytes of the UTF-8 text, [begin, end).
struct TextStretch {
    enum Kind { STRING, BACKTICK_TEXT, QUOTED_NAME, COMMENT } kind;
    size_t begin;
    size_t end;
};

// The string literals, backquoted texts, double-quoted names and comments of
// `s`, left to right, as one scan meets them: a quote or comment marker inside
// any of them opens nothing. Quoted texts close as the lexer closes them (a
// doubled quote stands inside); a quote or "/*" that never closes is an
// ordinary character. A line comment ends before its line break.
std::vector<TextStretch> quoted_and_commented(std::string_view s);

// The placeholder that stands for piece `index` while a query is cleaned.
std::string preserved_placeholder(size_t index);

// Replaces every call of `func_name` (case-insensitive) that has its closing
// parenthesis with a placeholder, appending the calls' texts to `preserved`;
// a call inside another call goes with the outer one.
std::string preserve_function_content(std::string_view query, std::string_view func_name,
                                       std::vector<std::string>& preserved);

// Appends a matched text to `preserved` and returns its placeholder.
std::string preserve_content(std::string_view matched, std::vector<std::string>& preserved);

// The text the parser reads: upper-cased outside quoted texts and raw-data
// calls, NAMESPACE/NAME feature names double-quoted, doubled parentheses
// reduced outside quoted texts and raw-data calls, trimmed.
std::string clean_query(std::string_view query);

// The text that reads back as the name `name`: as it stands when the parser
// takes it, or each of its dot- and colon-separated parts, as an identifier
// (a reserved word is not one), else double-quoted whole.
std::string written_name(std::string_view name);

}  // namespace velmora
