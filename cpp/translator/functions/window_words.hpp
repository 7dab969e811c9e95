// The words of a window call's OVER clause that reach the SQL as syntax: the
// direction and null ordering of each ORDER BY key, the frame unit and the
// frame bounds.
//
// The parser only ever records these words, but a window entry can also be
// called by name with literals of the caller's choice, so the text of such a
// literal must never be written into the SQL: type inference refuses a call
// whose word is not one of these (in any letter case), and the templates
// write the table's own text for it, looked up by the word's lower-case form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::catalogue {

struct WindowWord {
    std::string_view name;     // lower case, as looked up: "unbounded preceding"
    std::string_view written;  // what the templates write: "UNBOUNDED PRECEDING"
};

enum class WindowWordKind { Direction, NullOrder, FrameUnit, FrameBound };

const std::vector<WindowWord>& window_words(WindowWordKind kind);

// The written text of `word` (any letter case), or none when it is not one.
std::optional<std::string_view> written_window_word(WindowWordKind kind, std::string_view word);

// A template expression that gives the written text of the literal `value`
// (a template expression itself): {'rows': 'ROWS', ...}[value.get_value()|lower]
std::string window_word_lookup(WindowWordKind kind, std::string_view value);

// The bounds that take an offset expression (n PRECEDING, n FOLLOWING).
bool is_offset_bound(std::string_view written);

}  // namespace velmora::catalogue
