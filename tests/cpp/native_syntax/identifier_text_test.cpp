// Which names the formatter may write bare: the table of keywords must give
// the lexer's own answer for every keyword and for texts of other shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OlvexLexer.h"
#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/identifier_text.hpp"

namespace {

using velmora::native_syntax::lexes_as_identifier;
using velmora::native_syntax::reads_as_identifier;

TEST(IdentifierText, ReservedWordsAndOddTextsAreNotBareNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"X", true},     {"_X@1", true},  {"COUNT", true}, {"DATE", true},  {"TYPE", true},
      {"1A", true},    {"FROM", false}, {"ORDER", false}, {"WHERE", false}, {"SELECT", false},
      {"12", false},   {"1E5", false},  {"A B", false},  {"A-B", false},  {"", false},
      {" X", false},   {"X ", false},   {"A.B", false},  {"\"X\"", false}, {"@LITERAL", false},
      {"A\xff", false},
  };
  for (const auto& [text, bare] : cases) {
    EXPECT_EQ(reads_as_identifier(text), bare) << text;
    EXPECT_EQ(lexes_as_identifier(text), bare) << text;
  }
}

TEST(IdentifierText, TheKeywordTableAgreesWithTheLexerOnEveryKeyword) {
  antlr4::ANTLRInputStream input("");
  OlvexLexer lexer(&input);
  const antlr4::dfa::Vocabulary& vocabulary = lexer.getVocabulary();
  size_t words = 0;
  for (size_t type = 1; type <= vocabulary.getMaxTokenType(); ++type) {
    std::string literal = vocabulary.getLiteralName(type);
    if (literal.size() < 3) continue;
    literal = literal.substr(1, literal.size() - 2);
    ++words;
    EXPECT_EQ(reads_as_identifier(literal), lexes_as_identifier(literal)) << literal;
    // A keyword with a suffix is a plain name again.
    EXPECT_EQ(reads_as_identifier(literal + "_1"), lexes_as_identifier(literal + "_1")) << literal;
  }
  EXPECT_GT(words, 100u);
}

}  // namespace
