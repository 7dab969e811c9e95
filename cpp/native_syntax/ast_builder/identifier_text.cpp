#include "native_syntax/ast_builder/identifier_text.hpp"

#include <memory>
#include <string>
#include <unordered_map>

#include "OlvexLexer.h"
#include "OlvexParser.h"
#include "antlr4-runtime.h"

namespace velmora::native_syntax {

namespace {

struct IdentifierTables {
    // The tokens that can begin the grammar's identifier, from the parser's
    // own network, so that the set follows the grammar's non-reserved words.
    antlr4::misc::IntervalSet starts;
    // Each keyword written as one word -> whether it can begin an identifier.
    std::unordered_map<std::string, bool> keywords;
};

const IdentifierTables& tables() {
    static const IdentifierTables built = [] {
        IdentifierTables t;
        antlr4::ANTLRInputStream input("");
        OlvexLexer lexer(&input);
        antlr4::CommonTokenStream tokens(&lexer);
        OlvexParser parser(&tokens);
        const antlr4::atn::ATN& atn = parser.getATN();
        t.starts = atn.nextTokens(atn.ruleToStartState[OlvexParser::RuleIdentifierNoLog]);
        const antlr4::dfa::Vocabulary& vocabulary = parser.getVocabulary();
        for (size_t type = 1; type <= vocabulary.getMaxTokenType(); ++type) {
            const std::string literal = vocabulary.getLiteralName(type);
            if (literal.size() > 2 && literal.front() == '\'' && literal.back() == '\'')
                t.keywords.emplace(literal.substr(1, literal.size() - 2), t.starts.contains(type));
        }
        return t;
    }();
    return built;
}

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shape of the lexer's IDENTIFIER rule.
bool has_identifier_shape(std::string_view text) {
    if (text.empty() || !(is_letter(text[0]) || text[0] == '_')) return false;
    for (char c : text)
        if (!(is_letter(c) || is_digit(c) || c == '_' || c == '@')) return false;
    return true;
}

}  // namespace

bool lexes_as_identifier(std::string_view text) {
    if (text.empty()) return false;
    const IdentifierTables& t = tables();
    std::unique_ptr<antlr4::ANTLRInputStream> stream;
    try {
        stream = std::make_unique<antlr4::ANTLRInputStream>(std::string(text));
    } catch (const std::exception&) {
        return false;  // not UTF-8: no identifier, and quoting keeps the bytes
    }
    antlr4::ANTLRInputStream& input = *stream;
    OlvexLexer lexer(&input);
    lexer.removeErrorListeners();
    const std::unique_ptr<antlr4::Token> first = lexer.nextToken();
    // A quoted identifier reads as another name than its text.
    if (first->getChannel() != antlr4::Token::DEFAULT_CHANNEL || first->getType() == OlvexLexer::QUOTED_IDENTIFIER)
        return false;
    const std::unique_ptr<antlr4::Token> next = lexer.nextToken();
    return next->getType() == antlr4::Token::EOF && t.starts.contains(first->getType());
}

bool reads_as_identifier(std::string_view text) {
    // Formatting asks this of every name it writes; a name of the identifier
    // shape is a keyword or an identifier, as every keyword's rule is its
    // word alone and comes before IDENTIFIER. Other texts are lexed.
    if (!has_identifier_shape(text)) return lexes_as_identifier(text);
    const IdentifierTables& t = tables();
    auto keyword = t.keywords.find(std::string(text));
    return keyword == t.keywords.end() || keyword->second;
}

}  // namespace velmora::native_syntax
