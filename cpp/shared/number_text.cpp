/*
 * Turns number texts into engine values by way of a shared cleanup: strip whitespace, take off one
 * sign, drop digit separators, then convert with from_chars. An integer that overflows 64 bits
 * keeps its exact digits in a BigInteger, while a float out of range becomes an infinity or zero.
 * The plain-number check shares none of that cleanup and scans the text as it stands, accepting
 * neither blanks nor underscores.
 */
#include "shared/number_text.hpp"

#include <charconv>
#include <cstdlib>
#include <functional>

#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text without the underscores that stand alone between two digits;
// none when an underscore stands anywhere else.
std::optional<std::string> without_digit_separators(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '_') {
            out += s[i];
            continue;
        }
        // The bounds are tested first, so both neighbours exist when read. "1_000" gives "1000";
        // "_1", "1_" and "1__0" are refused.
        if (i == 0 || i + 1 >= s.size() || !is_digit(s[i - 1]) || !is_digit(s[i + 1])) return std::nullopt;
    }
    return out;
}

// Takes a leading sign off `s`; true when it was a minus.
bool take_sign(std::string_view& s) {
    if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
    const bool negative = s[0] == '-';
    s.remove_prefix(1);
    return negative;
}

}  // namespace

// Comparing texts compares numbers only while the digits carry no leading zeros or plus sign, the
// form parse_integer_text builds.
bool BigInteger::equals(const Object& other) const {
    auto* o = dynamic_cast<const BigInteger*>(&other);
    return o && o->digits_ == digits_;
}

size_t BigInteger::hash() const { return std::hash<std::string>{}(digits_); }

Value parse_integer_text(std::string_view text) {
    auto refuse = [&text]() -> ValueError {
        return ValueError("invalid literal for int() with base 10: " + py_repr_string(text));
    };
    std::string_view s = strip_unicode_space(text);
    const bool negative = take_sign(s);
    std::optional<std::string> digits = without_digit_separators(s);
    if (!digits || digits->empty()) throw refuse();
    // Without this check "12a" would stop from_chars early and end up as a BigInteger.
    for (char c : *digits)
        if (!is_digit(c)) throw refuse();
    // "-007" becomes "-7"; a text of zeros only has no such position and becomes "0", without a
    // sign.
    const size_t first = digits->find_first_not_of('0');
    const std::string magnitude = first == std::string::npos ? "0" : digits->substr(first);
    const std::string signed_digits = (negative && magnitude != "0" ? "-" : "") + magnitude;
    int64_t out = 0;
    auto [ptr, ec] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), out);
    if (ec == std::errc() && ptr == signed_digits.data() + signed_digits.size()) return Value(out);
    // Only overflow is left here: 9223372036854775807 still fits, 9223372036854775808 does not.
    return Value(std::make_shared<BigInteger>(signed_digits));
}

double parse_float_text(std::string_view text) {
    auto refuse = [&text]() -> ValueError {
        return ValueError("could not convert string to float: " + py_repr_string(text));
    };
    std::string_view s = strip_unicode_space(text);
    const bool negative = take_sign(s);
    // One sign is already gone, so a second one, as in "--1", must be refused before from_chars
    // would accept a minus.
    std::optional<std::string> plain = without_digit_separators(s);
    // from_chars also reads "nan(...)" and hexadecimal forms the host refuses.
    if (!plain || plain->empty() || plain->find_first_of("(+-") == 0 || plain->find('(') != std::string::npos ||
        plain->find_first_of("xX") != std::string::npos)
        throw refuse();
    double out = 0;
    auto [ptr, ec] = std::from_chars(plain->data(), plain->data() + plain->size(), out);
    if (ptr != plain->data() + plain->size()) throw refuse();
    // Out of range: the host gives an infinity or zero, as strtod does.
    if (ec == std::errc::result_out_of_range) out = std::strtod(plain->c_str(), nullptr);
    else if (ec != std::errc()) throw refuse();
    // Applied last, so "-0" keeps its negative zero and "-1e999" gives negative infinity.
    return negative ? -out : out;
}

bool is_plain_number_text(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts both sides of the point together: "5." and ".5" pass, "." fails.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

std::optional<std::string> wide_integer_digits(const Value& v) {
    if (!v.is_object()) return std::nullopt;
    return json_object_hook().integer_text(*v.as_object());
}

}  // namespace velmora
