/*
 * Turns template text into a flat list of tokens in one forward pass. The text is normalised
 * first, then a lexer alternates between two modes: outside tags it copies text up to the next
 * opening delimiter into a data token, and inside a tag it cuts numbers, names, strings and
 * operators until the closing delimiter. Raw blocks and comments are handled before ordinary tags
 * and leave no tag tokens behind. A position and a line number advance together throughout, so
 * that tokens and syntax errors carry the right line. Whether the tokens make sense in sequence is
 * left to the parser.
 */
#include "shared/template/template_lexer.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cstdlib>

#include "shared/printed.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/text.hpp"

namespace velmora::tmpl {

namespace {

// Both "\r\n" and a lone "\r" become "\n", so the rest of the lexer counts lines by "\n" alone.
// Just one final newline goes: "a\r\n\r\n" becomes "a\n".
std::string normalize_newlines(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (c == '\r') {
            if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_start_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

int count_newlines(std::string_view s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Good for one run: the token list is moved out at the end. The source string is not changed after
// construction, so views into it stay valid throughout.
class Lexer {
public:
    explicit Lexer(std::string source) : src_(std::move(source)) {}

    std::vector<Token> run() {
        while (pos_ < src_.size()) {
            size_t tag = find_tag_start(pos_);
            if (tag == std::string::npos) {
                emit_data(std::string_view(src_).substr(pos_), line_);
                line_ += count_newlines(std::string_view(src_).substr(pos_));
                pos_ = src_.size();
                break;
            }
            std::string_view text = std::string_view(src_).substr(pos_, tag - pos_);
            char kind = src_[tag + 1];
            size_t after = tag + 2;
            // A sign directly after the delimiter is taken as a whitespace marker, never as an
            // operator, so `{{-1}}` yields the integer 1. A "-" trims the text before the tag; a
            // "+" is skipped and trims nothing.
            char sign = after < src_.size() && (src_[after] == '-' || src_[after] == '+') ? src_[after] : 0;
            // Raw blocks come first because their content must not be tokenised. On success
            // try_raw has already emitted the preceding text and moved the position; on false it
            // has changed nothing, and the tag is lexed as usual.
            if (kind == '%' && try_raw(tag, text)) continue;
            if (sign == '-') text = strip_unicode_space(text, false, true);
            emit_data(text, line_);
            // Counts over the source, not over `text`, since newlines trimmed by a "-" marker
            // still separate lines.
            line_ += count_newlines(std::string_view(src_).substr(pos_, tag - pos_));
            pos_ = after + (sign ? 1 : 0);
            if (kind == '#')
                lex_comment();
            else
                lex_tag(kind == '{');
        }
        // The list ends with Eof even for an empty template, and its line is the last one reached.
        tokens_.push_back(Token{TokenType::Eof, line_, {}, {}});
        return std::move(tokens_);
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw TemplateSyntaxError(message, line_); }

    // A "{" that does not open a tag is ordinary text, so the search goes on from the next one.
    size_t find_tag_start(size_t from) const {
        for (size_t i = src_.find('{', from); i != std::string::npos; i = src_.find('{', i + 1)) {
            if (i + 1 < src_.size() && (src_[i + 1] == '{' || src_[i + 1] == '%' || src_[i + 1] == '#')) return i;
        }
        return std::string::npos;
    }

    void emit_data(std::string_view text, int line) {
        if (!text.empty()) tokens_.push_back(Token{TokenType::Data, line, std::string(text), {}});
    }

    // Leading white space (Unicode) from `pos`; returns the new position.
    size_t skip_space(size_t pos) {
        while (pos < src_.size()) {
            size_t next = pos;
            char32_t cp = next_code_point(src_, next);
            if (!is_unicode_space(cp)) break;
            // Counting happens here, so this may be called only on space that is really being
            // consumed; look-ahead uses skip_space_no_count.
            if (cp == '\n') ++line_;
            pos = next;
        }
        return pos;
    }

    bool match_word(size_t& pos, std::string_view word) const {
        if (src_.compare(pos, word.size(), word) != 0) return false;
        pos += word.size();
        return true;
    }

    // `{% raw %}...{% endraw %}`: the enclosed text is data, verbatim.
    bool try_raw(size_t tag, std::string_view text) {
        size_t p = tag + 2;
        char sign = p < src_.size() && (src_[p] == '-' || src_[p] == '+') ? src_[p] : 0;
        if (sign) ++p;
        int saved_line = line_;
        p = skip_space_no_count(p);
        // This matches a prefix only. The delimiter check below rejects longer names: in `{% rawx
        // %}` the "x" is neither "-%}" nor "%}", so the tag is left to the ordinary path.
        if (!match_word(p, "raw")) return false;
        p = skip_space_no_count(p);
        bool strip_after = false;
        if (src_.compare(p, 3, "-%}") == 0) {
            strip_after = true;
            p += 3;
        } else if (src_.compare(p, 2, "%}") == 0) {
            p += 2;
        } else {
            return false;
        }
        if (sign == '-') text = strip_unicode_space(text, false, true);
        emit_data(text, line_);
        line_ = saved_line + count_newlines(std::string_view(src_).substr(pos_, p - pos_));
        // Trimming moves the start of the body and counts the newlines it passes. The later count
        // starts from this new `p`, so no newline is counted twice.
        if (strip_after) p = skip_space(p);
        // Find the end tag.
        for (size_t q = src_.find("{%", p); q != std::string::npos; q = src_.find("{%", q + 1)) {
            size_t r = q + 2;
            char end_sign = r < src_.size() && (src_[r] == '-' || src_[r] == '+') ? src_[r] : 0;
            if (end_sign) ++r;
            r = skip_space_no_count(r);
            if (!match_word(r, "endraw")) continue;
            r = skip_space_no_count(r);
            bool strip_end = false;
            if (src_.compare(r, 3, "-%}") == 0) {
                strip_end = true;
                r += 3;
            } else if (src_.compare(r, 3, "+%}") == 0) {
                r += 3;
            } else if (src_.compare(r, 2, "%}") == 0) {
                r += 2;
            } else {
                continue;
            }
            std::string_view body = std::string_view(src_).substr(p, q - p);
            if (end_sign == '-') body = strip_unicode_space(body, false, true);
            emit_data(body, line_);
            // The body and the end tag are counted together, because the tag itself may contain
            // newlines. Space trimmed after it is counted by skip_space on the next line.
            line_ += count_newlines(std::string_view(src_).substr(p, r - p));
            pos_ = strip_end ? skip_space(r) : r;
            return true;
        }
        fail("Missing end of raw directive");
    }

    // Leaves line_ alone, so a caller can look ahead and give up without having to restore it.
    size_t skip_space_no_count(size_t pos) const {
        while (pos < src_.size()) {
            size_t next = pos;
            if (!is_unicode_space(next_code_point(src_, next))) break;
            pos = next;
        }
        return pos;
    }

    void lex_comment() {
        for (size_t e = src_.find("#}", pos_); e != std::string::npos; e = src_.find("#}", e + 1)) {
            // The comparison with pos_ stops the opening marker from serving as the closing one:
            // in `{#-#}` the "-" was already consumed, so nothing after the comment is trimmed.
            bool strip = e > pos_ && src_[e - 1] == '-';
            line_ += count_newlines(std::string_view(src_).substr(pos_, e + 2 - pos_));
            pos_ = e + 2;
            if (strip) pos_ = skip_space(pos_);
            return;
        }
        // line_ has not moved yet, so the error names the line on which the comment opens.
        fail("Missing end of comment tag");
    }

    // Starts after the opening delimiter and its sign. `balance` is a stack of the closing
    // brackets still owed, with the innermost last.
    void lex_tag(bool variable) {
        tokens_.push_back(Token{variable ? TokenType::VariableBegin : TokenType::BlockBegin, line_, {}, {}});
        std::vector<char> balance;
        const char end_char = variable ? '}' : '%';
        for (;;) {
            // The end is recognised only with no bracket open. In `{{ {'a': {}} }}` the first "}}"
            // closes two dicts, popping the stack twice, and only the second ends the tag.
            if (balance.empty() && pos_ < src_.size()) {
                // "-}}" / "}}" (or "-%}", "+%}", "%}") close the tag.
                size_t p = pos_;
                bool strip = false;
                // A sign counts as a marker only if the closing delimiter follows at once.
                // Otherwise pos_ is untouched and lex_token reads the sign as an operator.
                if (src_[p] == '-') {
                    strip = true;
                    ++p;
                } else if (src_[p] == '+' && !variable) {
                    ++p;
                }
                if (p + 1 < src_.size() && src_[p] == end_char && src_[p + 1] == '}') {
                    tokens_.push_back(Token{variable ? TokenType::VariableEnd : TokenType::BlockEnd, line_, {}, {}});
                    pos_ = p + 2;
                    if (strip) pos_ = skip_space(pos_);
                    return;
                }
            }
            if (pos_ >= src_.size()) return;  // the parser reports the missing end
            size_t next = skip_space(pos_);
            // Space is skipped in a round of its own so that the closing delimiter is tested again
            // before a token is read.
            if (next != pos_) {
                pos_ = next;
                continue;
            }
            lex_token(balance);
        }
    }

    void lex_token(std::vector<char>& balance) {
        char c = src_[pos_];
        if (is_digit(c)) {
            lex_number();
            return;
        }
        // Bytes from 0x80 up may begin a name. If the character cannot start an identifier,
        // lex_name returns false and control falls through to the "unexpected char" error.
        if (is_name_start_ascii(c) || static_cast<unsigned char>(c) >= 0x80) {
            if (lex_name()) return;
        }
        if (c == '\'' || c == '"') {
            // An unterminated string also falls through, so the error reports the quote itself as
            // the unexpected character.
            if (lex_string(c)) return;
        }
        // These must be tried before the single characters, or "//" would come out as two "/"
        // tokens. A lone "!" is in neither set and is an error.
        static const char* const two_char_ops[] = {"**", "//", "==", "!=", ">=", "<="};
        for (const char* op : two_char_ops) {
            if (src_.compare(pos_, 2, op) == 0) {
                tokens_.push_back(Token{TokenType::Operator, line_, op, {}});
                pos_ += 2;
                return;
            }
        }
        static const std::string_view single_ops = "+-/*%~[](){}=<>.:|,;";
        if (single_ops.find(c) != std::string_view::npos) {
            if (c == '(' || c == '[' || c == '{') {
                // The expected closer is pushed rather than the opener, so a closing bracket is
                // checked by plain comparison: "(]" fails with "unexpected ']', expected ')'".
                balance.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
            } else if (c == ')' || c == ']' || c == '}') {
                if (balance.empty()) fail(std::string("unexpected '") + c + "'");
                if (balance.back() != c)
                    fail(std::string("unexpected '") + c + "', expected '" + balance.back() + "'");
                balance.pop_back();
            }
            tokens_.push_back(Token{TokenType::Operator, line_, std::string(1, c), {}});
            ++pos_;
            return;
        }
        size_t at = pos_;
        char32_t cp = next_code_point(src_, at);
        std::string shown;
        append_utf8(shown, cp);
        fail("unexpected char " + py_repr_string(shown) + " at " + std::to_string(pos_));
    }

    // Digits with single underscores between them: (\d+_)*\d+
    size_t scan_digits(size_t p) const {
        if (p >= src_.size() || !is_digit(src_[p])) return std::string::npos;
        while (p < src_.size() && is_digit(src_[p])) ++p;
        while (p + 1 < src_.size() && src_[p] == '_' && is_digit(src_[p + 1])) {
            ++p;
            while (p < src_.size() && is_digit(src_[p])) ++p;
        }
        return p;
    }

    void lex_number() {
        size_t start = pos_;
        // After a dot only an integer is read, so `x.0.1` gives the integers 0 and 1 with a dot
        // between them instead of the float 0.1.
        bool after_dot = start > 0 && src_[start - 1] == '.';
        if (!after_dot) {
            size_t p = scan_digits(start);
            size_t frac_end = std::string::npos;
            if (p < src_.size() && src_[p] == '.') frac_end = scan_digits(p + 1);
            size_t mant_end = frac_end != std::string::npos ? frac_end : p;
            size_t exp_end = std::string::npos;
            if (mant_end < src_.size() && (src_[mant_end] == 'e' || src_[mant_end] == 'E')) {
                size_t q = mant_end + 1;
                if (q < src_.size() && (src_[q] == '+' || src_[q] == '-')) ++q;
                exp_end = scan_digits(q);
            }
            // A float needs a fraction or an exponent with digits. "1_0.5e-3" is read whole as
            // 0.0105, "1.5e" stops after 1.5, and "1." has neither, so it becomes the integer 1
            // followed by a dot.
            size_t end = exp_end != std::string::npos ? exp_end : frac_end;
            if (end != std::string::npos) {
                std::string digits;
                for (size_t i = start; i < end; ++i)
                    if (src_[i] != '_') digits += src_[i];
                tokens_.push_back(Token{TokenType::Float, line_, digits, Value(std::strtod(digits.c_str(), nullptr))});
                pos_ = end;
                return;
            }
        }
        // Integers: 0b.., 0o.., 0x.. (underscores allowed), [1-9](_?\d)*, 0(_?0)*
        int base = 10;
        size_t p = start;
        auto is_base_digit = [&](char ch) {
            // Setting bit 0x20 folds ASCII capitals to small letters, so "0XfF" and "0xff" read
            // alike.
            char l = static_cast<char>(ch | 0x20);
            if (base == 2) return ch == '0' || ch == '1';
            if (base == 8) return ch >= '0' && ch <= '7';
            if (base == 16) return is_digit(ch) || (l >= 'a' && l <= 'f');
            return is_digit(ch);
        };
        std::string digits;
        if (src_[p] == '0' && p + 1 < src_.size()) {
            char l = static_cast<char>(src_[p + 1] | 0x20);
            base = l == 'b' ? 2 : l == 'o' ? 8 : l == 'x' ? 16 : 10;
        }
        if (base != 10) {
            size_t q = p + 2;
            while (true) {
                size_t r = q;
                if (r < src_.size() && src_[r] == '_') ++r;
                if (r < src_.size() && is_base_digit(src_[r])) {
                    digits += src_[r];
                    q = r + 1;
                } else {
                    break;
                }
            }
            // With no digit after the prefix, the prefix was not one: "0xg" becomes the integer 0
            // followed by the name "xg".
            if (digits.empty()) base = 10;  // a lone 0 followed by a name
            else p = q;
        }
        if (base == 10) {
            char first = src_[p];
            digits += first;
            ++p;
            while (true) {
                size_t r = p;
                if (r < src_.size() && src_[r] == '_') ++r;
                // After a leading zero only more zeros belong to the number, so "007" gives two
                // integers, 0 from "00" and then 7.
                if (r < src_.size() && (first == '0' ? src_[r] == '0' : is_digit(src_[r]))) {
                    digits += src_[r];
                    p = r + 1;
                } else {
                    break;
                }
            }
        }
        int64_t value = 0;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        // The value must fit a signed 64-bit integer, at most 9223372036854775807. A minus is a
        // separate operator and plays no part in this check.
        if (res.ec != std::errc()) fail("integer literal too large");
        tokens_.push_back(Token{TokenType::Integer, line_, src_.substr(start, p - start), Value(value)});
        pos_ = p;
    }

    // Takes the longest run of identifier characters by the Unicode XID properties, with a
    // shortcut for ASCII. Returns false, consuming nothing, if the first character cannot start a
    // name.
    bool lex_name() {
        size_t p = pos_;
        bool first = true;
        while (p < src_.size()) {
            char c = src_[p];
            if (static_cast<unsigned char>(c) < 0x80) {
                if (!(is_name_start_ascii(c) || (!first && is_digit(c)))) break;
                ++p;
            } else {
                size_t q = p;
                char32_t cp = next_code_point(src_, q);
                UProperty prop = first ? UCHAR_XID_START : UCHAR_XID_CONTINUE;
                if (!u_hasBinaryProperty(static_cast<UChar32>(cp), prop)) break;
                p = q;
            }
            first = false;
        }
        if (p == pos_) return false;
        tokens_.push_back(Token{TokenType::Name, line_, src_.substr(pos_, p - pos_), {}});
        pos_ = p;
        return true;
    }

    bool lex_string(char quote) {
        size_t p = pos_ + 1;
        while (p < src_.size() && src_[p] != quote) {
            if (src_[p] == '\\') {
                if (p + 1 >= src_.size()) return false;
                // Stepping over the escaped character keeps an escaped quote from ending the
                // string, as in 'a\'b'.
                p += 2;
            } else {
                ++p;
            }
        }
        if (p >= src_.size()) return false;
        std::string_view raw = std::string_view(src_).substr(pos_ + 1, p - pos_ - 1);
        // The token takes the line of the opening quote, and so does an error raised while
        // decoding; newlines inside the string are added only afterwards.
        tokens_.push_back(Token{TokenType::String, line_, decode_string(raw), {}});
        line_ += count_newlines(raw);
        pos_ = p + 1;
        return true;
    }

    // Escapes are read as the host reads an ASCII text in which every
    // non-ASCII character has first been written as its \x, \u or \U escape.
    std::string decode_string(std::string_view raw) {
        std::string ascii;
        ascii.reserve(raw.size());
        for (size_t i = 0; i < raw.size();) {
            unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c < 0x80) {
                ascii += static_cast<char>(c);
                ++i;
                continue;
            }
            // For example "é" is written as \xe9 and decoded back to U+00E9 below. If a backslash
            // stands before it, the pair becomes \\xe9, which decodes to a backslash and the plain
            // text "xe9".
            char32_t cp = next_code_point(raw, i);
            char buf[16];
            if (cp < 0x100)
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
            else if (cp < 0x10000)
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
            else
                std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
            ascii += buf;
        }
        std::string out;
        out.reserve(ascii.size());
        // Reads exactly `count` hex digits, and fails on a shorter run or any other character.
        // Eight digits just fill the 32 bits of `cp`, so the range check can wait until
        // afterwards.
        auto hex_value = [&](size_t at, int count, char32_t& cp) {
            if (at + static_cast<size_t>(count) > ascii.size()) return false;
            cp = 0;
            for (int k = 0; k < count; ++k) {
                char h = ascii[at + static_cast<size_t>(k)];
                int d = is_digit(h) ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
                if (d < 0) return false;
                cp = cp * 16 + static_cast<char32_t>(d);
            }
            return true;
        };
        for (size_t i = 0; i < ascii.size(); ++i) {
            char c = ascii[i];
            if (c != '\\' || i + 1 >= ascii.size()) {
                out += c;
                continue;
            }
            char e = ascii[++i];
            switch (e) {
                // An escaped newline joins two lines: neither character reaches the value.
                case '\n': break;
                case '\\': out += '\\'; break;
                case '\'': out += '\''; break;
                case '"': out += '"'; break;
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'v': out += '\v'; break;
                case 'x':
                case 'u':
                case 'U': {
                    int count = e == 'x' ? 2 : e == 'u' ? 4 : 8;
                    char32_t cp = 0;
                    if (!hex_value(i + 1, count, cp)) fail(std::string("truncated \\") + e + " escape");
                    if (cp > 0x10FFFF) fail("illegal Unicode character");
                    append_utf8(out, cp);
                    // Leaves `i` on the last digit, since the loop's own increment moves past it.
                    // The \N case does the same with the closing brace.
                    i += static_cast<size_t>(count);
                    break;
                }
                case 'N': {
                    size_t close = ascii.find('}', i + 2);
                    if (i + 1 >= ascii.size() || ascii[i + 1] != '{' || close == std::string::npos)
                        fail("malformed \\N character escape");
                    std::string name = ascii.substr(i + 2, close - i - 2);
                    UErrorCode status = U_ZERO_ERROR;
                    UChar32 cp = u_charFromName(U_EXTENDED_CHAR_NAME, name.c_str(), &status);
                    if (U_FAILURE(status) || cp < 0) fail("unknown Unicode character name");
                    append_utf8(out, static_cast<char32_t>(cp));
                    i = close;
                    break;
                }
                default:
                    // Octal escapes take up to three digits: \101 runs 1, 8, 65 and gives "A", and
                    // a fourth digit is plain text. Other unknown escapes keep their backslash, so
                    // \d stays \d.
                    if (e >= '0' && e <= '7') {
                        char32_t cp = static_cast<char32_t>(e - '0');
                        for (int k = 0; k < 2 && i + 1 < ascii.size() && ascii[i + 1] >= '0' && ascii[i + 1] <= '7'; ++k)
                            cp = cp * 8 + static_cast<char32_t>(ascii[++i] - '0');
                        append_utf8(out, cp);
                    } else {
                        out += '\\';
                        out += e;
                    }
            }
        }
        return out;
    }

    std::string src_;
    // Byte offset of the next unread character. Whatever moves it over newlines must add them to
    // line_ as well.
    size_t pos_ = 0;
    int line_ = 1;
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) { return Lexer(normalize_newlines(source)).run(); }

std::string describe_token(const Token& token) {
    switch (token.type) {
        case TokenType::Data: return "template data / text";
        case TokenType::VariableBegin: return "begin of print statement";
        case TokenType::VariableEnd: return "end of print statement";
        case TokenType::BlockBegin: return "begin of statement block";
        case TokenType::BlockEnd: return "end of statement block";
        // Names and operators are described by their own text, so a message shows what was
        // written; other kinds get a fixed phrase.
        case TokenType::Name:
        case TokenType::Operator: return token.text;
        case TokenType::String: return "string";
        case TokenType::Integer: return "integer";
        case TokenType::Float: return "float";
        case TokenType::Eof: return "end of template";
    }
    return "token";
}

}  // namespace velmora::tmpl
