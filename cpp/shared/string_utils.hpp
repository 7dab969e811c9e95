// Name, wild-card, replacement, quoting and duration helpers on texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// An ASCII letter or digit, then ASCII letters, digits and _ . / : @ #.
inline constexpr std::string_view kValidNamePattern = "^[a-zA-Z0-9][a-zA-Z0-9_\\./:@#]*$";

bool is_valid_name(std::string_view value);

// Whether `c` may stand in a name after its first character: an ASCII
// letter or digit, or one of _ . / : @ #.
bool is_name_character(char c);

// The message of "INVALID-FEATURE-NAME": a name written where a feature's
// name goes holds a character that `is_name_character` refuses.
std::string invalid_feature_name_message(std::string_view name);

// The text with its control characters (C0, DEL, C1 and the Unicode line and
// paragraph separators) written as escapes: \n, \r, \t, else \xNN or
// \uNNNN; so that no text quoted in a log line or message can start a line
// of its own. Invalid UTF-8 bytes pass unchanged.
std::string escape_control_characters(std::string_view text);

// `pattern` is a regular expression in which each "%" stands for any run of
// characters within a line; it must match the whole `content`. A pattern that
// does not compile throws ValueError.
bool is_like(std::string_view pattern, std::string_view content);

// Every occurrence of `old` replaced, left to right, as the host's
// str.replace does (an empty `old` puts `with` between all characters).
std::string replace_all(std::string_view text, std::string_view old, std::string_view with);
std::string replace_at_start(std::string_view original_str, std::string_view string_to_replace,
                             std::string_view replacement);
// Each text in turn replaced everywhere in the result of the previous step; an
// empty text puts `replace_by` between all characters and at both ends.
std::string replace_multiple(std::string_view original_str, const std::vector<std::string>& strings_to_replace,
                             std::string_view replace_by);
std::string replace_multiple_at_start(std::string_view original_str,
                                      const std::vector<std::string>& strings_to_replace,
                                      std::string_view replace_by);

// Splits at the last "." into (namespace, name); no dot gives no namespace.
std::pair<std::optional<std::string>, std::string> get_namespace(std::string_view feature_name);

// Applies `transform` to each character (code point) outside single-quoted
// and backticked spans; quotes of the other kind inside a span are plain.
std::string transform_outside_quotes(std::string_view text,
                                     const std::function<std::string(std::string_view)>& transform);
// The same with an engine or host callable; a result that is not a text is a
// TypeError.
std::string transform_outside_quotes(std::string_view text, const Value& transform_function);

// Seconds in "<digits>[.<digits>]<unit>" with unit ms, s, m, h or d; anything
// else gives nothing.
std::optional<double> parse_duration(std::string_view s);

}  // namespace velmora
