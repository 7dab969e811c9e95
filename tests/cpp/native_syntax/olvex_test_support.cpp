/*
 * Turns SQL text into token lists or parse trees with the generated lexer and parser, and turns
 * trees into short strings and name lists that a test can compare. Parse wires input, lexer, token
 * stream and parser together, runs one start rule in its constructor and gathers what the parser
 * reports in its error listener. The tree functions then walk the children recursively: class_name
 * trims a node's runtime type name, and render and class_names build on it.
 */
#include "olvex_test_support.hpp"

#include <cxxabi.h>

#include <fstream>
#include <stdexcept>
#include <typeinfo>

namespace olvex_test {

nlohmann::json load_data(std::string_view file_name) {
  const std::string path = std::string(VELMORA_NATIVE_SYNTAX_DATA_DIR) + "/" + std::string(file_name);
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return nlohmann::json::parse(in);
}

std::vector<LexedToken> lex_all(std::string_view text) {
  antlr4::ANTLRInputStream input{std::string(text)};
  OlvexLexer lexer(&input);
  const auto& vocabulary = lexer.getVocabulary();
  std::vector<LexedToken> tokens;
  for (auto token = lexer.nextToken(); token->getType() != antlr4::Token::EOF; token = lexer.nextToken()) {
    tokens.push_back({vocabulary.getSymbolicName(token->getType()), token->getText(), token->getChannel()});
  }
  return tokens;
}

void CollectingErrorListener::syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column,
                                          const std::string& message, std::exception_ptr) {
  messages.push_back(std::to_string(line) + ":" + std::to_string(column) + " " + message);
}

// Each stage takes the address of the one before it, so the members must stay declared in the
// order input, lexer, tokens, parser. Only the parser gets the collecting listener; messages from
// the lexer do not reach errors().
Parse::Parse(std::string_view text, std::string_view rule)
    : input_(std::string(text)), lexer_(&input_), tokens_(&lexer_), parser_(&tokens_) {
  parser_.removeErrorListeners();
  parser_.addErrorListener(&errors_);
  if (rule == "multiStatement") {
    tree_ = parser_.multiStatement();
  } else if (rule == "singleStatement") {
    tree_ = parser_.singleStatement();
  } else if (rule == "expression") {
    tree_ = parser_.expression();
    // The rule stops after the longest expression; the tests want all of it.
    if (tokens_.LA(1) != antlr4::Token::EOF) errors_.messages.push_back("input left after the expression");
  } else {
    throw std::invalid_argument("unknown start rule " + std::string(rule));
  }
}

std::string class_name(const antlr4::tree::ParseTree* node) {
  int status = 0;
  // The demangler returns a malloc buffer, so the deleter is free; when it fails, the mangled name
  // is used as it is.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : typeid(*node).name();
  if (name.rfind("OlvexParser::", 0) == 0) name.erase(0, std::string("OlvexParser::").size());
  if (name.size() > 7 && name.compare(name.size() - 7, 7, "Context") == 0) name.resize(name.size() - 7);
  return name;
}

namespace {
std::vector<antlr4::ParserRuleContext*> rule_children(antlr4::tree::ParseTree* node) {
  std::vector<antlr4::ParserRuleContext*> out;
  for (auto* child : node->children) {
    if (auto* ctx = dynamic_cast<antlr4::ParserRuleContext*>(child)) out.push_back(ctx);
  }
  return out;
}
}  // namespace

std::string render(antlr4::tree::ParseTree* node) {
  const auto rules = rule_children(node);
  if (rules.empty()) return node->getText();
  // This counts all children, not just rule children: in "NOT A" the NOT terminal makes two, so
  // the node keeps its name and renders as LogicalNot(A).
  if (node->children.size() == 1) return render(rules.front());
  std::string out = class_name(node) + "(";
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i) out += ", ";
    out += render(rules[i]);
  }
  return out + ")";
}

std::vector<std::string> class_names(antlr4::tree::ParseTree* node) {
  std::vector<std::string> out;
  if (dynamic_cast<antlr4::ParserRuleContext*>(node) == nullptr) return out;
  out.push_back(class_name(node));
  for (auto* child : node->children) {
    auto sub = class_names(child);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

}  // namespace olvex_test
