/*
 * Checks how literal text and plain values become typed values, and which texts are refused. Most
 * cases go through get_value_with_the_right_type, which takes a value and a target DataTypeEnum;
 * the interval, integer and boolean readers are also called directly to pin their finer rules.
 * Results are compared as values or as printed text, and refusals by exception type or by the code
 * and message of a UserException. One test swaps the process's log sink and captures standard
 * output, so both must be put back before its checks run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/log.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "translator/feature_builder/literal_values.hpp"

namespace velmora {
namespace {

// Folds the optional result into one text, so accepted and refused inputs share a table. A list
// prints with brackets and so cannot be mistaken for "None".
std::string interval(const std::string& text) {
    std::optional<Value> counts = parse_interval_string(text);
    return counts ? py_repr(*counts) : "None";
}

TEST(LiteralValuesTest, IntervalTextsGiveTheirNineCountsOrNone) {
    // The fourth row fixes the order of the counts, from years down to nanoseconds. Spaces at the
    // ends are dropped, but number and unit must be one space apart, so a double space or a tab is
    // refused. A unit may appear once, and blank text is a zero interval, not a refusal.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 DAY", "[0, 0, 1, 0, 0, 0, 0, 0, 0]"},
        {"2 hours 30 minutes", "[0, 0, 0, 2, 30, 0, 0, 0, 0]"},
        {"  3 MONTHS ", "[0, 3, 0, 0, 0, 0, 0, 0, 0]"},
        {"1 year 2 Months 3 days 4 hour 5 minute 6 seconds 7 millisecond 8 MICROSECONDS 9 nanosecond",
         "[1, 2, 3, 4, 5, 6, 7, 8, 9]"},
        {"", "[0, 0, 0, 0, 0, 0, 0, 0, 0]"},
        {"   ", "[0, 0, 0, 0, 0, 0, 0, 0, 0]"},
        {"1 day, 2 hours", "None"},
        {"1  day", "None"},
        {"1 day 2", "None"},
        {"2 WEEKS", "None"},
        {"1 day 2 days", "None"},
        {"day", "None"},
        {"x 1 day", "None"},
        {"1\tday", "None"},
        {"99999999999999999999999 days", "[0, 0, 99999999999999999999999, 0, 0, 0, 0, 0, 0]"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(interval(text), expected) << text;
}

TEST(LiteralValuesTest, ValuesTakeTheirLiteralType) {
    using D = DataTypeEnum;
    EXPECT_EQ(get_value_with_the_right_type(Value("42"), D::BIGINT), Value(42));
    EXPECT_EQ(get_value_with_the_right_type(Value(" -7 "), D::BIGINT), Value(-7));
    EXPECT_EQ(get_value_with_the_right_type(Value("2.5"), D::DOUBLE), Value(2.5));
    EXPECT_EQ(get_value_with_the_right_type(Value(3), D::DOUBLE), Value(3.0));
    EXPECT_EQ(get_value_with_the_right_type(Value(12), D::VARCHAR), Value("12"));
    EXPECT_EQ(get_value_with_the_right_type(Value("True"), D::BOOLEAN), Value(true));
    // INT text is not parsed as BIGINT text is: it comes back as text, like the DATE below.
    EXPECT_EQ(get_value_with_the_right_type(Value("5"), D::INT), Value("5"));
    EXPECT_EQ(get_value_with_the_right_type(Value("2024-01-01"), D::DATE), Value("2024-01-01"));
    EXPECT_EQ(py_repr(get_value_with_the_right_type(Value("1 day"), D::INTERVAL)), "[0, 0, 1, 0, 0, 0, 0, 0, 0]");
    EXPECT_THROW(get_value_with_the_right_type(Value("x"), D::BIGINT), ValueError);
    // An exponent mark without digits refuses the whole text; the leading 1 is not taken as the
    // number.
    EXPECT_THROW(get_value_with_the_right_type(Value("1e"), D::DOUBLE), ValueError);
}

// The sample has 25 digits, while a signed 64-bit integer holds at most 19. A detour through
// double would round it, so the digits are compared as text.
TEST(LiteralValuesTest, ABigintBeyond64BitsKeepsEveryDigit) {
    const std::string digits = "1234567890123456789012345";
    Value big = get_value_with_the_right_type(Value(digits), DataTypeEnum::BIGINT);
    EXPECT_EQ(wide_integer_digits(big), digits);
    EXPECT_EQ(py_repr(big), digits);
    // The JSON shows the digits as a bare number, without quotes.
    EXPECT_EQ(sorted_pretty_json(Value::list({big})), "[\n    " + digits + "\n]");
    EXPECT_EQ(wide_integer_digits(get_value_with_the_right_type(Value("-" + digits), DataTypeEnum::BIGINT)),
              "-" + digits);
    // The largest 64-bit values stay plain integers; one more does not.
    EXPECT_EQ(get_value_with_the_right_type(Value("9223372036854775807"), DataTypeEnum::BIGINT),
              Value(int64_t{9223372036854775807}));
    EXPECT_EQ(wide_integer_digits(get_value_with_the_right_type(Value("9223372036854775808"), DataTypeEnum::BIGINT)),
              "9223372036854775808");
    // The negative range reaches one further than the positive, so this text still fits a plain
    // integer, although its digits without the sign do not.
    EXPECT_EQ(get_value_with_the_right_type(Value("-9223372036854775808"), DataTypeEnum::BIGINT).as_int(),
              INT64_MIN);
    // As the host reads int(): leading zeros and digit separators.
    EXPECT_EQ(wide_integer_digits(parse_integer_text("000123_456_789_012_345_678_901_234")),
              "123456789012345678901234");
    // An underscore is accepted only singly between digits, so a doubled or a leading one is
    // refused.
    EXPECT_THROW(parse_integer_text("1__2"), ValueError);
    EXPECT_THROW(parse_integer_text("_1"), ValueError);
}

TEST(LiteralValuesTest, BooleansAreStrict) {
    for (const char* text : {"TRUE", "True", "true"}) EXPECT_TRUE(is_strict_true_false(Value(text)));
    EXPECT_FALSE(is_strict_true_false(Value("fAlSe")));
    EXPECT_FALSE(is_strict_true_false(Value(false)));
    // The message shows the text in lower case and in quotes: YES is reported as 'yes'.
    for (const auto& [text, shown] : std::vector<std::pair<std::string, std::string>>{{"YES", "'yes'"}, {"1", "'1'"}}) {
        try {
            is_strict_true_false(Value(text));
            // Reached only when nothing was thrown; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << text;
        } catch (const UserException& e) {
            EXPECT_EQ(e.code(), "INVALID-BOOLEAN-LITERAL");
            EXPECT_EQ(e.message(), "Invalid boolean literal: value=" + shown);
        }
    }
    // The number 1 is a TypeError, whereas the text "1" above is a UserException.
    EXPECT_THROW(is_strict_true_false(Value(1)), TypeError);
}

TEST(LiteralValuesTest, IntervalsAndTypesRefuseWhatTheyCannotRead) {
    try {
        get_value_with_the_right_type(Value("3 fortnights"), DataTypeEnum::INTERVAL);
        ADD_FAILURE();
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "INVALID-INTERVAL-LITERAL");
        EXPECT_EQ(e.message(), "Invalid interval literal: value='3 fortnights'");
    }
    try {
        get_value_with_the_right_type(Value(5), DataTypeEnum::TYPE);
        ADD_FAILURE();
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "INVALID-VALUE-FOR-LITERAL-TYPE");
        EXPECT_EQ(e.message(), "Invalid value '5' for literal type TYPE.");
    }
    // A type given as text is logged, never written on standard output.
    std::vector<LogRecord> records;
    // The sink holds a reference to records, so the previous sink is restored before the ASSERT
    // lines, which can leave the test early and destroy the vector.
    LogSink previous = set_log_sink([&](const LogRecord& record) { records.push_back(record); });
    testing::internal::CaptureStdout();
    Value read = get_value_with_the_right_type(Value("ARRAY<BIGINT>"), DataTypeEnum::TYPE);
    // Feeds the finished type back in. It must return unchanged and add no second log record,
    // hence the single record expected below.
    Value again = get_value_with_the_right_type(read, DataTypeEnum::TYPE);
    const std::string printed = testing::internal::GetCapturedStdout();
    set_log_sink(std::move(previous));
    EXPECT_EQ(printed, "");
    // ASSERT, because the next lines index records[0].
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].event, "Type is passed as a string");
    EXPECT_EQ(records[0].level, LogLevel::DEBUG);
    EXPECT_EQ(*records[0].fields.as_dict().get_text("value"), Value("ARRAY<BIGINT>"));
    ASSERT_TRUE(type_from_value(read));
    EXPECT_EQ(*type_from_value(read), *deserialize_type("ARRAY<BIGINT>"));
    EXPECT_EQ(again, read);
}

TEST(LiteralValuesTest, TheTableMapsThirtyFourKindsInOrder) {
    const auto& table = literal_equivalents();
    // ASSERT stops the test before front, back and index 18 are read from a table of another size.
    ASSERT_EQ(table.size(), 34u);
    EXPECT_EQ(table.front(), std::make_pair(std::string("IntegerLiteral"), DataTypeEnum::BIGINT));
    EXPECT_EQ(table[18], std::make_pair(std::string("ArrayConstructor"), DataTypeEnum::ARRAYBIGINT));
    EXPECT_EQ(table.back(), std::make_pair(std::string("FIELD"), DataTypeEnum::FIELD));
    EXPECT_EQ(literal_equivalent("BatchColumnLiteral"), DataTypeEnum::SQLCOLUMN);
    // A kind that is not in the table gives an empty optional, not an exception.
    EXPECT_EQ(literal_equivalent("HUGEINT"), std::nullopt);
}

}  // namespace
}  // namespace velmora
