/*
 * Checks how a documentation example is put into one stored form and how function categories are
 * given their places in the display order. The example tests pass outputs as bare text or as
 * tuples and compare the record with the expected three-part tuple; the rejection tests expect an
 * ApplicationException for a wrong tuple length and a TypeError for a wrong kind. The order tests
 * pin exact sizes and indexes, so adding or moving a category means updating these numbers. The
 * tests need no order among themselves.
 */
#include <gtest/gtest.h>

#include <set>

#include "datamodel/display_order.hpp"
#include "datamodel/function_examples.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/function_category.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

const Value kBigint = enum_value(DataTypeEnum::BIGINT);

TEST(Example, OutputForms) {
    // The two-part output tuple gains a third part, None, so that readers of out() can rely on
    // three parts. Restrictions are left out here and must come back as an empty list, not None.
    auto e = example(Value("MULTIPLY(3, 4)"), Value("12"), Value::tuple({Value("12"), kBigint}),
                     Value("Basic multiplication"));
    EXPECT_EQ(e->out(), Value::tuple({Value("12"), kBigint, Value()}));
    EXPECT_TRUE(e->out().items()[1].is_enum());
    EXPECT_TRUE(e->restrictions().is_list() && e->restrictions().items().empty());
    EXPECT_EQ(e->output_type(), DataTypeEnum::BIGINT);

    struct Case {
        Value out;
        Value expected;
    };
    const Value dbl = enum_value(DataTypeEnum::DOUBLE);
    // The first part becomes its printed text: None gives "NULL", 32.0 keeps its fraction as
    // "32.0" and true gives "True". A bare text is taken as an output without a type, while a
    // third part such as 5 stays a number.
    const std::vector<Case> cases{
        {Value::tuple({Value(), kBigint}), Value::tuple({Value("NULL"), kBigint, Value()})},
        {Value("NULL"), Value::tuple({Value("NULL"), Value(), Value()})},
        {Value::tuple({Value(32.0), dbl, Value(5)}), Value::tuple({Value("32.0"), dbl, Value(5)})},
        {Value::tuple({Value(7), Value()}), Value::tuple({Value("7"), Value(), Value()})},
        {Value::tuple({Value(true), Value()}), Value::tuple({Value("True"), Value(), Value()})},
    };
    for (const auto& c : cases) {
        auto ex = example(Value("c"), Value("o"), c.out, Value("n"));
        EXPECT_EQ(ex->out(), c.expected);
        // Confirms the kind of the first part directly, besides the comparison with the expected
        // tuple.
        EXPECT_TRUE(ex->out().items()[0].is_str());
    }
}

TEST(Example, TupleLengthAndKinds) {
    // Lengths 2 and 3 are accepted, so 1 and 4 lie just outside the range and 0 is the empty
    // tuple.
    for (size_t n : {0u, 1u, 4u}) {
        ValueList parts(n, Value("12"));
        try {
            example(Value("c"), Value("o"), Value::tuple(parts), Value("n"));
            // Reached only if nothing was thrown; an exception of another type would leave the
            // handler below unused and fail the test too.
            FAIL() << n;
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "INVALID-OUT-TUPLE-LENGTH");
            EXPECT_EQ(e.message(), "Invalid out tuple length: " + std::to_string(n) + ", expected 2 or 3");
        }
    }
    auto refused = [](const Value& out) {
        EXPECT_THROW(example(Value("c"), Value("o"), out, Value("n")), TypeError) << py_repr(out);
    };
    // A bare number is refused, although a number inside a tuple, such as the 7 above, is turned
    // into text.
    refused(Value(12));
    refused(Value::list({Value("12"), kBigint}));
    refused(Value::tuple({Value("12"), Value("BIGINT")}));               // a type as text
    refused(Value::tuple({Value("12"), enum_value(LanguageEnum::SQL)}));  // not a data type
    // The third part must be a whole number by kind: 5.0 is refused while 5 passes.
    refused(Value::tuple({Value("12"), kBigint, Value(5.0)}));
    EXPECT_THROW(example(Value(1), Value("o"), Value("x"), Value("n")), TypeError);
    // Restrictions have to be a list; even an empty tuple is refused.
    EXPECT_THROW(example(Value("c"), Value("o"), Value("x"), Value("n"), Value::tuple()), TypeError);
    // The record checks its own fields when built directly.
    EXPECT_THROW(Example::make(Value("c"), Value("o"), Value::tuple({Value("x"), Value()}), Value("n"), Value::list()),
                 TypeError);
}

TEST(Example, RestrictionsListIsKeptOrMadeFresh) {
    Value given = Value::list({enum_value(RestrictionEnum::TRINO)});
    auto kept = example(Value("c"), Value("o"), Value("x"), Value("n"), given);
    // sequence() compares the storage, not the contents: here the record must hold the caller's
    // own list.
    EXPECT_EQ(kept->restrictions().sequence(), given.sequence());
    auto a = example(Value("c"), Value("o"), Value("x"), Value("n"), Value::list());
    auto b = example(Value("c"), Value("o"), Value("x"), Value("n"));
    EXPECT_EQ(*a, *b);
    // The records are equal, yet their empty lists are separate, so changing one record's
    // restrictions can't show up in the other.
    EXPECT_NE(a->restrictions().sequence(), b->restrictions().sequence());
}

TEST(ExamplesLabel, DefaultsToEmptyName) {
    EXPECT_EQ(examples_label()->name(), "");
    EXPECT_EQ(*examples_label(Value("NULL handling")), *ExamplesLabel::make(Value("NULL handling")));
    EXPECT_EQ(examples_label(Value("x"))->repr(), "ExamplesLabel(name='x')");
    // Leaving the name out gives the empty text, but passing None explicitly is an error.
    EXPECT_THROW(examples_label(Value()), TypeError);
}

TEST(DisplayOrder, TableShape) {
    const auto& table = display_order_table();
    ASSERT_EQ(table.size(), 69u);
    std::set<FunctionCategoryEnum> listed(table.begin(), table.end());
    // A set as large as the table proves that no category is listed twice. The next check then
    // counts the members left out: 69 listed plus 13 unlisted make 82.
    EXPECT_EQ(listed.size(), 69u);
    EXPECT_EQ(enum_info<FunctionCategoryEnum>().members.size() - listed.size(), 13u);
    EXPECT_EQ(category_order().size(), 17u);
    // These categories have no entry in the subcategory map, so their lookups have to work without
    // one.
    for (const char* bare : {"CONDITIONAL", "LOGICAL", "BITWISE", "JSON", "ROW"})
        EXPECT_FALSE(subcategory_order().contains(Value(bare))) << bare;
    EXPECT_EQ(subcategory_order().get(Value("MATH"))->as_dict().size(), 11u);

    // The caller gets a list of its own: emptying it must leave the next call's 69 items
    // untouched.
    Value copy = get_display_order();
    copy.items().clear();
    EXPECT_EQ(get_display_order().items().size(), 69u);
}

TEST(DisplayOrder, Positions) {
    using F = FunctionCategoryEnum;
    EXPECT_EQ(get_member_display_order(F::CORE__SEMANTICS), 0);
    EXPECT_EQ(get_member_display_order(F::BUSINESS__SIMULATIONS), 68);
    // UDF gets 69, the table's size, which is one past the last index, 68, and so sorts after the
    // listed categories.
    EXPECT_EQ(get_member_display_order(F::UDF), 69);
    EXPECT_EQ(get_member_display_order(F::ARRAY_OF_ROWS), 52);

    EXPECT_EQ(get_category_display_order(F::MATH__ROUNDING), 5);
    EXPECT_EQ(get_category_display_order(F::MATH__BUCKETING), 5);
    EXPECT_EQ(get_category_display_order(F::STRING__HASH), 7);
    EXPECT_EQ(get_category_display_order(F::GROUP_BY__STATISTICAL), 13);
    // The same rule for categories: 17 are listed with indexes 0 to 16, so 17 means after the
    // last.
    EXPECT_EQ(get_category_display_order(F::PERMISSION), 17);
    EXPECT_EQ(get_category_display_order(F::BUSINESS__TIME_TRAVEL), 16);

    const auto def = FunctionSubcategoryEnum::DEFAULT;
    // No subcategory at all gives 9999, whereas DEFAULT gives a small number: 11 for MATH, the
    // size of its map, and 0 for CONDITIONAL, which has no map.
    EXPECT_EQ(get_subcategory_display_order(F::MATH__ROUNDING, std::nullopt), 9999);
    EXPECT_EQ(get_subcategory_display_order(F::MATH__ROUNDING, def), 11);
    EXPECT_EQ(get_subcategory_display_order(F::CONDITIONAL, def), 0);
    EXPECT_EQ(get_subcategory_display_order(F::ARRAY_OF_ROWS, def), 1);
    EXPECT_EQ(get_subcategory_display_order(F::UDF, def), 0);
    EXPECT_EQ(subcategory_order().get(Value("WINDOW_FUNCTION"))->as_dict().get_or(Value("OFFSET")), Value(4));
}

TEST(DisplayOrder, HostValuesAreKindChecked) {
    EXPECT_EQ(get_member_display_order(enum_value(FunctionCategoryEnum::JSON)), 40);
    EXPECT_THROW(get_member_display_order(Value("JSON")), TypeError);
    EXPECT_THROW(get_category_display_order(Value()), TypeError);
    // None is accepted for the subcategory and acts like nullopt, but None for the category is a
    // TypeError.
    EXPECT_EQ(get_subcategory_display_order(enum_value(FunctionCategoryEnum::JSON), Value()), 9999);
    EXPECT_THROW(get_subcategory_display_order(enum_value(FunctionCategoryEnum::JSON), Value("DEFAULT")), TypeError);
}

}  // namespace
}  // namespace velmora
