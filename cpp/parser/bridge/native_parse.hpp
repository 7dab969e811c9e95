// The native road of one parse: text -> clean -> native parse -> tree ->
// listener walk -> action records, all in C++. Outside debug mode, a long
// text's statements are walked as the parse hands them over, while the rest
// is parsed; what that walk gives counts only once the parse is clean.
//
// parse_actions is the entry: it returns the statements, or throws the
// UserException that stopped the parse (a syntax error, a node list without
// root, or a user error of the listener); the host sees that as Failure.
// Syntax-error positions are given in the text the caller passed; every other
// position (node records, comment tokens, the debug outputs) refers to the
// cleaned text that the parser read.
#pragma once

#include <string>
#include <string_view>

#include "parser/bridge/statement_listeners.hpp"
#include "parser/model/antlr_actions.hpp"
#include "parser/tree/native_adapter.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

struct ParsedQuery {
    Value actions;         // list of action dicts, in the listener's order
    std::string debug_log; // the debug listener's trace (debug mode)
    Value comment_tokens;  // list of comment-token dicts, possibly empty
};

// Cleans and parses `query` from "multiStatement" and walks it. With errors,
// "cpp_errors", "cpp_warnings" and "cpp_trace" go to the output data and the
// first error is thrown as "SYNTAX-ERROR/<code>"; in debug mode a good parse
// writes "cpp_nodes", "cpp_warnings", "cpp_trace" and "cpp_hidden_tokens".
ParsedQuery parse_query(std::string_view query, bool debug_mode = false);
// The same for a caller that holds the cleaned text already: `cleaned` must
// be clean_query(query).
ParsedQuery parse_query(std::string_view query, std::string cleaned, bool debug_mode);

AntlrActions parse_actions(std::string_view query, const ParserOpts& opts);
AntlrActions parse_actions(std::string_view query, std::string cleaned, const ParserOpts& opts);

// The user error of a native syntax error; `line`/`column` already refer to
// the text to report.
UserException syntax_error(const ParseProblem& error);

}  // namespace velmora
