/*
 * Checks the rules attached to three enumerations: the ranking, mutability and allowed transitions
 * of feature statuses, the splitting of function category names, and the SQLGlot name of a
 * language. Most expectations are written out as tables, so adding a member or changing a rule
 * means extending the matching table.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <tuple>

#include "shared/exceptions.hpp"
#include "shared/feature_status.hpp"
#include "shared/function_category.hpp"
#include "shared/dialect.hpp"

namespace velmora {
namespace {

using S = FeatureStatusEnum;
// The position in this array is the column number in the Transitions table, so reordering it would
// change what each row there means. It is not the rank order.
const S kAllStatuses[] = {S::TMP, S::DEV, S::BETA, S::ACTIVE, S::DEPRECATED, S::HARD_DEPRECATED};

TEST(FeatureStatus, RanksFormATotalOrder) {
    // The index serves as the expected rank, and all 36 pairs are compared, including each status
    // with itself, which must give false. HARD_DEPRECATED at 2 outranks DEV at 1 but not
    // DEPRECATED at 3.
    const S ascending[] = {S::TMP, S::DEV, S::HARD_DEPRECATED, S::DEPRECATED, S::BETA, S::ACTIVE};
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = 0; j < 6; ++j)
            EXPECT_EQ(is_greater_than(ascending[i], ascending[j]), i > j)
                << enum_name(ascending[i]) << " vs " << enum_name(ascending[j]);
}

TEST(FeatureStatus, MutabilityAndRequiredFields) {
    const std::vector<std::string> fields{"owner", "notification_email", "description"};
    for (S s : kAllStatuses) {
        // The same condition decides both results: a mutable status requires no fields, any other
        // requires all three in this order.
        bool mutable_ = s == S::TMP || s == S::DEV;
        EXPECT_EQ(is_mutable(s), mutable_) << enum_name(s);
        EXPECT_EQ(required_fields(s), mutable_ ? std::vector<std::string>{} : fields) << enum_name(s);
    }
}

TEST(FeatureStatus, Transitions) {
    // Rows: current status; columns in kAllStatuses order: TMP DEV BETA ACTIVE DEPRECATED HARD_DEPRECATED.
    const std::pair<S, std::array<bool, 6>> table[] = {
        {S::TMP, {false, false, false, false, false, false}},
        {S::DEV, {false, false, true, true, true, false}},
        {S::BETA, {false, false, false, true, true, false}},
        {S::ACTIVE, {false, false, false, false, true, false}},
        {S::DEPRECATED, {false, false, false, false, false, true}},
        {S::HARD_DEPRECATED, {false, false, false, false, false, false}},
    };
    // In the DEV row, columns 2, 3 and 4 are true, so DEV may go to BETA, ACTIVE or DEPRECATED. No
    // status may move to itself, and HARD_DEPRECATED is reached only from DEPRECATED.
    for (const auto& [current, row] : table)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(is_transition_allowed(current, kAllStatuses[i]), row[i])
                << enum_name(current) << " -> " << enum_name(kAllStatuses[i]);
}

TEST(FunctionCategory, SplitsCategoryAndSubcategory) {
    using C = FunctionCategoryEnum;
    // The double underscore is the separator and single ones stay in their part, so GROUP_BY
    // remains whole. Without a separator the subcategory is nullopt, not an empty text.
    const std::tuple<C, const char*, std::optional<std::string>> cases[] = {
        {C::ARRAY_OF_ROWS__INDEXING, "ARRAY_OF_ROWS", "INDEXING"},
        {C::DATE_AND_TIME__ARITHMETIC_DATE, "DATE_AND_TIME", "ARITHMETIC_DATE"},
        {C::METAPROGRAMMING__NON_DETERMINISTIC, "METAPROGRAMMING", "NON_DETERMINISTIC"},
        {C::GROUP_BY, "GROUP_BY", std::nullopt},
        {C::WINDOW_FUNCTION, "WINDOW_FUNCTION", std::nullopt},
        {C::UDF, "UDF", std::nullopt},
    };
    for (const auto& [member, category, subcategory] : cases) {
        EXPECT_EQ(category_name(member), category);
        EXPECT_EQ(subcategory_name(member), subcategory);
    }
}

TEST(SqlglotDialects, NamesAndUnsupportedLanguages) {
    using L = LanguageEnum;
    const std::pair<L, const char*> named[] = {
        {L::DUCKDB, "DuckDB"}, {L::TRINO, "Trino"}, {L::BIGQUERY, "BigQuery"},
        {L::SNOWFLAKE, "Snowflake"}, {L::DATAFUSION, "DataFusion"},
    };
    for (const auto& [language, name] : named) EXPECT_EQ(get_sqlglot_name(language), name);
    // These members exist in the enumeration yet have no SQLGlot name, so asking for one must
    // raise an error naming the member.
    for (L language : {L::OLVEX, L::SQL, L::DATAFUSION_ARROW, L::QUERYPLAN}) {
        try {
            get_sqlglot_name(language);
            ADD_FAILURE() << enum_name(language);
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT");
            EXPECT_EQ(e.message(), "Language LanguageEnum." + enum_name(language) + " not supported by SQLGlot");
        }
    }
}

}  // namespace
}  // namespace velmora
