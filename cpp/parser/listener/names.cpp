/*
 * Answers the listener's name lookups from fixed tables and turns digit text into integers. The
 * operator tables are compile-time arrays handed out as spans, and the two name lists are static
 * vectors built on the first call and returned by reference, so callers share one copy that lives
 * until the program ends. No call changes what a later call returns.
 */
#include "parser/listener/names.hpp"

#include <array>
#include <charconv>

#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

// Several tokens lead to one function: CARET() and DOUBLE_ASTERISK() both give POW, and
// EQ_DIGITS() gives EQUALS just like EQ(). The function name alone therefore does not show that a
// comparison had a precision; precision_operator_accessors() lists the tokens that do.
std::span<const std::pair<std::string_view, std::string_view>> operator_functions() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTable{{
        {"PLUS()", "ADD"},
        {"MINUS()", "SUBTRACT"},
        {"ASTERISK()", "MULTIPLY"},
        {"SLASH()", "DIVIDE"},
        {"DOUBLE_SLASH()", "DIVIDE_TYPE"},
        {"PERCENT()", "MODULO"},
        {"CARET()", "POW"},
        {"DOUBLE_ASTERISK()", "POW"},
        {"CONCAT()", "CONCAT"},
        {"EQ()", "EQUALS"},
        {"NEQ()", "NOT_EQUALS"},
        {"LT()", "LESS_THAN"},
        {"LTE()", "LESS_THAN_OR_EQUALS"},
        {"GT()", "GREATER_THAN"},
        {"GTE()", "GREATER_THAN_OR_EQUALS"},
        {"EQ_DIGITS()", "EQUALS"},
        {"NEQ_DIGITS()", "NOT_EQUALS"},
        {"LT_DIGITS()", "LESS_THAN"},
        {"LTE_DIGITS()", "LESS_THAN_OR_EQUALS"},
        {"GT_DIGITS()", "GREATER_THAN"},
        {"GTE_DIGITS()", "GREATER_THAN_OR_EQUALS"},
    }};
    return kTable;
}

std::span<const std::string_view> precision_operator_accessors() {
    static constexpr std::array<std::string_view, 6> kAccessors{
        "EQ_DIGITS()", "NEQ_DIGITS()", "LT_DIGITS()", "LTE_DIGITS()", "GT_DIGITS()", "GTE_DIGITS()"};
    return kAccessors;
}

int64_t int_of_text(std::string_view text) {
    int64_t out = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops at the first character it cannot use, so for "12a" it yields 12 without an
    // error, and only the end pointer check refuses the text. A value past 64 bits sets ec and
    // raises the same ValueError.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty())
        throw ValueError("invalid literal for int() with base 10: " + py_repr_string(text));
    return out;
}

std::string get_canonical_type(std::string_view type_str) { return canonical_type_name(type_str); }

const std::vector<std::string>& get_operators_that_look_like_functions() {
    static const std::vector<std::string> names{"ALL",       "ANY",     "ARRAY_CONCAT", "ARRAY_MERGE", "ARRAY_MERGE_JOIN",
                                                "COALESCE",  "CONCAT",  "CONCAT_WS",    "FLATTEN",     "GREATEST",
                                                "LEAST",     "MERGE",   "NONE",         "ZIP"};
    return names;
}

const std::vector<std::string>& get_bind_functions() {
    static const std::vector<std::string> names{"BIND_VALUES", "BIND_VALUE", "BIND_COLUMNS", "BIND_SQL", "BIND_SQL_OR"};
    return names;
}

}  // namespace velmora
