/*
 * Checks how a common type is found for a list of types: integers resolve to one of the given
 * objects, decimals and rows are widened into a new type, and other mixes are reported through a
 * callback. T parses type text, and the results go through unify_types, widen_type or the integer
 * helper. Pointers are compared where the very same object must come back, and serialized text or
 * dereferenced values where a new type is built. The callback either throws, which ends
 * unification, or records the call and returns, which lets it carry on.
 */
#include "datamodel/type_unification.hpp"

#include <gtest/gtest.h>

#include "shared/exceptions.hpp"

namespace velmora {
namespace {

TypePtr T(std::string_view text) { return deserialize_type(text); }

struct Raised {
    std::vector<std::pair<std::string, std::string>> calls;
    // The lambda captures this, so the Raised object must stay in place and outlive the function
    // it hands out.
    UnifyRaiseFn fn() {
        return [this](const std::string& code, const std::string& message) { calls.emplace_back(code, message); };
    }
};

[[noreturn]] void raise_user(const std::string& code, const std::string& message) { throw UserException(code, message); }

TEST(Unification, IntegersTakeTheWidestObject) {
    auto tiny = T("TINYINT"), big = T("BIGINT"), small = T("SMALLINT");
    EXPECT_EQ(unify_types({tiny, big, small}, "C", "M", raise_user), big);
    // Two separate INT objects tie, and the pointer comparison shows that the earlier one wins.
    auto int1 = T("INT"), int2 = T("INT");
    EXPECT_EQ(unify_types({int1, int2}, "C", "M", raise_user), int1);
    EXPECT_EQ(get_xxxint_type_from_xxxint_types(big, tiny), big);
    EXPECT_EQ(get_xxxint_type_from_xxxint_types(small, big), big);
    auto single = T("VARCHAR");
    EXPECT_EQ(unify_types({single}, "C", "M", raise_user), single);
}

TEST(Unification, DecimalsAndRowsWidenIntoNewTypes) {
    auto a = T("DECIMAL(10,2)"), b = T("DECIMAL(5,4)#E");
    auto d = unify_types({a, b}, "C", "M", raise_user);
    // Precision and scale are each maximised on their own: max(10,5) is 10 and max(2,4) is 4. The
    // #E suffix of the second input does not reach the result.
    EXPECT_EQ(d->serialize(LanguageEnum::OLVEX), "DECIMAL(10,4)");
    EXPECT_NE(d, a);
    auto r = unify_types({T("ROW<a INT, b DECIMAL(5,2)>"), T("ROW<a BIGINT, b DECIMAL(8,1)>")}, "C", "M", raise_user);
    EXPECT_EQ(*r, *T("ROW<a BIGINT, b DECIMAL(8,2)>"));
    // Widening pairs fields up to the shorter row and keeps the first row's names.
    auto w = widen_type(T("ROW<x INT, y INT, z INT>"), T("ROW<p BIGINT, q TINYINT>"));
    // x pairs with p and takes BIGINT, y with q keeps INT because TINYINT is narrower, and z has
    // no partner, so it is dropped.
    EXPECT_EQ(w->serialize(LanguageEnum::OLVEX), "ROW<x BIGINT, y INT>");
    auto first = T("ARRAY<INT>");
    // Array elements are not widened: the first array comes back as the same object although the
    // second has the wider element.
    EXPECT_EQ(widen_type(first, T("ARRAY<BIGINT>")), first);
    EXPECT_EQ(widen_type(T("INT"), T("DECIMAL(3,1)"))->serialize(LanguageEnum::OLVEX), "INT");
}

// The key leaves out what widening can settle, namely integer width and decimal precision, at the
// top level and inside nested rows. An array keeps its element type in full, so arrays with
// different elements count as mixed.
TEST(Unification, ComparisonKeys) {
    EXPECT_EQ(normalize_type_for_comparison(*T("DECIMAL(3,1)#E")), "DECIMAL");
    EXPECT_EQ(normalize_type_for_comparison(*T("SMALLINT")), "XXXINT");
    EXPECT_EQ(normalize_type_for_comparison(*T("ROW<\"Ab\" INT, c ROW<d DECIMAL(1,0)>>")), "ROW<Ab XXXINT, c ROW<d DECIMAL>>");
    EXPECT_EQ(normalize_type_for_comparison(*T("ARRAY<DECIMAL(3,1)>")), "ARRAY<DECIMAL(3,1)>");
}

TEST(Unification, MixedTypesGoThroughRaiseFn) {
    struct Case {
        std::vector<std::string> texts;
        std::string message;
    };
    // The message lists the inputs in order with duplicates kept, as INT shows twice in the second
    // case, and a single quote inside a type is escaped with a backslash. Rows must agree in field
    // names, order and count.
    const std::vector<Case> cases = {
        {{"BIGINT", "VARCHAR"}, "Mixed: ['BIGINT', 'VARCHAR']"},
        {{"INT", "DECIMAL(10,2)", "INT"}, "Mixed: ['INT', 'DECIMAL(10,2)', 'INT']"},
        {{"ARRAY<INT>", "ARRAY<BIGINT>"}, "Mixed: ['ARRAY<INT>', 'ARRAY<BIGINT>']"},
        {{"ROW<a INT>", "ROW<\"A\" INT>"}, "Mixed: ['ROW<a INT>', 'ROW<a INT>']"},
        {{"ROW<a INT, b INT>", "ROW<b INT, a INT>"}, "Mixed: ['ROW<a INT, b INT>', 'ROW<b INT, a INT>']"},
        {{"ROW<a INT>", "ROW<a INT, b INT>"}, "Mixed: ['ROW<a INT>', 'ROW<a INT, b INT>']"},
        {{"VARCHAR#\"it's\"", "INT"}, "Mixed: ['VARCHAR#\"it\\'s\"', 'INT']"},
    };
    for (const auto& c : cases) {
        std::vector<TypePtr> types;
        for (const auto& t : c.texts) types.push_back(T(t));
        Raised raised;
        unify_types(types, "X-MIXED-TYPES", "Mixed", raised.fn());
        // One call is expected however many types differ, and the fatal check keeps calls[0] from
        // being read on an empty vector.
        ASSERT_EQ(raised.calls.size(), 1u) << c.message;
        EXPECT_EQ(raised.calls[0].first, "X-MIXED-TYPES");
        EXPECT_EQ(raised.calls[0].second, c.message);
    }
    // A raise_fn that returns lets the widening go on: INT with a DECIMAL gives the INT.
    auto i = T("INT");
    Raised raised;
    EXPECT_EQ(unify_types({i, T("DECIMAL(10,2)")}, "C", "M", raised.fn()), i);
    try {
        unify_types({T("INT"), T("VARCHAR")}, "CASE_WHEN-MIXED-TYPES", "Branches differ", raise_user);
        ADD_FAILURE();
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "CASE_WHEN-MIXED-TYPES");
    }
}

TEST(Unification, IntegerWideningRefusesOtherTypes) {
    // Both orders are tried, so a check of just one operand would not pass.
    for (auto [a, b] : {std::pair{"VARCHAR", "BIGINT"}, std::pair{"BIGINT", "VARCHAR"}}) {
        try {
            get_xxxint_type_from_xxxint_types(T(a), T(b));
            ADD_FAILURE();
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "TYPE-NOT-XXXINT");
            // Starting from a std::string makes each + a concatenation, since a and b are plain
            // character pointers.
            EXPECT_EQ(e.message(), std::string("Type expr1_type=ScalarType(name='") + a +
                                       "') or expr2_type=ScalarType(name='" + b + "') is not a xxxint");
        }
    }
}

}  // namespace
}  // namespace velmora
