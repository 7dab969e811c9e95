/*
 * Turns the parser's records into dict Values and decides which hidden tokens count as comments.
 * The plain converters copy field by field; extract_comment_tokens filters, asking
 * is_directive_comment about each comment and keeping those that are not directives.
 */
#include "parser/bridge/parse_records.hpp"

#include "datamodel/misc/location.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

bool is_word_char(char32_t cp) {
    if (cp == U'_') return true;
    if (cp < 128) return (cp >= U'0' && cp <= U'9') || (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z');
    // Outside ASCII only white space ends a word here: a letter glued to the
    // keyword makes another word, and so may any other sign, so keep it.
    return !is_unicode_space(cp);
}

}  // namespace

Value parse_error_dict(const ParseProblem& e) {
    return make_dict({{"code", Value(e.code)},
                      {"message", Value(e.message)},
                      {"line", Value(e.line)},
                      {"column", Value(e.column)},
                      {"start_index", Value(e.start_index)},
                      {"stop_index", Value(e.stop_index)},
                      {"offending_symbol", Value(e.offending_symbol)},
                      {"expected_tokens", Value(e.expected_tokens)},
                      {"rule_stack", Value(e.rule_stack)}});
}

Value hidden_token_dict(const HiddenTokenInfo& t) {
    return make_dict({{"type", Value(t.type)},
                      {"text", Value(t.text)},
                      {"line", Value(t.line)},
                      {"column", Value(t.column)},
                      {"start_index", Value(t.start_index)},
                      {"stop_index", Value(t.stop_index)},
                      {"channel", Value(t.channel)}});
}

Value parse_error_locations(const ParseProblem& e) {
    Value out = Value::list();
    // Lines of 0 or less mean no known position; the list is then empty, which syntax_error turns
    // into a null location.
    if (e.line > 0) out.items().push_back(Value(std::make_shared<Location>(e.line, e.column)));
    return out;
}

// Strips the comment marks and outer white space, then looks for a keyword at the start that ends
// at a word boundary. With a keyword KEY, "-- key: 1" becomes "KEY: 1" and matches, while "--
// keys" does not, as S continues the word.
bool is_directive_comment(std::string_view comment_text) {
    std::string_view inner = comment_text;
    while (!inner.empty() && inner.front() == '-') inner.remove_prefix(1);
    inner = strip_unicode_space(inner);
    if (inner.starts_with("/*")) inner.remove_prefix(2);
    if (inner.ends_with("*/")) inner.remove_suffix(2);
    const std::string upper = to_upper(strip_unicode_space(inner));
    for (std::string_view keyword : kDirectiveKeywords) {
        // Only the comment is put in upper case, so a keyword must be listed in upper case to
        // match.
        if (!std::string_view(upper).starts_with(keyword)) continue;
        if (upper.size() == keyword.size()) return true;
        size_t at = keyword.size();
        // The size test above ensures there is a character to decode at this offset. A failed
        // boundary does not end the search, as another keyword may still fit.
        if (!is_word_char(next_code_point(upper, at))) return true;
    }
    return false;
}

Value comment_token_dict(std::string_view type, std::string text, int64_t line, int64_t column) {
    return make_dict({{"type", Value(type)}, {"text", Value(std::move(text))}, {"line", Value(line)},
                      {"column", Value(column)}});
}

Value extract_comment_tokens(const std::vector<HiddenTokenInfo>& hidden_tokens) {
    Value out = Value::list();
    // Tokens that are neither line comments nor closed block comments, such as white space, fall
    // through both branches and are dropped.
    for (const HiddenTokenInfo& token : hidden_tokens) {
        std::string_view text = token.text;
        if (text.starts_with("--")) {
            if (is_directive_comment(text)) continue;
            while (text.ends_with('\n')) text.remove_suffix(1);
            // The line break is not part of the stored text: "-- a\n" is kept as "-- a", with its
            // leading dashes.
            out.items().push_back(comment_token_dict("line", std::string(text), token.line, token.column));
        } else if (text.starts_with("/*") && text.ends_with("*/")) {
            if (is_directive_comment(text)) continue;
            out.items().push_back(comment_token_dict("block", token.text, token.line, token.column));
        }
    }
    return out;
}

}  // namespace velmora
