/*
 * Parses interval texts into numbers by unit and brings identifiers to one comparable spelling.
 * deserialize_interval passes sequences through and hands texts to read_unit_pairs, which finds
 * each unit's slot through unit_position; a false result there becomes the INVALID-INTERVAL error.
 * Both parsing and identifier handling trim the same set of blanks.
 */
#include "datamodel/expr_and_features/value_forms.hpp"

#include <array>
#include <cctype>
#include <charconv>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// The order is the layout of the result: a unit's index here is its index in the nine numbers, so
// reordering would change the meaning of each interval read from text.
constexpr std::array<std::string_view, 9> kUnits = {"YEAR",   "MONTH",       "DAY",         "HOUR",      "MINUTE",
                                                    "SECOND", "MILLISECOND", "MICROSECOND", "NANOSECOND"};

// Ignores case and accepts singular or plural: "day" and "DAYS" both give 2, and an unknown word
// gives -1.
int unit_position(std::string unit) {
    for (auto& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < kUnits.size(); ++i)
        if (unit == kUnits[i] || unit == std::string(kUnits[i]) + "S") return static_cast<int>(i);
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "N UNIT N UNIT ...": pairs separated by single blanks; nine numbers, or
// false when the text is anything else. A unit may come once.
bool read_unit_pairs(std::string_view text, Value& out) {
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b])) ++b;
    while (e > b && is_blank(text[e - 1])) --e;
    std::array<int64_t, 9> numbers{};
    std::array<bool, 9> seen{};
    size_t i = b;
    while (i < e) {
        size_t d = i;
        while (d < e && std::isdigit(static_cast<unsigned char>(text[d]))) ++d;
        // Digits must be present and be followed by exactly one space. Signs and fractions fail
        // here, as does a doubled blank between pairs, which leaves no digit at position i.
        if (d == i || d >= e || text[d] != ' ') return false;
        int64_t n = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + d, n);
        // A number too large for int64_t makes the whole text invalid instead of wrapping.
        if (ec != std::errc()) return false;
        size_t u = d + 1;
        size_t ue = u;
        while (ue < e && std::isalpha(static_cast<unsigned char>(text[ue]))) ++ue;
        if (ue == u) return false;
        int pos = unit_position(std::string(text.substr(u, ue - u)));
        if (pos < 0 || seen[static_cast<size_t>(pos)]) return false;
        seen[static_cast<size_t>(pos)] = true;
        // Pairs may come in any order, and units not named stay 0: "30 MINUTES 1 DAY" sets index 4
        // to 30 and index 2 to 1.
        numbers[static_cast<size_t>(pos)] = n;
        if (ue == e) break;
        if (text[ue] != ' ') return false;
        i = ue + 1;
    }
    out = Value::list();
    for (auto n : numbers) out.items().emplace_back(n);
    return true;
}

}  // namespace

Value deserialize_interval(const Value& interval) {
    // Items are taken as they stand; neither their count nor their kinds are checked on this path.
    if (interval.is_sequence()) return Value::list(interval.items());
    if (!interval.is_str())
        throw TypeError("an interval must be a list of numbers or a text, not " + interval.type_name());
    Value out;
    if (read_unit_pairs(interval.as_str(), out)) return out;
    throw ApplicationException("INVALID-INTERVAL", "Invalid interval: value=" + py_repr(interval));
}

std::string standardize_identifier(std::string_view identifier) {
    size_t b = 0, e = identifier.size();
    while (b < e && is_blank(identifier[b])) ++b;
    while (e > b && is_blank(identifier[e - 1])) --e;
    std::string_view s = identifier.substr(b, e - b);
    // Trimming came first, so blanks inside the quotes survive: a padded "Order Id" in double
    // quotes becomes ORDER ID. The length test keeps a lone quote character from counting as both
    // ends of a pair.
    if (s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '`')) s = s.substr(1, s.size() - 2);
    return to_upper(s);
}

}  // namespace velmora
