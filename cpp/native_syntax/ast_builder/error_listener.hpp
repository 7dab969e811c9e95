// Keeps the parser's syntax errors and prediction diagnostics as records
// instead of printing them.
#pragma once

#include <vector>

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

class CustomOlvexErrorListener : public antlr4::ANTLRErrorListener {
public:
    std::vector<ParseError> errors;    // "SYNTAX_ERROR", in report order
    std::vector<ParseError> warnings;  // "AMBIGUITY", "FULL_CONTEXT", "CONTEXT_SENSITIVITY"

    void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending_symbol, size_t line,
                     size_t char_position_in_line, const std::string& message, std::exception_ptr e) override;

    void reportAmbiguity(antlr4::Parser* recognizer, const antlr4::dfa::DFA& dfa, size_t start_index,
                         size_t stop_index, bool exact, const antlrcpp::BitSet& ambiguous_alternatives,
                         antlr4::atn::ATNConfigSet* configs) override;

    void reportAttemptingFullContext(antlr4::Parser* recognizer, const antlr4::dfa::DFA& dfa, size_t start_index,
                                     size_t stop_index, const antlrcpp::BitSet& conflicting_alternatives,
                                     antlr4::atn::ATNConfigSet* configs) override;

    void reportContextSensitivity(antlr4::Parser* recognizer, const antlr4::dfa::DFA& dfa, size_t start_index,
                                  size_t stop_index, size_t prediction, antlr4::atn::ATNConfigSet* configs) override;
};

// The text of a diagnostic's token range: the tokens from `start_index`
// through `stop_index`, of every channel, separated by one blank; "<unknown>"
// or "<end of input>" where the range has no such tokens.
std::string diagnostic_input_text(antlr4::Parser* parser, size_t start_index, size_t stop_index);

// The rule whose decision the parser is predicting; "<unknown>" without a
// parser or a state, "<rule:N>" for an index outside the rule names.
std::string diagnostic_rule_name(antlr4::Parser* parser);

}  // namespace velmora::native_syntax
