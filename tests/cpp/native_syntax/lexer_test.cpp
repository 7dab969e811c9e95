// Tokenisation cases from tests/data/native_syntax/lexer_cases.json (shared
// with the Python side): every token of both channels, in text order.
#include <gtest/gtest.h>

#include <set>

#include "olvex_test_support.hpp"

namespace {

using olvex_test::lex_all;

TEST(OlvexLexer, TokenisesEachCaseOfTheTable) {
  const std::set<std::string> hidden = {"SIMPLE_COMMENT", "BRACKETED_COMMENT", "WS"};
  const auto cases = olvex_test::load_data("lexer_cases.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string text = c["text"];
    SCOPED_TRACE("text: " + text);
    const auto tokens = lex_all(text);
    std::vector<std::string> names;
    std::string joined;
    for (const auto& token : tokens) {
      names.push_back(token.name);
      joined += token.text;
      EXPECT_EQ(token.channel, hidden.count(token.name) ? 1u : 0u) << token.name;
    }
    EXPECT_EQ(names, c["tokens"].get<std::vector<std::string>>());
    // No character is skipped or joined: the tokens give back the text.
    EXPECT_EQ(joined, text);
  }
}

TEST(OlvexLexer, TokenTextKeepsQuotesAndTheDigitsSuffix) {
  EXPECT_EQ(lex_all("'it''s'")[0].text, "'it''s'");
  EXPECT_EQ(lex_all("A<>.25")[1].text, "<>.25");
  EXPECT_EQ(lex_all("\"A\"\"B\"")[0].text, "\"A\"\"B\"");
  // A carriage return alone ends a simple comment and belongs to it.
  EXPECT_EQ(lex_all("-- X\rA")[0].text, "-- X\r");
}

TEST(OlvexLexer, PositionsCountCodePoints) {
  antlr4::ANTLRInputStream input{std::string("'\xC3\xA9' A\nB")};
  OlvexLexer lexer(&input);
  auto string = lexer.nextToken();
  EXPECT_EQ(string->getStopIndex(), 2u);
  lexer.nextToken();  // WS
  auto a = lexer.nextToken();
  EXPECT_EQ(a->getCharPositionInLine(), 4u);
  lexer.nextToken();  // WS
  auto b = lexer.nextToken();
  EXPECT_EQ(b->getLine(), 2u);
  EXPECT_EQ(b->getCharPositionInLine(), 0u);
  EXPECT_EQ(lexer.nextToken()->getType(), antlr4::Token::EOF);
}

}  // namespace
