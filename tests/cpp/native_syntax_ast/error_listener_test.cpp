// The error listener's records for what the runtime reports, including the
// reports that a parse of this grammar rarely produces.
#include <gtest/gtest.h>

#include "native_syntax/ast_builder/error_listener.hpp"
#include "olvex_test_support.hpp"

namespace {

using namespace velmora::native_syntax;
using olvex_test::Parse;

TEST(ErrorListener, DiagnosticInputTextCoversEveryChannel) {
    Parse parse("A + B", "expression");
    auto* tokens = dynamic_cast<antlr4::BufferedTokenStream*>(parse.parser().getTokenStream());
    ASSERT_NE(tokens, nullptr);
    // The indexes below count every token, blanks included: A is 0, + is 2, B is 4 and the end of
    // input is 5. Filling first makes sure that all six are loaded.
    tokens->fill();  // A, blank, +, blank, B, end of input
    antlr4::Parser* parser = &parse.parser();
    // Token texts are joined with one space. The blank tokens are texts too, so each gap becomes
    // three spaces: separator, blank, separator.
    EXPECT_EQ(diagnostic_input_text(parser, 0, 4), "A   +   B");
    EXPECT_EQ(diagnostic_input_text(parser, 2, 2), "+");
    // A stop index past the last token is cut back to it, whereas a start index past it, as in the
    // next check, gives a placeholder.
    EXPECT_EQ(diagnostic_input_text(parser, 4, 100), "B <EOF>");
    EXPECT_EQ(diagnostic_input_text(parser, 6, 7), "<end of input>");
    // A stop before the start has no text to show and gets the same placeholder as a missing
    // parser.
    EXPECT_EQ(diagnostic_input_text(parser, 3, 2), "<unknown>");
    EXPECT_EQ(diagnostic_input_text(nullptr, 0, 1), "<unknown>");
    EXPECT_EQ(diagnostic_rule_name(nullptr), "<unknown>");
}

TEST(ErrorListener, DiagnosticsAreWarningsWithTheirRule) {
    Parse parse("A", "expression");
    CustomOlvexErrorListener listener;
    // The reports need some DFA as an argument, and the first decision's will do, since no
    // expected message mentions it. It is a reference into the parser's simulator, so parse has to
    // outlive its use.
    const antlr4::dfa::DFA& dfa = parse.parser().getInterpreter<antlr4::atn::ParserATNSimulator>()->decisionToDFA[0];
    const antlrcpp::BitSet alternatives;
    // Taken from the helper rather than written out, so the expected messages do not depend on
    // which rule the parser names once the parse is over.
    const std::string rule = diagnostic_rule_name(&parse.parser());
    // Start and stop are both token 0, which gives the input 'A', and the 2 is the prediction that
    // the message ends with.
    listener.reportContextSensitivity(&parse.parser(), dfa, 0, 0, 2, nullptr);
    listener.reportAmbiguity(&parse.parser(), dfa, 0, 0, false, alternatives, nullptr);
    listener.reportAttemptingFullContext(&parse.parser(), dfa, 0, 0, alternatives, nullptr);
    ASSERT_EQ(listener.warnings.size(), 3u);
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(listener.warnings[0].code, "CONTEXT_SENSITIVITY");
    EXPECT_EQ(listener.warnings[0].message,
              "Context sensitivity detected in rule '" + rule + "' with input 'A', prediction: 2");
    EXPECT_EQ(listener.warnings[1].message, "Grammar ambiguity detected for rule '" + rule + "' with input 'A'");
    EXPECT_EQ(listener.warnings[2].message, "Full context attempt for rule '" + rule + "' with input 'A'");
    for (const ParseError& warning : listener.warnings) {
        EXPECT_EQ(warning.rule_stack, rule);
        // ANTLR numbers lines from 1, so the 0 shows that a diagnostic does not carry the line of
        // its token.
        EXPECT_EQ(warning.line, 0);
        EXPECT_EQ(warning.column, 0);
        EXPECT_EQ(warning.start_index, 0);
        EXPECT_TRUE(warning.offending_symbol.empty());
        EXPECT_TRUE(warning.expected_tokens.empty());
    }
}

TEST(ErrorListener, SyntaxErrorWithoutTokenOrParser) {
    antlr4::ANTLRInputStream input("A");
    OlvexLexer lexer(&input);
    CustomOlvexErrorListener listener;
    listener.syntaxError(&lexer, nullptr, 3, 4, "token recognition error", nullptr);
    ASSERT_EQ(listener.errors.size(), 1u);
    const ParseError& error = listener.errors[0];
    EXPECT_EQ(error.code, "SYNTAX_ERROR");
    EXPECT_EQ(error.message, "token recognition error");
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.column, 4);
    // With no token there is no position in the text. The marker is -1 because 0 is a valid index.
    EXPECT_EQ(error.start_index, -1);
    EXPECT_EQ(error.stop_index, -1);
    EXPECT_TRUE(error.offending_symbol.empty());
    EXPECT_TRUE(error.expected_tokens.empty());
    EXPECT_TRUE(error.rule_stack.empty());
}

}  // namespace
