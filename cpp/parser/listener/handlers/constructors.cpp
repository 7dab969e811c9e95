// Values built in place: typed literals (DATE '2024-01-15', INTERVAL '1 day'),
// arrays and rows. Each keeps how it was written for the formatter, and the
// discouraged spellings are strict-syntax findings.
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "datamodel/types.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/statement_support.hpp"
#include "shared/errors.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

constexpr std::string_view kLiteralTypes[] = {"TINYINT", "SMALLINT", "INT",      "BIGINT",   "FLOAT", "DOUBLE",
                                              "DECIMAL", "VARCHAR",  "BOOLEAN",  "DATE",     "TIMESTAMP",
                                              "INTERVAL", "JSON",    "TYPE",     "FEATURE",  "FIELD"};

constexpr std::string_view kNumericLiteralTypes[] = {"TINYINT", "SMALLINT", "INT",    "BIGINT",
                                                     "FLOAT",   "DOUBLE",   "DECIMAL"};

// The text of a number with its sign turned: "1.5" -> "-1.5", "-2" -> "2".
std::string negated_number_text(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "-" + text;
    if (text[first] == '-') return text.substr(0, first) + text.substr(first + 1);
    if (text[first] == '+') return text.substr(0, first) + "-" + text.substr(first + 1);
    return text.substr(0, first) + "-" + text.substr(first);
}

// How many digits a plain number text has before its decimal point, once
// leading zeros are dropped and its exponent applied: "00120.5" -> 3,
// "1.5e3" -> 4, "0.004" -> 0.
int64_t integer_digit_count(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int64_t before_point = 0;   // significant digits ahead of the point
    int64_t zeros_after = 0;    // zeros after the point ahead of the first significant digit
    bool significant = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0') significant = true;
        if (significant) ++before_point;
    }
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (text[i] != '0') significant = true;
            if (!significant) ++zeros_after;
        }
    if (!significant) return 0;
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 100000);
        if (negative) exponent = -exponent;
    }
    const int64_t magnitude = (before_point > 0 ? before_point : -zeros_after) + exponent;
    return std::max<int64_t>(magnitude, 0);
}

// The text of a numeric typed literal must read as a value of its type:
// BIGINT '1.5' has no value, and no later step could write one for it. The
// integer and floating texts are those the literal's value is read with;
// a decimal is a plain number, which every engine's decimal reads. Blanks
// around the number are allowed, as for every number read from a text.
void check_numeric_literal_text(const ParseNode& ctx, const std::string& type, const std::string& value) {
    const std::string shown = "Invalid " + type + " literal: value=" + py_repr_string(value);
    if (type == "DECIMAL") {
        const std::string_view number = strip_unicode_space(value);
        if (!is_plain_number_text(number))
            raise_user_exception(ctx, "INVALID-DECIMAL-LITERAL", shown + " is not a decimal number");
        // The literal is typed as a DECIMAL written without width and scale:
        // a number with more digits before the point than that type holds
        // is one no engine would convert, so it is refused here.
        const auto [width, scale] = get_decimal_default_width_and_scale();
        if (integer_digit_count(number) > width - scale)
            raise_user_exception(ctx, "INVALID-DECIMAL-LITERAL",
                                 shown + " does not fit DECIMAL(" + std::to_string(width) + "," +
                                     std::to_string(scale) + "), which holds " + std::to_string(width - scale) +
                                     " digits before the decimal point");
        return;
    }
    if (type == "FLOAT" || type == "DOUBLE") {
        try {
            parse_float_text(value);
        } catch (const ValueError&) {
            raise_user_exception(ctx, "INVALID-FLOAT-LITERAL", shown + " is not a floating-point number");
        }
        return;
    }
    Value number;
    try {
        number = parse_integer_text(value);
    } catch (const ValueError&) {
        raise_user_exception(ctx, "INVALID-INTEGER-LITERAL", shown + " is not an integer");
    }
    // BIGINT keeps any integer exactly; the narrower types hold their range.
    const std::pair<std::string_view, int64_t> bounds[] = {{"TINYINT", 127}, {"SMALLINT", 32767}, {"INT", 2147483647}};
    for (const auto& [name, high] : bounds)
        if (type == name && (!number.is_int() || number.as_int() > high || number.as_int() < -high - 1))
            raise_user_exception(ctx, "INVALID-INTEGER-LITERAL",
                                 shown + " lies outside the range of " + type + ", " + std::to_string(-high - 1) +
                                     " to " + std::to_string(high));
}

// The digits of a date or time field starting at `at`, at least `fewest` and
// at most `most` of them; none when fewer stand there.
std::optional<int64_t> field_at(std::string_view text, size_t& at, size_t fewest, size_t most) {
    size_t end = at;
    while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9') ++end;
    if (end - at < fewest) return std::nullopt;
    int64_t value = 0;
    for (size_t i = at; i < end; ++i) value = value * 10 + (text[i] - '0');
    at = end;
    return value;
}

bool skip(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Why a DATE or TIMESTAMP text names no moment of the calendar, or none when
// it names one. It is year-month-day, then, after a blank or a T, hours and
// minutes with optional seconds and fraction, and may end in a time zone or
// an era, which the engines read. The engines' words for the ends of time and
// for the epoch are theirs to read too.
std::optional<std::string> calendar_fault(std::string_view text, bool timestamp) {
    const std::string shape = timestamp ? " is not a timestamp of the form YYYY-MM-DD HH:MM:SS"
                                        : " is not a date of the form YYYY-MM-DD";
    text = strip_unicode_space(text);
    const std::string word = to_lower(std::string(text));
    if (word == "infinity" || word == "-infinity" || word == "epoch") return std::nullopt;
    size_t at = 0;
    const std::optional<int64_t> year = field_at(text, at, 1, 9);
    if (!year || !skip(text, at, '-')) return shape;
    const std::optional<int64_t> month = field_at(text, at, 1, 2);
    if (!month || !skip(text, at, '-')) return shape;
    const std::optional<int64_t> day = field_at(text, at, 1, 2);
    if (!day) return shape;
    if (*month < 1 || *month > 12) return " has no month " + std::to_string(*month);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = *year % 4 == 0 && (*year % 100 != 0 || *year % 400 == 0);
    const int64_t days = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
    if (*day < 1 || *day > days)
        return " has no day " + std::to_string(*day) + ": month " + std::to_string(*month) + " of " +
               std::to_string(*year) + " has " + std::to_string(days) + " days";
    if (at == text.size() || strip_unicode_space(text.substr(at)) == "(BC)") return std::nullopt;
    if (text[at] != ' ' && text[at] != 'T') return shape;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == 'T') ++at;
    const size_t time_at = at;
    const std::optional<int64_t> hour = field_at(text, at, 1, 2);
    if (!hour || !skip(text, at, ':')) return shape;
    const std::optional<int64_t> minute = field_at(text, at, 2, 2);
    if (!minute) return shape;
    std::optional<int64_t> second = 0;
    if (skip(text, at, ':')) {
        second = field_at(text, at, 2, 2);
        if (!second) return shape;
        if (skip(text, at, '.')) {
            const size_t fraction = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
            if (at == fraction) return shape;
        }
    }
    if (*hour > 23 || *minute > 59 || *second > 59)
        return " has no time " + std::string(text.substr(time_at, at - time_at));
    // A zone or an era is the engines' to read.
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const bool zone = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                          c == '-' || c == ':' || c == '/' || c == '_' || c == '(' || c == ')' || c == ' ';
        if (!zone) return shape;
    }
    return std::nullopt;
}

// Whether a text is one JSON document, as the engines read a JSON literal
// where the query runs; a comma before a closing bracket and the numbers
// NaN and Infinity, which DuckDB reads, are allowed. The open brackets are
// kept on a list of their own, so deep nesting costs no depth of calls.
bool is_json_text(std::string_view t) {
    const size_t n = t.size();
    size_t i = 0;
    auto blanks = [&] {
        while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    };
    auto digit = [&](size_t at) { return at < n && t[at] >= '0' && t[at] <= '9'; };
    auto word = [&](std::string_view w) {
        if (t.substr(i, w.size()) != w) return false;
        i += w.size();
        return true;
    };
    auto string = [&] {
        if (i >= n || t[i] != '"') return false;
        for (++i; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (++i >= n) return false;
            if (t[i] == 'u') {
                for (size_t k = 1; k <= 4; ++k)
                    if (i + k >= n || !std::isxdigit(static_cast<unsigned char>(t[i + k]))) return false;
                i += 4;
            } else if (std::string_view("\"\\/bfnrt").find(t[i]) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    };
    auto number = [&] {
        if (i < n && t[i] == '-') ++i;
        if (word("Infinity")) return true;
        if (!digit(i)) return false;
        if (t[i] == '0') ++i;
        else
            while (digit(i)) ++i;
        if (i < n && t[i] == '.') {
            if (!digit(++i)) return false;
            while (digit(i)) ++i;
        }
        if (i < n && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digit(i)) return false;
            while (digit(i)) ++i;
        }
        return true;
    };
    // After "{" or ",": a key and its colon, or the closing brace.
    auto key = [&] {
        blanks();
        if (!string()) return false;
        blanks();
        return i < n && t[i++] == ':';
    };
    std::vector<char> open;
    bool value_expected = true;
    for (;;) {
        blanks();
        if (value_expected) {
            if (i >= n) return false;
            const char c = t[i];
            if (c == '{' || c == '[') {
                ++i;
                open.push_back(c);
                blanks();
                if (i < n && t[i] == (c == '{' ? '}' : ']')) {
                    ++i;
                    open.pop_back();
                    value_expected = false;
                } else if (c == '{' && !key()) {
                    return false;
                }
                continue;
            }
            bool read;
            if (c == '"') read = string();
            else if (c == '-' || c == 'I' || (c >= '0' && c <= '9')) read = number();
            else read = word("true") || word("false") || word("null") || word("NaN");
            if (!read) return false;
            value_expected = false;
            continue;
        }
        if (open.empty()) return i == n;
        if (i >= n) return false;
        const char close = open.back() == '{' ? '}' : ']';
        if (t[i] == close) {
            ++i;
            open.pop_back();
            continue;
        }
        if (t[i++] != ',') return false;
        blanks();
        // A comma before the closing bracket is read as none.
        if (i < n && t[i] == close) continue;
        if (open.back() == '{' && !key()) return false;
        value_expected = true;
    }
}

void exit_type_constructor(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string type = get_canonical_type(l.text_of(ctx.get("datatype")));
    if (std::find(std::begin(kLiteralTypes), std::end(kLiteralTypes), type) == std::end(kLiteralTypes))
        raise_user_exception(ctx, "LITERAL-TYPE-NON-SUPPORTED", "Literal type constructor " + type + " is not supported.");
    std::string value = l.text_of(ctx.get("value"));
    if (ParseNode sign = ctx.get("sign"); sign && type == "INTERVAL") {
        value = l.text_of(sign) + " " + value;
    } else if (sign && l.text_of(sign) == "-") {
        // DOUBLE -'1.5' is minus one and a half: the sign goes into the text
        // the value is read from. Before a text, a date or a name it means
        // nothing, and dropping it would change what was written.
        if (std::find(std::begin(kNumericLiteralTypes), std::end(kNumericLiteralTypes), type) ==
            std::end(kNumericLiteralTypes))
            raise_user_exception(ctx, "LITERAL-SIGN-NOT-SUPPORTED",
                                 "A minus sign cannot stand before a " + type + " literal.");
        value = negated_number_text(value);
    }
    if (std::find(std::begin(kNumericLiteralTypes), std::end(kNumericLiteralTypes), type) !=
        std::end(kNumericLiteralTypes))
        check_numeric_literal_text(ctx, type, value);
    if (type == "JSON" && !is_json_text(value))
        raise_user_exception(ctx, "INVALID-JSON-LITERAL",
                             "Invalid JSON literal: value=" + py_repr_string(value) + " is not a JSON document");
    // Every engine refuses a day the calendar lacks where the query runs.
    if (type == "DATE" || type == "TIMESTAMP")
        if (std::optional<std::string> fault = calendar_fault(value, type == "TIMESTAMP"))
            raise_user_exception(ctx, "INVALID-" + type + "-LITERAL",
                                 "Invalid " + type + " literal: value=" + py_repr_string(value) + *fault);
    Value record = make_dict({{"function", Value("FEATURE_LITERAL")}, {"value", Value(value)}, {"type", Value(type)}});
    Dict& out = record.as_dict();
    add_positions(record, ctx);
    out.set(Value("declaration_order"), Value(l.declaration_counter++));
    out.set(Value("stylistic_form"), Value(enum_name(StylisticFormEnum::LITERAL)));
    if (l.current_query_clause) out.set(Value("query_clause"), Value(enum_name(*l.current_query_clause)));
    l.global_state().set_value(AntlrSetValue::REGISTER_TOKEN, std::move(record), l.get_hash(ctx));
}

Value written_as(const char* keyword, const char* brackets) {
    return make_dict({{"constructor_keyword", Value(keyword)}, {"constructor_brackets", Value(brackets)}});
}

void exit_array_constructor(CustomOlvexListener& l, const ParseNode& ctx) {
    const bool list = has_nodes(ctx, "LIST");
    const bool brackets = has_nodes(ctx, "LEFT_BRACKET");
    if (list) raise_syntax_infringement(ctx, "USE-ARRAY", "Use ARRAY() instead of LIST()");
    if (brackets)
        raise_syntax_infringement(ctx, "USE-PARENS-ARRAY", "Use ARRAY(...) instead of ARRAY[...] for array constructor syntax");
    l.register_feature(ctx, {.function = "ARRAY_CONSTRUCTOR",
                             .params = Value::list({l.keys(ctx.get_list("expression"))}),
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .stylistic_details = written_as(list ? "LIST" : "ARRAY", brackets ? "BRACKETS" : "PARENS")});
}

// Parameters: the fields' value keys, then their name keys (the key of an
// absent node for a field without a name).
void exit_row_constructor(CustomOlvexListener& l, const ParseNode& ctx) {
    const bool strukt = has_nodes(ctx, "STRUCT");
    const bool brackets = has_nodes(ctx, "LEFT_BRACKET");
    if (strukt) raise_syntax_infringement(ctx, "USE-ROW", "Use ROW() instead of STRUCT()");
    if (brackets)
        raise_syntax_infringement(ctx, "USE-PARENS-ROW", "Use ROW(...) instead of ROW[...] for row constructor syntax");
    NodeList fields = ctx.get_list("rowValueField");
    Value values = Value::list(), names = Value::list();
    for (const ParseNode& f : fields) values.items().push_back(Value(l.key(f.get("expr"))));
    for (const ParseNode& f : fields) names.items().push_back(Value(l.log_token(f.get("as_fieldname"), "FieldLiteral", true)));
    l.register_feature(ctx, {.function = "ROW_CONSTRUCTOR",
                             .params = Value::list({values, names}),
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .stylistic_details = written_as(strukt ? "STRUCT" : "ROW", brackets ? "BRACKETS" : "PARENS")});
}

}  // namespace

void add_constructor_handlers(ListenerHandlerTable& table) {
    table.add_exit("TypeConstructor", &exit_type_constructor);
    table.add_exit("ArrayConstructor", &exit_array_constructor);
    table.add_exit("RowConstructor", &exit_row_constructor);
}

}  // namespace velmora
