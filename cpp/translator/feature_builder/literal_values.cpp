#include "translator/feature_builder/literal_values.hpp"

#include <array>
#include <cmath>

#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"

namespace velmora {

const std::vector<std::pair<std::string, DataTypeEnum>>& literal_equivalents() {
    using D = DataTypeEnum;
    static const std::vector<std::pair<std::string, DataTypeEnum>> table = {
        {"IntegerLiteral", D::BIGINT},       {"DecimalLiteral", D::DECIMAL},
        {"DoubleLiteral", D::DOUBLE},        {"StringLiteral", D::VARCHAR},
        {"DateTimeLiteral", D::TIMESTAMP},   {"QueryLiteral", D::QUERY},
        {"CustomIntegerLiteral", D::BIGINT}, {"CustomStringLiteral", D::VARCHAR},
        {"BooleanLiteral", D::BOOLEAN},      {"LimitRowCount", D::BIGINT},
        {"CustomLog", D::VARCHAR},           {"Feature", D::FEATURE},
        {"FeatureLiteral", D::FEATURE},      {"FieldLiteral", D::FIELD},
        {"TypeLiteral", D::TYPE},            {"KeywordLiteral", D::KEYWORD},
        {"BatchColumnLiteral", D::SQLCOLUMN}, {"BatchTableLiteral", D::SQLTABLE},
        {"ArrayConstructor", D::ARRAYBIGINT}, {"TINYINT", D::TINYINT},
        {"SMALLINT", D::SMALLINT},           {"INT", D::INT},
        {"BIGINT", D::BIGINT},               {"FLOAT", D::FLOAT},
        {"DOUBLE", D::DOUBLE},               {"DECIMAL", D::DECIMAL},
        {"DATE", D::DATE},                   {"TIMESTAMP", D::TIMESTAMP},
        {"JSON", D::JSON},                   {"INTERVAL", D::INTERVAL},
        {"BITSTRING", D::BITSTRING},         {"TYPE", D::TYPE},
        {"FEATURE", D::FEATURE},             {"FIELD", D::FIELD},
    };
    return table;
}

std::optional<DataTypeEnum> literal_equivalent(std::string_view kind) {
    for (const auto& [k, type] : literal_equivalents())
        if (k == kind) return type;
    return std::nullopt;
}

Value literal_equivalents_value() {
    Value out = Value::dict();
    for (const auto& [kind, type] : literal_equivalents()) out.as_dict().set(Value(kind), enum_value(type));
    return out;
}

namespace {

constexpr std::string_view kLogger = "velmora._engine.components.translator.antlr";

Value as_integer(const Value& value) {
    if (value.is_int() || value.is_bool()) return Value(value.as_int());
    if (value.is_str()) return parse_integer_text(value.as_str());
    if (wide_integer_digits(value)) return value;
    if (value.is_float()) {
        const double d = value.as_double();
        if (std::isnan(d)) throw ValueError("cannot convert float NaN to integer");
        if (std::isinf(d)) throw OverflowError("cannot convert float infinity to integer");
        // Beyond 64 bits the float's integral value is written out exactly.
        if (std::fabs(d) < 9.2e18) return Value(static_cast<int64_t>(d));
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", std::trunc(d));
        return Value(std::make_shared<BigInteger>(digits));
    }
    throw TypeError("int() argument must be a string, a bytes-like object or a real number, not '" +
                    value.type_name() + "'");
}

Value as_double(const Value& value) {
    if (value.is_float()) return value;
    if (value.is_int() || value.is_bool()) return Value(static_cast<double>(value.as_int()));
    if (value.is_str()) return Value(parse_float_text(value.as_str()));
    if (auto digits = wide_integer_digits(value)) return Value(parse_float_text(*digits));
    throw TypeError("float() argument must be a string or a real number, not '" + value.type_name() + "'");
}

Value as_type(const Value& value, DataTypeEnum type) {
    if (type_from_value(value)) return value;
    if (value.is_str()) {
        // Standard output carries the SQL and rows of the command line only.
        if (log_enabled(kLogger, LogLevel::DEBUG))
            log(kLogger, LogLevel::DEBUG, "Type is passed as a string",
                make_dict({{"value", value}, {"type_name", Value(enum_name(type))}}));
        return type_value(deserialize_type(value.as_str()));
    }
    throw UserException("INVALID-VALUE-FOR-LITERAL-TYPE",
                        "Invalid value '" + py_str(value) + "' for literal type " + enum_name(type) + ".");
}

}  // namespace

Value get_value_with_the_right_type(const Value& value, DataTypeEnum type) {
    switch (type) {
        case DataTypeEnum::BIGINT: return as_integer(value);
        case DataTypeEnum::DOUBLE: return as_double(value);
        case DataTypeEnum::VARCHAR: return Value(py_str(value));
        case DataTypeEnum::BOOLEAN: return Value(is_strict_true_false(value));
        case DataTypeEnum::INTERVAL: {
            if (!value.is_str()) throw TypeError("an INTERVAL literal must be a str, not " + value.type_name());
            std::optional<Value> counts = parse_interval_string(value.as_str());
            if (!counts)
                throw UserException("INVALID-INTERVAL-LITERAL", "Invalid interval literal: value=" + py_repr(value));
            // A count beyond 64 bits is read exactly, but no interval of any
            // target database holds it.
            for (const Value& count : counts->items())
                if (!count.is_int())
                    throw UserException("INVALID-INTERVAL-LITERAL",
                                        "Invalid interval literal: value=" + py_repr(value) + ": the number " +
                                            py_str(count) + " is larger than an interval can hold");
            return *counts;
        }
        case DataTypeEnum::TYPE: return as_type(value, type);
        default: return value;
    }
}

bool is_strict_true_false(const Value& value) {
    if (value.is_bool()) return value.as_bool();
    if (!value.is_str()) throw TypeError("a boolean literal must be a str or a bool, not " + value.type_name());
    const std::string lower = to_lower(value.as_str());
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw UserException("INVALID-BOOLEAN-LITERAL", "Invalid boolean literal: value=" + py_repr_string(lower));
}

std::optional<Value> parse_interval_string(std::string_view interval_string) {
    static constexpr std::array<std::string_view, 9> kUnits = {
        "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "MILLISECOND", "MICROSECOND", "NANOSECOND"};
    ValueList counts(kUnits.size(), Value(0));
    const std::string_view stripped = strip_unicode_space(interval_string);
    if (stripped.empty()) return Value::list(std::move(counts));

    static const Regex pair_pattern(R"((\d+)\s+([A-Za-z]+))", Regex::IGNORECASE);
    const std::vector<Regex::Match> pairs = pair_pattern.find_all(interval_string);
    if (pairs.empty()) return std::nullopt;
    std::array<bool, kUnits.size()> seen{};
    std::string rebuilt;
    for (const Regex::Match& m : pairs) {
        const std::string number = m.group(1), unit = m.group(2);
        const std::string upper = to_upper(unit);
        size_t position = kUnits.size();
        for (size_t i = 0; i < kUnits.size(); ++i)
            if (upper == kUnits[i] || upper == std::string(kUnits[i]) + "S") position = i;
        if (position == kUnits.size() || seen[position]) return std::nullopt;
        seen[position] = true;
        try {
            counts[position] = parse_integer_text(number);
        } catch (const ValueError&) {
            return std::nullopt;
        }
        rebuilt += number + " " + unit + " ";
    }
    if (stripped != strip_unicode_space(rebuilt)) return std::nullopt;
    return Value::list(std::move(counts));
}

}  // namespace velmora
