/*
 * Turns the ANTLR runtime's callbacks into ParseError records: syntax errors go to `errors`, the
 * three prediction reports to `warnings`. A syntax error takes its position and text from the
 * offending token and its expected tokens and rule stack from the parser. The prediction reports
 * share one path, which names the rule from the parser's ATN state and renders the token range
 * into the message. In a syntax error the start and stop indexes are character offsets, in a
 * warning they are token indexes.
 */
#include "native_syntax/ast_builder/error_listener.hpp"

#include <string>

namespace velmora::native_syntax {

namespace {

constexpr const char* kUnknown = "<unknown>";

// The runtime's invalid index, the largest size_t, becomes -1 here.
int32_t narrow(size_t value) { return static_cast<int32_t>(value); }

// Display names of the expected tokens, in ascending token type.
std::string expected_tokens_text(antlr4::Parser& parser) {
    const antlr4::misc::IntervalSet expected = parser.getExpectedTokens();
    const antlr4::dfa::Vocabulary& vocabulary = parser.getVocabulary();
    std::string text;
    for (const antlr4::misc::Interval& interval : expected.getIntervals()) {
        // Both ends belong to the interval, so 5..7 gives three names. The counter is signed
        // because an interval holds the end-of-input type as -1.
        for (ssize_t type = interval.a; type <= interval.b; ++type) {
            if (!text.empty()) text += ", ";
            text += vocabulary.getDisplayName(static_cast<size_t>(type));
        }
    }
    return text;
}

// The active rules, start rule first.
std::string rule_stack_text(antlr4::Parser& parser) {
    const std::vector<std::string> stack = parser.getRuleInvocationStack();
    std::string text;
    // The runtime lists the innermost rule first, so the walk runs backwards: [c, b, a] becomes "a
    // > b > c".
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!text.empty()) text += " > ";
        text += *it;
    }
    return text;
}

// Line, column, offending symbol and expected tokens keep their defaults, and `rule_stack` holds
// the one rule name, not a path.
ParseError diagnostic(const char* code, size_t start_index, size_t stop_index, const std::string& rule_name,
                      std::string message) {
    ParseError record;
    record.code = code;
    record.message = std::move(message);
    record.start_index = narrow(start_index);
    record.stop_index = narrow(stop_index);
    record.rule_stack = rule_name;
    return record;
}

}  // namespace

std::string diagnostic_input_text(antlr4::Parser* parser, size_t start_index, size_t stop_index) {
    antlr4::TokenStream* tokens = parser != nullptr ? parser->getTokenStream() : nullptr;
    if (tokens == nullptr) return kUnknown;
    const size_t available = tokens->size();
    // Tested before the order of the bounds. With 5 tokens, the range 5 to 9 gives "<end of
    // input>", while 3 to 9 is cut to tokens 3 and 4.
    if (start_index >= available) return "<end of input>";
    if (start_index > stop_index) return kUnknown;
    std::string text;
    for (size_t i = start_index; i <= stop_index && i < available; ++i) {
        if (!text.empty()) text += " ";
        text += tokens->get(i)->getText();
    }
    return text.empty() ? kUnknown : text;
}

std::string diagnostic_rule_name(antlr4::Parser* parser) {
    if (parser == nullptr) return kUnknown;
    const auto& states = parser->getATN().states;
    const size_t state = parser->getState();
    // A parser that has entered no state yet holds an invalid number, the largest size_t, which
    // the range test stops before the list is indexed.
    if (state >= states.size() || states[state] == nullptr) return kUnknown;
    const size_t rule = states[state]->ruleIndex;
    const std::vector<std::string>& names = parser->getRuleNames();
    if (rule >= names.size()) return "<rule:" + std::to_string(rule) + ">";
    return names[rule];
}

void CustomOlvexErrorListener::syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending_symbol,
                                           size_t line, size_t char_position_in_line, const std::string& message,
                                           std::exception_ptr) {
    ParseError record;
    record.code = "SYNTAX_ERROR";
    record.message = message;
    record.line = narrow(line);
    record.column = narrow(char_position_in_line);
    // A lexer reports here too, with a null symbol: its record keeps the default text and indexes,
    // and as the cast below yields null, it gets no expected tokens or rule stack.
    if (offending_symbol != nullptr) {
        record.offending_symbol = offending_symbol->getText();
        record.start_index = narrow(offending_symbol->getStartIndex());
        record.stop_index = narrow(offending_symbol->getStopIndex());
    }
    // Neither rendering may keep the error from being recorded.
    if (auto* parser = dynamic_cast<antlr4::Parser*>(recognizer)) {
        // Computing the expected tokens can throw, for instance on an invalid state number. Each
        // rendering has its own try block, so a failure in one leaves the other's text in the
        // record.
        try {
            record.expected_tokens = expected_tokens_text(*parser);
        } catch (...) {
            record.expected_tokens.clear();
        }
        try {
            record.rule_stack = rule_stack_text(*parser);
        } catch (...) {
            record.rule_stack.clear();
        }
    }
    errors.push_back(std::move(record));
}

void CustomOlvexErrorListener::reportAmbiguity(antlr4::Parser* recognizer, const antlr4::dfa::DFA&,
                                               size_t start_index, size_t stop_index, bool,
                                               const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) {
    const std::string rule = diagnostic_rule_name(recognizer);
    warnings.push_back(diagnostic("AMBIGUITY", start_index, stop_index, rule,
                                  "Grammar ambiguity detected for rule '" + rule + "' with input '" +
                                      diagnostic_input_text(recognizer, start_index, stop_index) + "'"));
}

// The runtime raises this when the cheaper prediction meets a conflict and starts again with the
// full context, so one decision may add this record and then an ambiguity or context sensitivity
// record.
void CustomOlvexErrorListener::reportAttemptingFullContext(antlr4::Parser* recognizer, const antlr4::dfa::DFA&,
                                                           size_t start_index, size_t stop_index,
                                                           const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) {
    const std::string rule = diagnostic_rule_name(recognizer);
    warnings.push_back(diagnostic("FULL_CONTEXT", start_index, stop_index, rule,
                                  "Full context attempt for rule '" + rule + "' with input '" +
                                      diagnostic_input_text(recognizer, start_index, stop_index) + "'"));
}

void CustomOlvexErrorListener::reportContextSensitivity(antlr4::Parser* recognizer, const antlr4::dfa::DFA&,
                                                        size_t start_index, size_t stop_index, size_t prediction,
                                                        antlr4::atn::ATNConfigSet*) {
    const std::string rule = diagnostic_rule_name(recognizer);
    // The prediction has no field of its own, so the message alone carries it, as the number of
    // the chosen alternative, counted from 1.
    warnings.push_back(diagnostic("CONTEXT_SENSITIVITY", start_index, stop_index, rule,
                                  "Context sensitivity detected in rule '" + rule + "' with input '" +
                                      diagnostic_input_text(recognizer, start_index, stop_index) +
                                      "', prediction: " + std::to_string(prediction)));
}

}  // namespace velmora::native_syntax
