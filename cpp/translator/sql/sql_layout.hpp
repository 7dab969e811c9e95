// The layout of generated SQL for reading: `beautify`, applied to every
// query the engine writes, and `indent`, with which templates nest one SQL
// text inside another.
//
// Both change white space only, and only where it cannot change what the SQL
// does: never inside a quoted text, a quoted name or a comment, never between
// two tokens that touch (except beside a bracket or a comma), never the line
// break that ends a line comment, and never the white space between two quoted
// texts (where a line break joins them into one in some languages).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/enums.hpp"

namespace velmora {

// The SQL laid out: clause keywords (SELECT, FROM, WHERE, GROUP BY, JOIN,
// ...) at the start of a line, a subquery's lines one level further in with
// its closing parenthesis on a line of its own, the items of a clause one per
// line, WHEN, ELSE and END of a CASE on lines of their own; inside the
// brackets of an expression, line breaks stay where they were. A level is
// four blanks; levels past 32 are not indented further. Blank lines, and the
// white space at both ends, are dropped; words keep their letter case.
//
// The quoted texts and comments are found under `language`'s rules; without a
// language, under the rules of every target language, and a text that those
// read differently comes back unchanged.
std::string beautify(std::string_view sql, std::optional<LanguageEnum> language = std::nullopt);

// Every line of the text indented by `depth` levels of four blanks, except
// the lines that start inside a quoted text or quoted name (their blanks
// belong to the literal). A depth of zero or less changes nothing.
std::string indent(std::string_view text, int64_t depth, std::optional<LanguageEnum> language = std::nullopt);

}  // namespace velmora
