// Text helpers over SQL and Olvex text: quotes, comments, parentheses and
// escapes that several layers use (the query cleanup before parsing, query
// routing, the template globals).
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

// The text with every single quote doubled, as a quoted literal holds it.
std::string double_single_quotes(std::string_view text);

// The text without one enclosing pair of quotes (single, double or back
// quotes). After double or back quotes every remaining single quote is doubled.
std::string remove_quotes(std::string_view input_string);
// Whether the text is enclosed in such a pair: the texts remove_quotes changes.
bool has_enclosing_quotes(std::string_view text);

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
// The byte positions of `s` that remove_unnecessary_parentheses keeps, in
// order: callers that track positions in the text (the query cleanup)
// carry them across the removal.
std::vector<size_t> kept_after_parenthesis_cleanup(std::string_view s);

// Whether the word just before position `paren_index` (blanks skipped) is
// one of `keywords` (upper-case words).
bool preceded_by_keyword(std::string_view s, int64_t paren_index, const std::vector<std::string>& keywords);

// A feature name enclosed in double quotes.
std::string feature_name_enclose(std::string_view name);

// For each "(" at the byte positions `opens` (ascending), the byte position
// just after the ")" that closes it, or npos when the text ends first; the
// same answer as closing_paren_end for each, in one scan of the text.
std::vector<size_t> closing_positions(std::string_view s, const std::vector<size_t>& opens);

// Scans from index `from` with depth 1; returns the index after the closing
// parenthesis, or npos. Parentheses are ASCII, so bytes and code points
// agree on where they are.
template <class Text>
size_t closing_paren_end(const Text& s, size_t from) {
    int depth = 1;
    size_t i = from;
    for (; i < s.size() && depth > 0; ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            --depth;
    }
    return depth == 0 ? i : std::string::npos;
}

}  // namespace velmora
