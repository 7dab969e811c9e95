// The native parser's outcome as plain records: parse-error and hidden-token
// maps for the request's outputs, the location list of an error, and the
// query's comments as comment tokens (directives left out).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "parser/tree/native_adapter.hpp"
#include "shared/value.hpp"

namespace velmora {

inline constexpr std::array<std::string_view, 3> kDirectiveKeywords{"NON-STRICT", "SQL", "OLVEX"};

// "code", "message", "line", "column", "start_index", "stop_index",
// "offending_symbol", "expected_tokens", "rule_stack".
Value parse_error_dict(const ParseProblem& error);
// "type", "text", "line", "column", "start_index", "stop_index", "channel".
Value hidden_token_dict(const HiddenTokenInfo& token);
// One Location when the error has a line (> 0), else none.
Value parse_error_locations(const ParseProblem& error);

// Whether a comment (its markers included) is a directive: its inner text,
// upper-cased, is one of the directive keywords as a whole word, alone or
// followed by more words ("SQL", "SQL QUERY", "NON-STRICT MODE"). A comment
// whose text merely begins with the letters ("SQLITE NOTES", "SQL_SOURCE") is
// a comment.
bool is_directive_comment(std::string_view comment_text);

// "--" comments as "line" tokens (trailing line feeds removed) and "/* */"
// comments as "block" tokens, with the hidden token's line and column, in
// text order; white space and directives are left out.
Value extract_comment_tokens(const std::vector<HiddenTokenInfo>& hidden_tokens);
Value comment_token_dict(std::string_view type, std::string text, int64_t line, int64_t column);

}  // namespace velmora
