// Splits a template text into data and tag tokens, following the template
// language's lexical rules: the standard delimiters, "-" whitespace markers,
// comments, raw blocks, and string/number/name/operator tokens inside tags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/value.hpp"

namespace velmora::tmpl {

enum class TokenType {
    Data,
    VariableBegin,
    VariableEnd,
    BlockBegin,
    BlockEnd,
    Name,
    String,
    Integer,
    Float,
    Operator,
    Eof,
};

struct Token {
    TokenType type = TokenType::Eof;
    int line = 1;
    // Data text, name, decoded string value, or operator text.
    std::string text;
    // The value of an Integer or Float token.
    Value number;

    bool is_op(std::string_view op) const { return type == TokenType::Operator && text == op; }
    bool is_name(std::string_view name) const { return type == TokenType::Name && text == name; }
};

// Newlines are normalised to "\n" and one final newline is dropped before
// tokenising. Throws TemplateSyntaxError.
std::vector<Token> tokenize(std::string_view source);

// How a token reads in a syntax error message.
std::string describe_token(const Token& token);

}  // namespace velmora::tmpl
