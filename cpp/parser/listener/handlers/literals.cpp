// Literals written in the text: one token record each, which the parent's
// parameters name by the literal's node hash.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

#include <cctype>

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

void exit_plain_literal(CustomOlvexListener& l, const ParseNode& ctx) { l.register_literal(ctx); }

[[noreturn]] void refuse_unicode_string(const std::string& text, const std::string& why) {
    throw UserException("INVALID-UNICODE-STRING-LITERAL", "Invalid Unicode string literal " + text + ": " + why);
}

// The body between the quotes of a single-quoted text that starts at `open`,
// its doubled quotes kept as they stand; `end` is moved past the closing quote.
std::string_view quoted_body(std::string_view text, size_t open, size_t& end) {
    size_t i = open + 1;
    while (i < text.size()) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                i += 2;
                continue;
            }
            end = i + 1;
            return text.substr(open + 1, i - open - 1);
        }
        ++i;
    }
    end = text.size();
    return text.substr(open + 1);
}

// The value of U&'...' (with an optional UESCAPE '<c>'), as the value of a
// plain string literal is kept: apostrophes doubled. The escape character
// followed by four hexadecimal digits, or by "+" and six, stands for that
// code point; written twice, for itself.
std::string unicode_string_value(const std::string& text) {
    size_t end = 0;
    const std::string_view body = quoted_body(text, 2, end);
    char32_t escape = U'\\';
    const std::string_view rest = std::string_view(text).substr(end);
    if (!rest.empty()) {
        const size_t open = rest.find('\'');
        size_t close = 0;
        const std::string_view quoted = open == std::string_view::npos ? rest.substr(0, 0) : quoted_body(rest, open, close);
        const std::string written = replace_all(quoted, "''", "'");
        size_t at = 0;
        const char32_t cp = written.empty() ? 0 : next_code_point(written, at);
        const bool hex = cp < 128 && std::isxdigit(static_cast<int>(cp));
        if (written.empty() || at != written.size() || hex || cp == U'+' || cp == U'\'' || cp == U'"' ||
            is_unicode_space(cp))
            refuse_unicode_string(text, "the escape character must be one character other than a hexadecimal "
                                        "digit, a plus sign, a quote or white space");
        escape = cp;
    }
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        const size_t from = i;
        const char32_t cp = next_code_point(body, i);
        if (cp != escape) {
            out.append(body.substr(from, i - from));
            continue;
        }
        size_t probe = i;
        if (probe < body.size() && next_code_point(body, probe) == escape) {
            append_utf8(out, escape);
            i = probe;
            continue;
        }
        size_t digits = 4;
        if (i < body.size() && body[i] == '+') {
            digits = 6;
            ++i;
        }
        char32_t value = 0;
        for (size_t k = 0; k < digits; ++k, ++i) {
            if (i >= body.size() || !std::isxdigit(static_cast<unsigned char>(body[i])))
                refuse_unicode_string(text, "an escape needs " + std::to_string(digits) + " hexadecimal digits");
            const char d = body[i];
            value = value * 16 + static_cast<char32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            refuse_unicode_string(text, "an escape names no character");
        if (value == U'\'') out += "''";
        else append_utf8(out, value);
    }
    return out;
}

// The formatter keeps a backticked string backticked; a Unicode string is
// kept by the text it stands for.
void exit_string_literal(CustomOlvexListener& l, const ParseNode& ctx) {
    Value details;
    const std::string text = ctx.text();
    if (text.starts_with("`"))
        details = make_dict({{"stylistic_details", make_dict({{"quote_style", Value("BACKTICK")}})}});
    else if (text.starts_with("U&'")) {
        try {
            details = make_dict({{"value", Value(unicode_string_value(text))}});
        } catch (const UserException& e) {
            // The escapes are read from the text alone; where it stands is known here.
            if (has_location(e)) throw;
            rethrow_at(e, get_error_locations(ctx));
        }
    }
    l.register_literal(ctx, details);
}

}  // namespace

void add_literal_handlers(ListenerHandlerTable& table) {
    for (const char* rule : {"IntegerLiteral", "DecimalLiteral", "DoubleLiteral", "BooleanLiteral", "BinaryLiteral"})
        table.add_exit(rule, &exit_plain_literal);
    table.add_exit("StringLiteral", &exit_string_literal);
}

}  // namespace velmora
