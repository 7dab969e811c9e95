/*
 * Checks names, escapes control characters, replaces and splits texts, and parses durations, all
 * in free functions that share only a constant byte table. The list forms of replacement feed the
 * result of one single replacement into the next. Both forms of quote-aware transformation end in
 * the same scanner, which steps by code point, as does replacement of an empty text, so that a
 * multi-byte character is handled as one unit.
 */
#include "shared/string_utils.hpp"

#include <array>
#include <charconv>
#include <cstdlib>

#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"

namespace velmora {

namespace {

// What each byte may be in a name: bit 1 a first character (letters and
// digits), bit 0 a later one (also _ . / : @ #); bit 2 marks a byte of a
// non-ASCII character, which only the pattern reads.
constexpr unsigned char kLater = 1, kFirst = 2, kNonAscii = 4;
// Computed at compile time. Index it only through unsigned char: where char is signed, a byte from
// 0x80 up would give a negative index.
constexpr std::array<unsigned char, 256> kNameByte = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool mark = c == '_' || c == '.' || c == '/' || c == ':' || c == '@' || c == '#';
        // So 'a' and '7' get 3, '.' gets 1, a byte from 0x80 up gets 4, and a space or line break
        // gets 0.
        table[static_cast<size_t>(c)] = c >= 0x80 ? kNonAscii : alnum ? (kFirst | kLater) : mark ? kLater : 0;
    }
    return table;
}();

}  // namespace

bool is_valid_name(std::string_view value) {
    // Every feature lookup checks its name: an ASCII text is read here, as
    // the pattern reads it (its "$" also matches before one final line
    // break); a text with any other character goes through the pattern
    // itself. Each byte is one table read, with no branch per byte.
    std::string_view text = value;
    // Only one break is dropped: "a\n" passes, while "a\n\n" keeps a break whose table entry 0
    // refuses it.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) return false;
    const unsigned char first = kNameByte[static_cast<unsigned char>(text[0])];
    // One refused byte clears the bit in `later` for good, as the space in "a b" does; one
    // non-ASCII byte marks `any`. For a single character `later` stays set and `first` decides.
    unsigned char later = kLater, any = first;
    for (size_t i = 1; i < text.size(); ++i) {
        const unsigned char b = kNameByte[static_cast<unsigned char>(text[i])];
        later &= b;
        any |= b;
    }
    // Tested before the result below, because a non-ASCII byte clears `later` too. The pattern
    // gets the untrimmed value and treats the final break itself.
    if (any & kNonAscii) {
        static const Regex valid_name(kValidNamePattern);
        return valid_name.match(value).has_value();
    }
    return (first & kFirst) && (later & kLater);
}

bool is_name_character(char c) { return (kNameByte[static_cast<unsigned char>(c)] & kLater) != 0; }

std::string invalid_feature_name_message(std::string_view name) {
    return "Feature name " + std::string(name) +
           " is not valid: a feature name holds only ASCII letters, digits and _ . / : @ #.";
}

// A backslash passes unchanged, so a line break and a written \n look alike in the result, which
// therefore cannot be converted back.
std::string escape_control_characters(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // With a signed char, bytes from 0x80 up would be negative and fall under the test for
        // values below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // C1 controls, U+0080 to U+009F (NEL among them).
            const auto low = static_cast<unsigned char>(text[++i]);
            // In this range the second UTF-8 byte equals the code point: U+0085 is c2 85 and
            // becomes \x85.
            out += "\\x";
            out += hex[low >> 4];
            out += hex[low & 0xf];
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            // Skips the two continuation bytes; the loop's own step passes the lead byte.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool is_like(std::string_view pattern, std::string_view content) {
    std::string expr = "^";
    for (char c : pattern) {
        // The other characters keep their regular expression meaning: "a%c" becomes "^a(.*)c$",
        // and a "." matches more than a dot.
        if (c == '%') expr += "(.*)";
        else expr += c;
    }
    expr += '$';
    return Regex(expr).match(content).has_value();
}

std::string replace_at_start(std::string_view original_str, std::string_view string_to_replace,
                             std::string_view replacement) {
    // Every text starts with an empty prefix, so an empty `string_to_replace` puts the replacement
    // in front.
    if (!original_str.starts_with(string_to_replace)) return std::string(original_str);
    return std::string(replacement) + std::string(original_str.substr(string_to_replace.size()));
}

std::string replace_all(std::string_view text, std::string_view old, std::string_view with) {
    std::string out;
    // The search below would never advance on an empty `old`. Here "ab" with "-" gives "-a-b-",
    // and an empty text gives "-".
    if (old.empty()) {
        // Between every two characters, not bytes.
        out += with;
        for (size_t i = 0; i < text.size();) {
            size_t start = i;
            next_code_point(text, i);
            out.append(text.substr(start, i - start));
            out += with;
        }
        return out;
    }
    size_t pos = 0;
    // The search resumes behind each hit, so inserted text is not searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (size_t hit; (hit = text.find(old, pos)) != std::string_view::npos; pos = hit + old.size()) {
        out.append(text.substr(pos, hit - pos));
        out += with;
    }
    out.append(text.substr(pos));
    return out;
}


std::string replace_multiple(std::string_view original_str, const std::vector<std::string>& strings_to_replace,
                             std::string_view replace_by) {
    std::string out(original_str);
    for (const std::string& old : strings_to_replace) out = replace_all(out, old, replace_by);
    return out;
}

std::string replace_multiple_at_start(std::string_view original_str,
                                      const std::vector<std::string>& strings_to_replace,
                                      std::string_view replace_by) {
    std::string out(original_str);
    // Does not stop at the first match: with "a." and "b." replaced by nothing, "a.b.x" becomes
    // "x", but in the opposite list order "b.x".
    for (const std::string& prefix : strings_to_replace) out = replace_at_start(out, prefix, replace_by);
    return out;
}

std::pair<std::optional<std::string>, std::string> get_namespace(std::string_view feature_name) {
    size_t dot = feature_name.rfind('.');
    if (dot == std::string_view::npos) return {std::nullopt, std::string(feature_name)};
    // "a.b.c" gives "a.b" and "c"; ".c" gives an empty namespace, which differs from none.
    return {std::string(feature_name.substr(0, dot)), std::string(feature_name.substr(dot + 1))};
}

std::string transform_outside_quotes(std::string_view text,
                                     const std::function<std::string(std::string_view)>& transform) {
    std::string out;
    bool in_single = false, in_backtick = false;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t cp = next_code_point(text, i);
        std::string_view ch = text.substr(start, i - start);
        // A doubled quote closes and reopens the span at once, so 'it''s' stays untouched. A
        // backslash has no effect on a quote, and an unclosed quote leaves the rest of the text as
        // it is.
        if (cp == '\'' && !in_backtick) {
            in_single = !in_single;
            out += ch;
        } else if (cp == '`' && !in_single) {
            in_backtick = !in_backtick;
            out += ch;
        } else if (in_single || in_backtick) {
            out += ch;
        } else {
            out += transform(ch);
        }
    }
    return out;
}

std::string transform_outside_quotes(std::string_view text, const Value& transform_function) {
    if (!transform_function.is_object())
        throw TypeError("'" + transform_function.type_name() + "' object is not callable");
    const Object& fn = *transform_function.as_object();
    return transform_outside_quotes(text, [&](std::string_view ch) {
        // Called once per unquoted character, with that character as the only argument; an
        // exception from it ends the whole transformation.
        Value result = fn.call({Value(ch)}, Dict());
        if (!result.is_text())
            throw TypeError("transform_function must return a str, not " + result.type_name());
        return result.as_str();
    });
}

std::optional<double> parse_duration(std::string_view s) {
    // ASCII digits only: a number in another script is not a duration.
    static const Regex duration("^([0-9]+(?:\\.[0-9]+)?)(ms|s|m|h|d)$");
    // A sign, a space, an exponent or a missing leading digit, as in ".5s", gives no match.
    auto m = duration.match(s);
    if (!m) return std::nullopt;
    const std::string number = m->group(1), unit = m->group(2);
    double value = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves `value` at 0 when out of range; strtod instead yields infinity for a
    // number too large.
    if (res.ec == std::errc::result_out_of_range) value = std::strtod(number.c_str(), nullptr);
    // "1.5h" gives 1.5 * 3600 = 5400; the last factor is for "d", the only unit left.
    double factor = unit == "ms" ? 0.001 : unit == "s" ? 1 : unit == "m" ? 60 : unit == "h" ? 3600 : 86400;
    return value * factor;
}

}  // namespace velmora
