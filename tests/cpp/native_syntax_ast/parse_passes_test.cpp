// The parse driver's passes against the runtime's own full-context parse:
// whichever way a text is parsed (fast first pass, statement by statement,
// parentheses predicted from the map, conflicts resolved without the
// full-context simulation), its records and errors are those of that parse.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OlvexLexer.h"
#include "native_syntax/ast_builder/ast_builder.hpp"
#include "native_syntax/ast_builder/error_listener.hpp"
#include "native_syntax/ast_builder/guarded_parser.hpp"
#include "native_syntax/ast_builder/node_flattening.hpp"
#include "olvex_test_support.hpp"

namespace {

using namespace velmora::native_syntax;

struct Outcome {
    std::vector<ASTNode> nodes;
    std::vector<ParseError> errors;
    std::vector<ParseError> warnings;
};

// The runtime's parse: one pass, full-context prediction over the generated
// parser's own caches, error recovery on.
Outcome reference_parse(const std::string& text, const std::string& rule) {
    antlr4::ANTLRInputStream chars(text);
    OlvexLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    GuardedParser parser(&tokens);
    CustomOlvexErrorListener listener;
    parser.removeErrorListeners();
    parser.addErrorListener(&listener);
    antlr4::ParserRuleContext* root = nullptr;
    if (rule == "multiStatement") root = parser.multiStatement();
    if (rule == "singleStatement") root = parser.singleStatement();
    if (rule == "expression") root = parser.expression();
    tokens.fill();
    Outcome outcome;
    const NodeTable nodes(flatten_parse(root, tokens, text));
    for (ASTNode node : nodes) outcome.nodes.push_back(std::move(node));
    outcome.errors = listener.errors;
    outcome.warnings = listener.warnings;
    return outcome;
}

Outcome driver_parse(const std::string& text, const std::string& rule) {
    const ParseResult result = ASTBuilder().parse(text, rule);
    Outcome outcome;
    for (ASTNode node : result.nodes) outcome.nodes.push_back(std::move(node));
    outcome.errors = result.errors.items();
    outcome.warnings = result.warnings.items();
    return outcome;
}

std::string describe(const ParseError& error) {
    return error.code + " " + std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.message +
           " [" + error.rule_stack + "] {" + error.expected_tokens + "} " + std::to_string(error.start_index) + "-" +
           std::to_string(error.stop_index);
}

void expect_same(const Outcome& expected, const Outcome& actual, const std::string& what) {
    ASSERT_EQ(expected.nodes.size(), actual.nodes.size()) << what;
    for (size_t i = 0; i < expected.nodes.size(); ++i) {
        const ASTNode& a = expected.nodes[i];
        const ASTNode& b = actual.nodes[i];
        ASSERT_TRUE(a.hash == b.hash && a.class_name == b.class_name && a.value == b.value && a.path == b.path &&
                    a.parent == b.parent && a.children_order == b.children_order &&
                    a.method_values == b.method_values && a.attribute_values == b.attribute_values &&
                    a.method_is_vector == b.method_is_vector && a.attribute_is_terminal == b.attribute_is_terminal &&
                    a.start_line == b.start_line && a.start_column == b.start_column && a.stop_line == b.stop_line &&
                    a.stop_column == b.stop_column && a.rule_index == b.rule_index &&
                    a.child_count == b.child_count && a.input_stream == b.input_stream)
            << what << ": node " << i << " (" << a.class_name << " / " << b.class_name << ")";
    }
    std::vector<std::string> expected_errors, actual_errors;
    for (const ParseError& error : expected.errors) expected_errors.push_back(describe(error));
    for (const ParseError& error : actual.errors) actual_errors.push_back(describe(error));
    EXPECT_EQ(expected_errors, actual_errors) << what;
    // Diagnostics come from full-context prediction, which only a text with
    // a syntax error gets; then they are the runtime's.
    std::vector<std::string> expected_warnings, actual_warnings;
    for (const ParseError& warning : expected.warnings) expected_warnings.push_back(describe(warning));
    for (const ParseError& warning : actual.warnings) actual_warnings.push_back(describe(warning));
    if (expected.errors.empty()) {
        EXPECT_TRUE(actual_warnings.empty()) << what;
    } else {
        EXPECT_EQ(expected_warnings, actual_warnings) << what;
    }
}

// Texts for the shortcuts of the driver: parentheses of every reading,
// queries in parentheses, statements in a row, and faulty forms of each.
const char* const kTexts[] = {
    "SELECT ((1))",
    "SELECT (((A + 1) * 2))",
    "SELECT ((1), (2, 3)), ()",
    "SELECT ((SELECT 1))",
    "SELECT ((SELECT 1) + 1)",
    "SELECT ((SELECT 1) ORDER BY X)",
    "SELECT ((WITH X := 1 SELECT X))",
    "SELECT ((BIND_VALUES(X)))",
    "SELECT (X :: ROW<A INT, B INT>)",
    "SELECT (X[1, 2]), ((ARRAY[1])[1])",
    "SELECT SQL((SELECT 1; SELECT [2)) AS Q",
    "SELECT A IS NULL, COALESCE(A, 1), ARRAY[1, 2][1] LIMIT 10",
    "SELECT 1; SELECT 2;",
    "SELECT 1;\nDESCRIBE A.B; WITH X := 1 SELECT X ; ",
    "  /* only */  ",
    "SELECT ((1)",
    "SELECT ((1))) + 2",
    "SELECT ((1 1))",
    "SELECT ((SELECT 1) AS Z)",
    "SELECT (A, B LIMIT 1)",
    "SELECT A IS NULL 2; SELECT (1",
    "SELECT 1;; SELECT 2",
    "WITH X := (SELECT 1) SELECT )",
    "SELECT CASE WHEN (1) THEN ((2)) END END",
};

TEST(ParsePasses, AgreeWithTheRuntimesFullContextParse) {
    for (const std::string rule : {"multiStatement", "singleStatement", "expression"}) {
        for (const char* text : kTexts) {
            expect_same(reference_parse(text, rule), driver_parse(text, rule), rule + ": " + text);
        }
    }
    for (const auto& item : olvex_test::load_data("parser_cases.json")) {
        const std::string text = item["text"], rule = item["rule"];
        expect_same(reference_parse(text, rule), driver_parse(text, rule), rule + ": " + text);
    }
}

// A keyword that names both a construct of its own and a generic call: the
// first pass takes one of them without reading ahead to the ")". Every keyword
// that it does this for, nested, mixed with calls, with and without arguments,
// followed by postfix operators, and in faulty forms.
const char* const kKeywordCallTexts[] = {
    "SELECT COALESCE(COALESCE(A, 1), COALESCE(), F(COALESCE(1)), (COALESCE(B)))",
    "SELECT LEAST(1, GREATEST(2, 3)), LEAST(), GREATEST(), GREATEST(LEAST(A))",
    "SELECT ALL(A, ANY(B)), ANY(), ALL() AS X, ANY(ALL(1) AND ANY(2))",
    "SELECT CONCAT(), CONCAT_WS(',', CONCAT('a', 'b')), CONCAT(CONCAT()), CONCAT_WS()",
    "SELECT ARRAY_CONCAT(), ARRAY_CONCAT(A, B DEDUPLICATE ON X), ARRAY_CONCAT(ARRAY_CONCAT(A)),"
    " ARRAY_CONCAT(DEDUPLICATE ON X, Y)",
    "SELECT COALESCE(LEAST(CONCAT(ALL(ANY(ARRAY_CONCAT(GREATEST(CONCAT_WS(F(1), ())))))))) AS X",
    "SELECT COALESCE(A)[1], CONCAT(A, B)[X], LEAST(1, 2) + GREATEST(3) * 2 > ALL(1, 2) FROM T",
    "SELECT COALESCE(SUM(X) OVER (PARTITION BY Y), COUNT(*), CAST(A AS INT), IF(A, 1, 2))",
    "SELECT COALESCE(1,)",
    "SELECT COALESCE(1 2), LEAST(3)",
    "SELECT CONCAT(,), GREATEST(1)",
    "SELECT LEAST(1 + (1)",
    "SELECT COALESCE(COALESCE(1) AS X",
    "SELECT ARRAY_CONCAT(A DEDUPLICATE), ALL(1)",
    "SELECT ALL(1, ) + ANY()",
    "SELECT COALESCE AS X",
    "SELECT COALESCE(1) OVER (ORDER BY X)",
    "SELECT CONCAT(1) FILTER (WHERE X)",
    "SELECT COALESCE(LEAST(COALESCE(F(1), 2)) AS X) + 1",
    // Aggregate keywords: an aggregate or a window call by what follows the ")".
    "SELECT SUM(SUM(AVG(X))), MAX(MIN(COUNT_IF(A), 1)) AS M, ARRAY_AGG(SUM(X)) FROM T",
    "SELECT SUM(X) OVER (PARTITION BY Y), SUM(SUM(X)) OVER (ORDER BY Z), MAX(SUM(X) OVER ()) FROM T",
    "SELECT SUM(X) FILTER (WHERE X > 1), COUNT(X) GROUP BY Y, AVG(SUM(X) FILTER (WHERE B)) FROM T",
    "SELECT ARRAY_AGG(X ORDER BY Y DESC), SUM(X ORDER BY Y LIMIT 2) + 1, STDDEV_POP(VAR_POP(X)) FROM T",
    "SELECT SUM(), SUM() OVER (), MAX(SUM()), COUNT(*), COUNT(), MIN_BY(A, B)[1] FROM T",
    "SELECT SUM(1) OVER, SUM(X) + 1",
    "SELECT SUM(X ORDER BY Y) OVER (), MAX(1)",
    "SELECT SUM(SUM(X) FILTER (WHERE Y) OVER ()), AVG(1)",
    "SELECT SUM(() OVER (), MAX(,)",
    "SELECT SUM(X) FILTER (Y), SUM(X) GROUP BY",
};

TEST(ParsePasses, KeywordCallsAgreeWithTheRuntimesFullContextParse) {
    for (const std::string rule : {"multiStatement", "expression"}) {
        for (const char* text : kKeywordCallTexts) {
            const std::string body = rule == "expression" ? std::string(text).substr(7) : std::string(text);
            expect_same(reference_parse(body, rule), driver_parse(body, rule), rule + ": " + body);
        }
    }
}

// Nested keyword calls closed once too often: each level's prediction in the
// second pass reads ahead to its ")".
TEST(ParsePasses, DeepKeywordCallsWithAnErrorReportIt) {
    std::string text = "SELECT ";
    for (int i = 0; i < 300; ++i) text += "COALESCE(";
    text += "1";
    for (int i = 0; i < 300; ++i) text += ")";
    const size_t extra = text.size() + 6;  // the ")" after " AS X "
    text += " AS X ) (";
    const ParseResult result = ASTBuilder().parse(text, "multiStatement");
    ASSERT_FALSE(result.errors.empty());
    const ParseError& error = result.errors[0];
    EXPECT_EQ(error.code, "SYNTAX_ERROR");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.column, static_cast<int32_t>(extra));
    EXPECT_EQ(error.start_index, static_cast<int32_t>(extra));
    EXPECT_EQ(error.offending_symbol, ")");
}

// Nested aggregate calls closed once too often: the second pass's
// full-context simulation would take minutes over them (and more, the deeper
// they go), so it stops at its work budget and the parse reports one error,
// the text's first as far as it was found, without diagnostics or a tree.
TEST(ParsePasses, FaultyTextPastTheWorkBudgetReportsItsFirstError) {
    std::string opening, closing;
    for (int i = 0; i < 400; ++i) opening += "SUM(", closing += ")";
    const std::string nested = opening + "1" + closing;
    struct Case {
        std::string text;
        std::string offending;
        size_t column;
        std::string message_start;  // where the second pass reported the error itself
    };
    const std::string select = "SELECT " + nested;
    const Case cases[] = {
        // Unmatched parentheses: no first pass, until the budget is spent.
        {select + " AS X ) (", ")", select.size() + 6, "syntax error at ')'"},
        // Matched: where the first pass failed.
        {"SELECT " + opening + "1 1" + closing, "1", 7 + opening.size() + 2, "syntax error at '1'"},
        // An error before: the runtime's own, reported before the budget ran out.
        {"SELECT 1 2; " + select + " AS X ) (", "2", 9, "extraneous input '2'"},
    };
    for (const Case& c : cases) {
        const ParseResult result = ASTBuilder().parse(c.text, "multiStatement");
        ASSERT_EQ(result.errors.size(), 1u) << c.text.substr(0, 40);
        const ParseError& error = result.errors[0];
        EXPECT_EQ(error.code, "SYNTAX_ERROR");
        EXPECT_EQ(error.message.rfind(c.message_start, 0), 0u) << error.message;
        EXPECT_NE(error.message.find("would take too long"), std::string::npos) << error.message;
        EXPECT_EQ(error.offending_symbol, c.offending);
        EXPECT_EQ(error.line, 1);
        EXPECT_EQ(error.column, static_cast<int32_t>(c.column)) << error.message;
        EXPECT_EQ(error.start_index, static_cast<int32_t>(c.column));
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_TRUE(result.nodes.empty());
    }
    // Without error recovery the pass stops at the same budget.
    const ParseResult bailed = ASTBuilder().parse(cases[0].text, "multiStatement", false, false);
    ASSERT_EQ(bailed.errors.size(), 1u);
    EXPECT_EQ(bailed.errors[0].code, "SYNTAX_ERROR");
    EXPECT_EQ(bailed.errors[0].column, static_cast<int32_t>(cases[0].column));
}

TEST(ParsePasses, NestingBeyondTheLimitIsARefusedText) {
    // Brackets are counted before the parse, rules while it runs: a sign or
    // NOT nests one rule, a CASE seven.
    const std::pair<std::string, std::string> cases[] = {
        {"(", "more than 2000 nested parentheses and brackets"},
        {"F(", "more than 2000 nested parentheses and brackets"},
        {"ARRAY[", "more than 2000 nested parentheses and brackets"},
        {"CASE WHEN 1 THEN ", "more than 10000 nested grammar rules"},
        {"- ", "more than 10000 nested grammar rules"},
        {"NOT ", "more than 10000 nested grammar rules"},
        {"EXPLAIN ", "more than 10000 nested grammar rules"},
    };
    for (const auto& [shape, limit] : cases) {
        std::string text = shape == "EXPLAIN " ? "" : "SELECT ";
        for (int i = 0; i < 12000; ++i) text += shape;
        text += "1";  // left unclosed: the refusal comes first
        const ParseResult result = ASTBuilder().parse(text, "multiStatement");
        ASSERT_EQ(result.errors.size(), 1u) << shape;
        const ParseError& error = result.errors[0];
        EXPECT_EQ(error.code, "SYNTAX_ERROR");
        EXPECT_EQ(error.message.rfind("input nests too deeply at '", 0), 0u) << error.message;
        EXPECT_NE(error.message.find(limit), std::string::npos) << error.message;
        EXPECT_EQ(error.line, 1);
        EXPECT_GT(error.column, 0);
        EXPECT_EQ(error.start_index, error.column);
        EXPECT_EQ(error.offending_symbol, text.substr(error.start_index, error.stop_index - error.start_index + 1));
        EXPECT_TRUE(result.nodes.empty());
    }
}

TEST(ParsePasses, DepthLimitCountsRunningRulesNotTreeDepth) {
    // Left-recursive rules nest their tree without nesting rule calls: a long
    // sum is deep as a tree but not as a parse.
    std::string sum = "SELECT 1";
    for (int i = 0; i < 20000; ++i) sum += " + 1";
    const ParseResult result = ASTBuilder().parse(sum, "singleStatement");
    EXPECT_TRUE(result.errors.empty());
    EXPECT_GT(result.nodes.size(), 100000u);

    antlr4::ANTLRInputStream chars("(((1)))");
    OlvexLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    GuardedParser parser(&tokens, 12);
    parser.removeErrorListeners();
    try {
        parser.expression();
        FAIL() << "three levels of parentheses nest more than 12 rules";
    } catch (const NestingTooDeep& refusal) {
        EXPECT_EQ(refusal.token_text, "(");
        EXPECT_EQ(refusal.column, 2u);
    }
}

TEST(ParsePasses, ConcurrentParsesShareTheCachesWhileTheyAreDropped) {
    std::vector<std::string> texts;
    for (const char* text : kTexts) texts.emplace_back(text);
    std::vector<Outcome> expected;
    for (const std::string& text : texts) expected.push_back(driver_parse(text, "multiStatement"));

    olvex_test::Parse probe("1", "expression");
    const antlr4::atn::ATN& atn = probe.parser().getATN();
    std::atomic<bool> running{true};
    std::thread dropper([&] {
        while (running) PredictionCaches::instance().trim(atn, 0);
    });
    std::vector<std::thread> parsers;
    std::vector<std::string> failures(4);
    for (size_t t = 0; t < failures.size(); ++t) {
        parsers.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < texts.size(); ++i) {
                    const Outcome outcome = driver_parse(texts[i], "multiStatement");
                    if (outcome.nodes.size() != expected[i].nodes.size() ||
                        outcome.errors.size() != expected[i].errors.size()) {
                        failures[t] = texts[i];
                    }
                }
            }
        });
    }
    for (std::thread& parser : parsers) parser.join();
    running = false;
    dropper.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
