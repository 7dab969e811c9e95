// Helpers shared by the grammar tests: lexing and parsing a text, naming
// contexts the way node records do, and a compact rendering of parse trees.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "OlvexLexer.h"
#include "OlvexParser.h"

namespace olvex_test {

// The expected tables and case lists under tests/data/native_syntax.
nlohmann::json load_data(std::string_view file_name);

struct LexedToken {
  std::string name;  // symbolic name of its type
  std::string text;
  size_t channel;
};

// Every token of every channel, in text order, without the end of input.
std::vector<LexedToken> lex_all(std::string_view text);

class CollectingErrorListener : public antlr4::BaseErrorListener {
 public:
  void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending, size_t line,
                   size_t column, const std::string& message, std::exception_ptr e) override;
  std::vector<std::string> messages;
};

// One parse from a named start rule ("multiStatement", "singleStatement" or
// "expression"), owning everything the tree points into.
class Parse {
 public:
  Parse(std::string_view text, std::string_view rule);

  antlr4::ParserRuleContext* tree() const { return tree_; }
  OlvexParser& parser() { return parser_; }
  // Syntax errors, plus one entry when an expression leaves input unread.
  const std::vector<std::string>& errors() const { return errors_.messages; }

 private:
  antlr4::ANTLRInputStream input_;
  OlvexLexer lexer_;
  antlr4::CommonTokenStream tokens_;
  OlvexParser parser_;
  CollectingErrorListener errors_;
  antlr4::ParserRuleContext* tree_ = nullptr;
};

// The context's class without the "OlvexParser::" qualification and the
// "Context" suffix, as node records name it ("Select", "ArithmeticBinary").
std::string class_name(const antlr4::tree::ParseTree* node);

// Class(child, ...) over rule children; a rule node with one child that is a
// rule node stands for that child, and a rule node without rule children for
// its text: "A OR B AND C" renders as "Or(A, And(B, C))".
std::string render(antlr4::tree::ParseTree* node);

// Class names of every rule node, in pre-order.
std::vector<std::string> class_names(antlr4::tree::ParseTree* node);

// The first rule node (pre-order) whose context is of type T.
template <typename T>
T* find_first(antlr4::tree::ParseTree* node) {
  if (auto* hit = dynamic_cast<T*>(node)) return hit;
  for (auto* child : node->children) {
    if (auto* hit = find_first<T>(child)) return hit;
  }
  return nullptr;
}

inline std::string text_of(antlr4::Token* token) { return token ? token->getText() : "<null>"; }
inline std::string text_of(antlr4::ParserRuleContext* ctx) { return ctx ? ctx->getText() : "<null>"; }

}  // namespace olvex_test
