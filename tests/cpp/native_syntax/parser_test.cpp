// Parser behaviour: the case table tests/data/native_syntax/parser_cases.json
// (shared with the Python side), the precedence predicates, the listener
// dispatch and error handling.
#include <gtest/gtest.h>

#include <algorithm>

#include "OlvexParserBaseListener.h"
#include "olvex_test_support.hpp"

namespace {

using olvex_test::class_name;
using olvex_test::class_names;
using olvex_test::Parse;
using olvex_test::render;

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " | ") + item;
  return out;
}

TEST(OlvexParser, ParsesEachCaseOfTheTable) {
  const auto cases = olvex_test::load_data("parser_cases.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    // Each case must have text and rule, since indexing a const JSON object needs the key to
    // exist. The other keys are optional and each switches on its own check.
    const std::string text = c["text"];
    const std::string rule = c["rule"];
    SCOPED_TRACE(rule + ": " + text);
    Parse parse(text, rule);
    if (c.value("error", false)) {
      EXPECT_FALSE(parse.errors().empty()) << "no syntax error for: " << text;
      // A case that expects an error ends here, so its tree, statements, contains and lacks keys
      // would not be looked at.
      continue;
    }
    // ASSERT leaves the whole test, so one unexpected syntax error also stops the cases after it;
    // a failed EXPECT lets them run.
    ASSERT_TRUE(parse.errors().empty()) << joined(parse.errors());
    if (c.contains("tree")) {
      EXPECT_EQ(render(parse.tree()), c["tree"].get<std::string>());
    }
    if (c.contains("statements")) {
      std::vector<std::string> kinds;
      // Only direct children of the root count, so nested statements are left out. The cast
      // accepts each alternative of the statement rule, while class_name reports the actual one,
      // such as "Select".
      for (auto* statement : parse.tree()->children) {
        if (dynamic_cast<OlvexParser::StatementContext*>(statement)) kinds.push_back(class_name(statement));
      }
      EXPECT_EQ(kinds, c["statements"].get<std::vector<std::string>>());
    }
    const auto names = class_names(parse.tree());
    auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    for (const auto& name : c.value("contains", std::vector<std::string>{})) {
      EXPECT_TRUE(has(name)) << "missing " << name << " in " << joined(names);
    }
    for (const auto& name : c.value("lacks", std::vector<std::string>{})) {
      EXPECT_FALSE(has(name)) << "unexpected " << name;
    }
  }
}

// Each precedence predicate holds exactly when its level is at least the
// level at which the innermost left-recursive invocation was entered.
TEST(OlvexParser, PrecedencePredicatesTestTheirLevels) {
  // rule and index are what sempred receives, level is the precedence the predicate compares. The
  // index runs on across rules and does not restart: rule 49 has 0 and 1, rule 50 goes on with 2.
  struct Predicate {
    size_t rule;
    size_t index;
    int level;
  };
  const std::vector<Predicate> table = {
      {49, 0, 2},  {49, 1, 1},  {50, 2, 8},  {50, 3, 7},  {50, 4, 6},  {50, 5, 5},
      {50, 6, 4},  {50, 7, 3},  {50, 8, 2},  {50, 9, 1},  {50, 10, 11}, {51, 11, 4},
      {51, 12, 3}, {51, 13, 2}, {65, 14, 6}, {65, 15, 5}, {65, 16, 4},  {72, 17, 5},
  };
  for (const auto& p : table) {
    // Each row is tried on both sides of its limit. For {50, 2, 8} an entry at 8 must hold, since
    // 8 >= 8, and an entry at 9 must fail, since 8 < 9.
    for (int entered : {p.level, p.level + 1}) {
      SCOPED_TRACE("rule " + std::to_string(p.rule) + " predicate " + std::to_string(p.index) +
                   " entered at " + std::to_string(entered));
      // The parser keeps a pointer to this context, so it is declared first and destroyed last. A
      // new parser for each try means no levels are left over from the one before; its parse of
      // the empty text is only a by-product.
      antlr4::ParserRuleContext ctx;
      Parse parse("", "expression");
      parse.parser().enterRecursionRule(&ctx, 0, p.rule, entered);
      EXPECT_EQ(parse.parser().sempred(&ctx, p.rule, p.index), entered == p.level);
    }
  }
  // Other rules, and indices outside a rule's range, hold without a test.
  antlr4::ParserRuleContext ctx;
  Parse parse("", "expression");
  // 100 is above every level in the table, so a predicate that did compare would be false here.
  // Index 0 belongs to rule 49, not to rule 50.
  parse.parser().enterRecursionRule(&ctx, 0, 50, 100);
  EXPECT_TRUE(parse.parser().sempred(&ctx, 50, 0));
  EXPECT_TRUE(parse.parser().sempred(&ctx, 48, 3));
}

TEST(OlvexParser, AlternativeContextsReportTheirRuleIndex) {
  Parse parse("SELECT NOT A AND B OR C = 1 * 2", "singleStatement");
  ASSERT_TRUE(parse.errors().empty());
  auto* tree = parse.tree();
  EXPECT_EQ(tree->getRuleIndex(), 1u);
  EXPECT_EQ(olvex_test::find_first<OlvexParser::SelectContext>(tree)->getRuleIndex(), 2u);
  // All alternatives of one rule share its index, so the four boolean contexts report 49 although
  // their classes differ. The class, not the index, tells which alternative was taken.
  EXPECT_EQ(olvex_test::find_first<OlvexParser::OrContext>(tree)->getRuleIndex(), 49u);
  EXPECT_EQ(olvex_test::find_first<OlvexParser::AndContext>(tree)->getRuleIndex(), 49u);
  EXPECT_EQ(olvex_test::find_first<OlvexParser::LogicalNotContext>(tree)->getRuleIndex(), 49u);
  EXPECT_EQ(olvex_test::find_first<OlvexParser::PredicatedContext>(tree)->getRuleIndex(), 49u);
  EXPECT_EQ(olvex_test::find_first<OlvexParser::ArithmeticBinaryContext>(tree)->getRuleIndex(), 50u);

  Parse keyword("YEAR", "expression");
  auto* name = olvex_test::find_first<OlvexParser::NonReservedIdentifierKeywordsContext>(keyword.tree());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getRuleIndex(), 105u);
}

// Keeps two logs: every holds each rule entered, through the general hook, and typed holds calls
// to the overridden typed operations. The slash marks an exit, so the log shows nesting as well as
// order.
class RecordingListener : public OlvexParserBaseListener {
 public:
  void enterEveryRule(antlr4::ParserRuleContext* ctx) override { every.push_back(class_name(ctx)); }
  void enterSingleStatement(OlvexParser::SingleStatementContext*) override { typed.push_back("SingleStatement"); }
  void enterSelect(OlvexParser::SelectContext*) override { typed.push_back("Select"); }
  void exitSelect(OlvexParser::SelectContext*) override { typed.push_back("/Select"); }
  void enterArithmeticBinary(OlvexParser::ArithmeticBinaryContext* ctx) override {
    typed.push_back("ArithmeticBinary " + ctx->operator_->getText());
  }
  std::vector<std::string> every;
  std::vector<std::string> typed;
};

TEST(OlvexParser, WalkCallsTheTypedOperationsOfEachContext) {
  Parse parse("SELECT 1 + 2 * 3 ** 4", "singleStatement");
  ASSERT_TRUE(parse.errors().empty());
  RecordingListener listener;
  antlr4::tree::ParseTreeWalker::DEFAULT.walk(&listener, parse.tree());
  // The operators come in order of entry, outermost first: 1 + (2 * (3 ** 4)) gives +, then *,
  // then **. "/Select" is last because a node is exited after its children.
  const std::vector<std::string> typed = {"SingleStatement", "Select", "ArithmeticBinary +",
                                          "ArithmeticBinary *", "ArithmeticBinary **", "/Select"};
  EXPECT_EQ(listener.typed, typed);
  ASSERT_GE(listener.every.size(), 2u);
  EXPECT_EQ(listener.every[0], "SingleStatement");
  EXPECT_EQ(listener.every[1], "Select");  // the replaced StatementContext is not in the tree
}

// A parse-tree listener that is not an OlvexParserListener, like the
// runtime's trace listener.
class PlainListener : public antlr4::tree::ParseTreeListener {
 public:
  void visitTerminal(antlr4::tree::TerminalNode*) override { ++calls; }
  void visitErrorNode(antlr4::tree::ErrorNode*) override { ++calls; }
  void enterEveryRule(antlr4::ParserRuleContext*) override { ++calls; }
  void exitEveryRule(antlr4::ParserRuleContext*) override { ++calls; }
  int calls = 0;
};

TEST(OlvexParser, ContextsIgnoreListenersOfAnotherKind) {
  Parse parse("SELECT A", "singleStatement");
  auto* select = olvex_test::find_first<OlvexParser::SelectContext>(parse.tree());
  ASSERT_NE(select, nullptr);
  EXPECT_NO_THROW(select->enterRule(nullptr));
  EXPECT_NO_THROW(select->exitRule(nullptr));
  PlainListener plain;
  // The context is called directly and not through a walker. The general hooks are the walker's
  // task, so a listener without typed operations must see no call at all.
  select->enterRule(&plain);
  select->exitRule(&plain);
  EXPECT_EQ(plain.calls, 0);
  RecordingListener typed;
  select->enterRule(&typed);
  select->exitRule(&typed);
  EXPECT_EQ(typed.typed, (std::vector<std::string>{"Select", "/Select"}));
}

TEST(OlvexParser, LabelledRuleThatFailsBeforeChoosingKeepsItsBaseContext) {
  Parse parse(")", "singleStatement");
  EXPECT_FALSE(parse.errors().empty());
  ASSERT_FALSE(parse.tree()->children.empty());
  auto* statement = dynamic_cast<antlr4::ParserRuleContext*>(parse.tree()->children.front());
  ASSERT_NE(statement, nullptr);
  // The specific class replaces the base context only once an alternative has been chosen. No
  // statement starts with ")", so the node stays a plain Statement and carries the exception.
  EXPECT_EQ(class_name(statement), "Statement");
  EXPECT_EQ(statement->getRuleIndex(), 2u);
  EXPECT_NE(statement->exception, nullptr);
}

TEST(OlvexParser, ErrorInANestedRuleIsStoredThereAndTheParseGoesOn) {
  Parse parse("SELECT CAST(X AS ) FROM T", "singleStatement");
  EXPECT_EQ(parse.errors().size(), 1u);
  // The type is missing between AS and the closing bracket. The exception is kept on the type's
  // own context, and finding the relation for T shows that the parser recovered and read on.
  auto* cast = olvex_test::find_first<OlvexParser::StandaloneTypeContext>(parse.tree());
  ASSERT_NE(cast, nullptr);
  EXPECT_NE(cast->exception, nullptr);
  EXPECT_NE(olvex_test::find_first<OlvexParser::RelationDefaultContext>(parse.tree()), nullptr);
}

TEST(OlvexParser, BailStrategyEndsTheParseAtTheFirstError) {
  antlr4::ANTLRInputStream input{std::string("SELECT A FROM")};
  OlvexLexer lexer(&input);
  antlr4::CommonTokenStream tokens(&lexer);
  OlvexParser parser(&tokens);
  parser.removeErrorListeners();
  // The strategy has to be in place before the start rule runs. Parse runs the rule in its
  // constructor, so this test builds the chain itself.
  parser.setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
  EXPECT_THROW(parser.singleStatement(), antlr4::ParseCancellationException);
  EXPECT_EQ(parser.getContext(), nullptr);  // every rule entered on the way was exited
}

TEST(OlvexParser, ExpectedTokensAreNamedByDisplayName) {
  Parse parse("START X", "singleStatement");
  ASSERT_FALSE(parse.errors().empty());
  // The message begins with line and column, so the expected part is searched for and not compared
  // as a whole.
  EXPECT_NE(parse.errors()[0].find("expecting 'TRANSACTION'"), std::string::npos) << parse.errors()[0];
}

}  // namespace
