#include "translator/sql/literal_rendering.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <typeinfo>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/expr_and_features/value_forms.hpp"
#include "datamodel/types.hpp"
#include "shared/dialect.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

using Int = __int128;

std::string text_form(const Value& v) { return v.is_text() ? v.as_str() : py_str(v); }

std::string int_text(Int v) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    std::string digits;
    while (v != 0) {
        const int d = static_cast<int>(v % 10);
        digits += static_cast<char>('0' + (d < 0 ? -d : d));
        v /= 10;
    }
    if (negative) digits += '-';
    return std::string(digits.rbegin(), digits.rend());
}

// The shortest text that reads back as the double, never in exponent
// notation, with at least one digit after the point: 1e-06 gives 0.000001.
std::string positional(double d) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    std::string out(buf, res.ptr);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

// A number that is_plain_number_text accepts, written without an exponent
// and with every digit kept: 1.5e-3 gives 0.0015, -2E2 gives -200. Casts from
// text read no exponent on every engine. An exponent too large for any
// decimal leaves the text as it is, for the engine to refuse.
std::string plain_decimal_text(std::string_view s) {
    const size_t e = s.find_first_of("eE");
    if (e == std::string_view::npos) return std::string(s);
    std::string_view mantissa = s.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) {
        if (mantissa[0] == '-') sign = "-";
        mantissa.remove_prefix(1);
    }
    long exponent = 0;
    std::string_view power = s.substr(e + 1);
    const bool negative = !power.empty() && power[0] == '-';
    if (!power.empty() && (power[0] == '+' || power[0] == '-')) power.remove_prefix(1);
    for (char c : power) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1000) return std::string(s);
    }
    if (negative) exponent = -exponent;
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const std::string digits = std::string(whole) + std::string(fraction);
    const long at = static_cast<long>(whole.size()) + exponent;
    std::string out;
    if (at <= 0) {
        out = "0." + std::string(static_cast<size_t>(-at), '0') + digits;
    } else if (static_cast<size_t>(at) >= digits.size()) {
        out = digits + std::string(static_cast<size_t>(at) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(at)) + "." + digits.substr(static_cast<size_t>(at));
    }
    const size_t first = out.find_first_not_of('0');
    if (first == std::string::npos) out = "0";
    else if (out[first] == '.') out = out.substr(first - 1);
    else out = out.substr(first);
    return sign + out;
}

constexpr std::array<const char*, 9> kUnitNames = {"YEARS",   "MONTHS",       "DAYS",         "HOURS",      "MINUTES",
                                                   "SECONDS", "MILLISECONDS", "MICROSECONDS", "NANOSECONDS"};

// The nine components of an interval, in the order of kUnitNames.
struct Interval {
    int64_t years, months, days, hours, minutes, seconds, millis, micros, nanos;

    // seconds + milliseconds / 1000 + microseconds / 1e6 + nanoseconds / 1e9,
    // added in that order in double precision.
    double seconds_total() const {
        return static_cast<double>(seconds) + static_cast<double>(millis) / 1000.0 +
               static_cast<double>(micros) / 1000000.0 + static_cast<double>(nanos) / 1000000000.0;
    }

    Int nanoseconds_total() const {
        return static_cast<Int>(seconds) * 1000000000 + static_cast<Int>(millis) * 1000000 +
               static_cast<Int>(micros) * 1000 + static_cast<Int>(nanos);
    }

    // The seconds, milliseconds, microseconds and nanoseconds as one exact
    // decimal number of seconds, with at least one digit after the point: a
    // sum in double precision would write 9 milliseconds 1 microsecond as
    // 0.009000999999999999.
    std::string seconds_text() const {
        const Int total = nanoseconds_total();
        const Int magnitude = total < 0 ? -total : total;
        std::string fraction = int_text(magnitude % 1000000000);
        fraction = std::string(9 - fraction.size(), '0') + fraction;
        while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
        return (total < 0 ? "-" : "") + int_text(magnitude / 1000000000) + "." + fraction;
    }
};

bool parse_double(std::string_view text, double& out);

class Writer {
public:
    explicit Writer(LanguageEnum language) : language_(language), profile_(dialect_profile(language)) {}

    std::string write(const Value& node_value, int depth) {
        // A literal, the usual case, is read in place; anything else goes
        // through the general conversion, which keeps a hold on it.
        ExprPtr held;
        const Expr* node = nullptr;
        if (node_value.is_object() && node_value.as_object() && typeid(*node_value.as_object()) == typeid(LiteralExpr))
            node = static_cast<const LiteralExpr*>(node_value.as_object().get());
        else if ((held = expr_of_value(node_value)))
            node = held.get();
        if (!node) return text_form(node_value);
        if (node->is_empty()) return "NULL";
        if (!node->is_literal()) refuse(*node, "DISPLAY-LITERAL-TOKEN-NOT-LITERAL", " is not a literal!");
        TypePtr default_type;
        const Type* type = node->type().get();
        if (!type) {
            default_type = node->get_type();
            type = default_type.get();
        }
        const Value& value = node->value();
        if (type->is_array() || type->is_row()) {
            if (depth >= kMaxLiteralNesting)
                refuse(*node, "DISPLAY-LITERAL-TOKEN-TOO-DEEP", " nests literals deeper than the engine writes!");
            const char* open = type->is_array() ? profile_.literals.array_open : profile_.literals.row_open;
            const char* close = type->is_array() ? "]" : ")";
            return open + items(value, depth) + close;
        }
        if (!type->is_scalar_extended())
            refuse(*node, "DISPLAY-LITERAL-TOKEN-NOT-SCALAR-LITERAL", " is not a scalar literal!");
        return scalar(*node, *type, value);
    }

private:
    [[noreturn]] static void refuse(const Expr& node, const char* code, const std::string& what) {
        throw ApplicationException(code, "node=" + node.repr() + what);
    }

    std::string quoted(const Value& v) const { return profile_.quote_string(text_form(v)); }
    // TYPE 'text'; a text that quote_string writes as an expression has to
    // be cast instead, as no type name may stand before an expression.
    std::string typed(std::string_view type_name, const Value& v) const {
        const std::string text = text_form(v);
        if (profile_.quotes_plainly(text)) return std::string(type_name) + " " + quoted(v);
        return "CAST(" + profile_.quote_string(text) + " AS " + std::string(type_name) + ")";
    }

    std::string items(const Value& value, int depth) {
        ValueList packed;
        const ValueList* list = nullptr;
        if (value.is_sequence()) list = &value.items();
        // A numeric array held by the host in a packed form: its plain numbers.
        else if (value.is_object() && value.as_object()->iterate(packed)) list = &packed;
        else throw TypeError("a literal array value must be a list, not " + value.type_name());
        std::string out;
        for (size_t i = 0; i < list->size(); ++i) {
            if (i) out += ", ";
            out += write((*list)[i], depth + 1);
        }
        return out;
    }

    // The text of a typed literal may stand between blanks, as the engines
    // read it in a typed literal; a bare number holds none.
    static Value without_blanks(const Value& v) {
        return v.is_text() ? Value(std::string(strip_unicode_space(v.as_str()))) : v;
    }

    // A number written bare: it must read as a finite number.
    std::string bare_number(const Expr& node, const Value& v) const {
        if (v.is_int()) {
            char buf[24];
            const auto res = std::to_chars(buf, buf + sizeof buf, v.as_int());
            return std::string(buf, res.ptr);
        }
        const std::string text = text_form(v);
        if ((v.is_float() && !std::isfinite(v.as_double())) || v.is_bool() || !is_plain_number_text(text))
            refuse(node, "DISPLAY-LITERAL-TOKEN-NOT-NUMERIC-LITERAL", " is not a numeric literal!");
        return text;
    }

    std::string scalar(const Expr& node, const Type& type, const Value& value) {
        const LiteralForms& forms = profile_.literals;
        // The family is read once for the common kinds; the tests below
        // would each read it again.
        const std::optional<DataTypeEnum>& family = static_cast<const ScalarType&>(type).name_family();
        if (family == DataTypeEnum::VARCHAR) return quoted(value);
        if (family == DataTypeEnum::BIGINT) return bare_number(node, value);
        if (family == DataTypeEnum::TINYINT || family == DataTypeEnum::SMALLINT || family == DataTypeEnum::INT ||
            family == DataTypeEnum::FLOAT || family == DataTypeEnum::DOUBLE) {
            // A FLOAT literal keeps the text it was written with; an infinity
            // or not-a-number among those is written as a DOUBLE's value is.
            Value number = value;
            double d = 0;
            if (!forms.source_notation && value.is_text() && family == DataTypeEnum::FLOAT &&
                parse_double(value.as_str(), d) && !std::isfinite(d))
                number = Value(d);
            if (forms.typed_numbers) {
                const std::string& name = static_cast<const ScalarType&>(type).name();
                // Not every engine calls the single-precision type FLOAT.
                const std::string_view written = family == DataTypeEnum::FLOAT ? profile_.type_name(name) : name;
                return typed(written, number);
            }
            // Without typed literals, infinities and not-a-number only read
            // as a cast of their text.
            if (number.is_float() && !std::isfinite(number.as_double()))
                return "CAST(" + quoted(number) + " AS FLOAT64)";
            return bare_number(node, without_blanks(number));
        }
        if (type.is_decimal()) return decimal(node, static_cast<const ScalarType&>(type), value);
        if (type.is_query()) return text_form(value);
        if (type.is_keyword()) return node.get_value_str();
        if (type.is_type()) {
            const std::string text = node.get_value_type()->serialize(language_);
            if (!forms.source_notation) return text;
            return "TYPE '" + profile_.escape_string(text) + "'";
        }
        if (type.is_feature() || type.is_field()) {
            std::string written = node.get_value_feature_name();
            // The rows' writers name their fields in lower case, and the
            // dialects match a field's ASCII letters in either case but no
            // other letter: a field read by a name with other letters is
            // read by the name the row was written with.
            if (type.is_field() && !forms.source_notation && !is_ascii(written)) written = to_lower(written);
            const std::string name = olvex_identifier_to_flexible_sql(written, language_);
            if (!forms.source_notation) return name;
            return std::string(type.is_feature() ? "FEATURE '" : "FIELD '") + name + "'";
        }
        if (type.is_boolean()) {
            if (value.is_text()) return to_upper(value.as_str()) == "TRUE" ? "TRUE" : "FALSE";
            if (value.is_bool()) return node.get_value_bool() ? "TRUE" : "FALSE";
            refuse(node, "DISPLAY-LITERAL-TOKEN-NOT-BOOLEAN-LITERAL", " is not a valid boolean literal!");
        }
        if (type.is_date()) return typed("DATE", value);
        if (type.is_timestamp()) return typed("TIMESTAMP", value);
        if (type.is_interval()) return interval(value);
        if (type.is_json()) return json(value);
        if (value.is_str() && value.as_str() == "NULL") return "NULL";
        if (auto* named = dynamic_cast<const ScalarType*>(&type);
            named && (named->name() == "SQLCOLUMN" || named->name() == "SQLTABLE"))
            return quoted(value);
        if (language_ != LanguageEnum::OLVEX && language_ != LanguageEnum::QUERYPLAN)
            refuse(node, "DISPLAY-LITERAL-TOKEN-NO-SQL-FORM", " has no literal form in SQL!");
        return "-->LITERAL(" + node.str() + " : " + text_form(value) + " AS " + type.str() + ")<--";
    }

    std::string decimal(const Expr& node, const ScalarType& type, const Value& value) const {
        const DecimalLiteralForm form = profile_.literals.decimal;
        const std::string number = bare_number(node, without_blanks(value));
        if (form == DecimalLiteralForm::Bare) return number;
        const auto [default_width, default_scale] = get_decimal_default_width_and_scale();
        const std::string scale = std::to_string(type.scale().value_or(default_scale));
        const std::string width = std::to_string(type.width().value_or(default_width));
        if (form == DecimalLiteralForm::CastText)
            return "CAST('" + plain_decimal_text(number) + "' AS DECIMAL(" + width + ", " + scale + "))";
        if (form == DecimalLiteralForm::CastNumeric)
            return "CAST(ROUND(" + exact_numeric(number) + ", " + scale + ") AS " +
                   std::string(profile_.decimal_name(type.width().value_or(default_width),
                                                     type.scale().value_or(default_scale))) +
                   ")";
        return "CAST(ROUND(" + number + ", " + scale + ") AS DECIMAL(" + width + ", " + scale + "))";
    }

    // BigQuery reads a bare number with a point as a FLOAT64, which rounds
    // away the digits past its sixteenth or so and holds most fractions only
    // approximately (0.1 + 0.2 is no 0.3 there): the digits go in as a
    // decimal literal instead, NUMERIC when it holds them, else BIGNUMERIC.
    std::string exact_numeric(const std::string& number) const {
        const std::string digits = plain_decimal_text(number);
        const size_t sign = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
        const size_t point = digits.find('.');
        const size_t whole = (point == std::string::npos ? digits.size() : point) - sign;
        const size_t fraction = point == std::string::npos ? 0 : digits.size() - point - 1;
        const std::string_view name = profile_.decimal_name(static_cast<int64_t>(whole + fraction),
                                                            static_cast<int64_t>(fraction));
        return std::string(name) + " '" + digits + "'";
    }

    std::string json(const Value& value) const {
        switch (profile_.literals.json) {
            case JsonLiteralForm::ParseJson: {
                std::string text = text_form(value);
                for (char& c : text)
                    if (c == '\n' || c == '\t') c = ' ';
                return "PARSE_JSON('" + profile_.escape_string(text) + "')";
            }
            case JsonLiteralForm::Text: return quoted(value);
            case JsonLiteralForm::Typed: break;
        }
        // Trino casts a text to a JSON text value; json_parse reads it as
        // the JSON literal does.
        if (language_ == LanguageEnum::TRINO && !profile_.quotes_plainly(text_form(value)))
            return "json_parse(" + quoted(value) + ")";
        return typed("JSON", value);
    }

    // ------------------------------------------------------------ intervals

    static std::vector<int64_t> interval_numbers(const Value& value) {
        Value decoded = deserialize_interval(value);
        std::vector<int64_t> out;
        for (const Value& n : decoded.items()) {
            if (!n.is_int()) throw TypeError("an interval component must be an int, not " + n.type_name());
            out.push_back(n.as_int());
        }
        return out;
    }

    static Interval nine(std::vector<int64_t> n) {
        if (n.size() > 9) throw ValueError("too many values to unpack (expected 9)");
        n.resize(9, 0);
        return Interval{n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
    }

    std::string interval(const Value& value) const {
        std::vector<int64_t> numbers = interval_numbers(value);
        switch (profile_.literals.interval) {
            case IntervalForm::DuckDB: return duckdb_interval(nine(std::move(numbers)));
            case IntervalForm::BigQuery: return bigquery_interval(nine(std::move(numbers)));
            case IntervalForm::Trino: return trino_interval(nine(std::move(numbers)));
            case IntervalForm::UnitList: break;
        }
        // The query language reads back only positive parts; SQL dialects
        // read signed parts, and an empty interval text is refused there.
        const bool positive_only = profile_.literals.source_notation;
        std::string parts;
        for (size_t i = 0; i < numbers.size() && i < kUnitNames.size(); ++i) {
            if (numbers[i] == 0 || (positive_only && numbers[i] < 0)) continue;
            if (!parts.empty()) parts += ' ';
            parts += std::to_string(numbers[i]) + " " + kUnitNames[i];
        }
        if (parts.empty() && !positive_only) parts = "0 SECONDS";
        return "INTERVAL '" + parts + "'";
    }

    // INTERVAL 'y years m months d days h:mi:s', whose time part DuckDB reads
    // exactly only while minutes and seconds stay below 60, the hours are not
    // negative and the seconds fit in microseconds; any other interval is
    // written unit by unit, which DuckDB reads exactly whatever the numbers.
    static std::string duckdb_interval(const Interval& v) {
        const std::string head = "INTERVAL '" + std::to_string(v.years) + " years " + std::to_string(v.months) +
                                 " months " + std::to_string(v.days) + " days ";
        const Int total_us = static_cast<Int>(v.seconds) * 1000000 + static_cast<Int>(v.millis) * 1000 +
                             static_cast<Int>(v.micros) + static_cast<Int>(v.nanos) / 1000;
        const std::string s = positional(v.seconds_total());
        if (v.hours >= 0 && v.minutes >= 0 && v.minutes < 60 && v.nanos % 1000 == 0 && total_us >= 0 &&
            total_us < 60000000 && microseconds_read(s) == total_us)
            return head + std::to_string(v.hours) + ":" + std::to_string(v.minutes) + ":" + s + "'";
        // DuckDB keeps microseconds: nanoseconds that are not whole
        // microseconds round to the nearest.
        const Int sub_ns = static_cast<Int>(v.micros) * 1000 + v.nanos;
        std::string micros = int_text(sub_ns / 1000);
        if (sub_ns % 1000 != 0) {
            const Int frac = sub_ns % 1000 < 0 ? -(sub_ns % 1000) : sub_ns % 1000;
            micros = (sub_ns < 0 && sub_ns / 1000 == 0 ? "-" : "") + micros + "." +
                     std::string(frac < 100 ? (frac < 10 ? "00" : "0") : "") + int_text(frac);
        }
        return head + std::to_string(v.hours) + " hours " + std::to_string(v.minutes) + " minutes " +
               std::to_string(v.seconds) + " seconds " + std::to_string(v.millis) + " milliseconds " + micros +
               " microseconds'";
    }

    // What DuckDB reads from the seconds text of h:mi:s: the fraction cut
    // after six digits.
    static Int microseconds_read(std::string_view s) {
        const size_t dot = s.find('.');
        Int whole = 0;
        for (size_t i = 0; i < dot; ++i) {
            whole = whole * 10 + (s[i] - '0');
            if (whole > static_cast<Int>(1) << 80) return -1;
        }
        Int frac = 0;
        for (size_t i = 1; i <= 6; ++i) {
            const size_t p = dot + i;
            frac = frac * 10 + (p < s.size() ? s[p] - '0' : 0);
        }
        return whole * 1000000 + frac;
    }

    static std::string bigquery_interval(const Interval& v) {
        std::vector<std::string> parts;
        const std::pair<int64_t, const char*> units[] = {
            {v.years, "YEAR"}, {v.months, "MONTH"}, {v.days, "DAY"}, {v.hours, "HOUR"}, {v.minutes, "MINUTE"}};
        for (const auto& [n, unit] : units)
            if (n != 0) parts.push_back("INTERVAL " + std::to_string(n) + " " + unit);
        if (v.nanoseconds_total() != 0) parts.push_back("INTERVAL '" + v.seconds_text() + "' SECOND");
        if (parts.empty()) return "(INTERVAL 0 SECOND)";
        std::string out = "(";
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? " + " : "") + parts[i];
        return out + ")";
    }

    static std::string trino_interval(const Interval& v) {
        std::string out = "(";
        bool written = false;
        if (v.years != 0 || v.months != 0) {
            out += "\n    INTERVAL '" + std::to_string(v.years) + "-" + std::to_string(v.months) + "' YEAR TO MONTH";
            written = true;
        }
        if (v.days != 0 || v.hours != 0 || v.minutes != 0 || v.nanoseconds_total() != 0) {
            out += written ? "\n    + " : "\n    ";
            out += "INTERVAL '" + std::to_string(v.days) + " " + std::to_string(v.hours) + ":" +
                   std::to_string(v.minutes) + ":" + v.seconds_text() + "' DAY TO SECOND";
            written = true;
        }
        if (!written) out += "\n    INTERVAL '0' DAY";
        return out + "\n)";
    }

    LanguageEnum language_;
    const DialectProfile& profile_;
};

// The host's float(): surrounding white space, a sign, digits with
// underscores between them, inf, infinity and nan in any letter case.
bool parse_double(std::string_view text, double& out) {
    std::string_view s = strip_unicode_space(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::string clean;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_') {
            const bool between = i > 0 && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i - 1])) &&
                                 std::isdigit(static_cast<unsigned char>(s[i + 1]));
            if (!between) return false;
            continue;
        }
        if (c == '(' || c == '+' || c == '-') {
            // Signs only after an exponent mark; no nan(...) payloads.
            if (c == '(' || i == 0 || (s[i - 1] != 'e' && s[i - 1] != 'E')) return false;
        }
        clean += c;
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), d, std::chars_format::general);
    if (ptr != clean.data() + clean.size()) return false;
    if (ec == std::errc::result_out_of_range) d = std::strtod(clean.c_str(), nullptr);
    else if (ec != std::errc()) return false;
    out = negative ? -d : d;
    return true;
}

}  // namespace

std::string display_literal_token(const Value& node, LanguageEnum language) { return Writer(language).write(node, 0); }

std::string format_double_olvex(const Value& value) {
    double d = 0;
    if (value.is_int() || value.is_float() || value.is_bool()) d = value.as_double();
    else if (value.is_none() || value.is_sequence() || value.is_dict() || !parse_double(text_form(value), d))
        return text_form(value);
    if (std::isnan(d)) return "'NaN'::DOUBLE";
    if (std::isinf(d)) return d > 0 ? "'Infinity'::DOUBLE" : "'-Infinity'::DOUBLE";
    const std::string text = py_repr_float(d);
    if (text.find_first_of("eE") != std::string::npos) return text;
    if (d == std::trunc(d)) return int_text(static_cast<Int>(d)) + "e0";
    return text + "e0";
}

}  // namespace velmora
