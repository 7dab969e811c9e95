// The token and rule tables of the generated lexer and parser against the
// tables in tests/data/native_syntax/grammar_tables.json. The Python side is
// checked against the same file, so both sides agree with each other too.
#include <gtest/gtest.h>

#include "olvex_test_support.hpp"

namespace {

using olvex_test::load_data;

// Member order matters: data is initialised first, and the two lists are then converted from it.
struct Tables {
  nlohmann::json data = load_data("grammar_tables.json");
  std::vector<std::string> symbolic = data["symbolic_names"];
  std::vector<std::string> literal = data["literal_names"];
};

// The local static loads the file once, on the first call, so a failed load shows up inside a test
// and not before main.
const Tables& tables() {
  static const Tables t;
  return t;
}

// The literal list is shorter than the symbolic one, 407 entries against 422, so types from 407 up
// have no literal and give an empty string.
std::string expected_literal(size_t type) {
  return type < tables().literal.size() ? tables().literal[type] : "";
}

// Each member holds a pointer to the one declared before it, so the order must stay as it is and a
// copy would still point into the original. The input is empty because the tests read static
// tables and parse nothing.
struct Recognizers {
  antlr4::ANTLRInputStream input{""};
  OlvexLexer lexer{&input};
  antlr4::CommonTokenStream tokens{&lexer};
  OlvexParser parser{&tokens};
};

TEST(GrammarTables, ExpectedTablesHaveTheirSizes) {
  EXPECT_EQ(tables().symbolic.size(), 422u);
  EXPECT_EQ(tables().literal.size(), 407u);
  EXPECT_EQ(tables().data["parser_rule_names"].size(), 106u);
  EXPECT_EQ(tables().data["lexer_rule_names"].size(), 423u);
}

TEST(GrammarTables, LexerVocabularyHasTypesOneTo420) {
  Recognizers r;
  const auto& vocabulary = r.lexer.getVocabulary();
  // This is the highest type, not a count, so with type 0 there are 421 entries and the loop
  // includes 420.
  EXPECT_EQ(vocabulary.getMaxTokenType(), 420u);
  for (size_t type = 0; type <= 420; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(vocabulary.getSymbolicName(type), tables().symbolic[type]);
    EXPECT_EQ(vocabulary.getLiteralName(type), expected_literal(type));
  }
  EXPECT_EQ(vocabulary.getSymbolicName(421), "");  // DELIMITER is the parser's only
}

TEST(GrammarTables, ParserVocabularyAddsDelimiter) {
  Recognizers r;
  const auto& vocabulary = r.parser.getVocabulary();
  EXPECT_EQ(vocabulary.getMaxTokenType(), 421u);
  for (size_t type = 0; type <= 421; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(vocabulary.getSymbolicName(type), tables().symbolic[type]);
    EXPECT_EQ(vocabulary.getLiteralName(type), expected_literal(type));
  }
  // Display name: the literal name, else the symbolic name (type 0 is no token).
  for (size_t type = 1; type <= 421; ++type) {
    // An entry inside the list may be empty too: type 375 has no literal and is displayed as NEQ.
    const std::string literal = expected_literal(type);
    EXPECT_EQ(vocabulary.getDisplayName(type), literal.empty() ? tables().symbolic[type] : literal) << type;
  }
}

TEST(GrammarTables, DisplayNamesOfTokensWithUnusualText) {
  Recognizers r;
  const auto& vocabulary = r.parser.getVocabulary();
  const std::vector<std::pair<size_t, std::string>> cases = {
      {9, "'''"},           {10, "'\"'"},         {56, "'JDBC CATALOGS'"}, {332, "'STRING'"},
      {374, "'='"},         {375, "NEQ"},         {380, "EQ_DIGITS"},      {400, "'\\u003F'"},
      {412, "INTEGER_VALUE"}, {421, "DELIMITER"}, {177, "'NULL'"},
  };
  for (const auto& [type, display] : cases) {
    EXPECT_EQ(vocabulary.getDisplayName(type), display) << "type " << type;
  }
  EXPECT_EQ(vocabulary.getDisplayName(400).size(), 8u);  // backslash kept, not "'?'"
  // The constant has a trailing underscore because NULL is a macro in C++; the symbolic name in
  // the vocabulary is still NULL.
  EXPECT_EQ(OlvexParser::NULL_, 177u);
  EXPECT_EQ(vocabulary.getSymbolicName(OlvexParser::NULL_), "NULL");
}

TEST(GrammarTables, RuleNamesAndGrammarFiles) {
  Recognizers r;
  // Converted to string vectors first, so that they compare directly with what the recognizers
  // return.
  const std::vector<std::string> parser_rules = tables().data["parser_rule_names"];
  const std::vector<std::string> lexer_rules = tables().data["lexer_rule_names"];
  const std::vector<std::string> channels = tables().data["channel_names"];
  const std::vector<std::string> modes = tables().data["mode_names"];
  EXPECT_EQ(r.parser.getRuleNames(), parser_rules);
  EXPECT_EQ(r.lexer.getRuleNames(), lexer_rules);
  EXPECT_EQ(r.lexer.getChannelNames(), channels);
  EXPECT_EQ(r.lexer.getModeNames(), modes);
  EXPECT_EQ(r.parser.getGrammarFileName(), "OlvexParser.g4");
  EXPECT_EQ(r.lexer.getGrammarFileName(), "OlvexLexer.g4");
  // Rule constants are indexes into the rule names, so the last of the 106 rules is 105.
  EXPECT_EQ(OlvexParser::RuleMultiStatement, 0u);
  EXPECT_EQ(OlvexParser::RuleNumber, 90u);
  EXPECT_EQ(OlvexParser::RuleNonReservedIdentifierKeywords, 105u);
}

TEST(GrammarTables, StaticGrammarDataIsSharedByEveryParser) {
  Recognizers first;
  Recognizers second;
  // Both sets of recognizers are alive at once, so equal addresses mean one shared object and not
  // a reused location.
  EXPECT_EQ(&first.parser.getATN(), &second.parser.getATN());
  EXPECT_EQ(&first.lexer.getATN(), &second.lexer.getATN());
  EXPECT_EQ(first.parser.getATN().getNumberOfDecisions(), 256u);
  EXPECT_EQ(first.lexer.getATN().getNumberOfDecisions(), 40u);
  // There is one start state per parser rule, matching the 106 rule names.
  EXPECT_EQ(first.parser.getATN().ruleToStartState.size(), 106u);
}

}  // namespace
