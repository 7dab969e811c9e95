/*
 * Holds the type helpers to literal expectations: the shown names, the named subsets, and the
 * conversion between a type and its list type in both directions. Successful conversions are
 * driven by the pair table the code itself returns, so each listed pair must agree with both
 * functions. Rejected inputs go through expect_failure, which takes either conversion as a
 * function pointer because the two share one signature.
 */
#include <gtest/gtest.h>

#include "shared/data_types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

using T = DataTypeEnum;

TEST(DataTypes, DisplayName) {
    const std::pair<T, const char*> cases[] = {
        {T::BIGINT, "BIGINT"},
        {T::VARCHAR, "VARCHAR"},
        {T::ARRAYBIGINT, "ARRAY<BIGINT>"},
        {T::ARRAY, "ARRAY<>"},
        {T::ARRAYARRAYGENERIC, "ARRAY<ARRAY<GENERIC>>"},
        {T::ARRAYARRAYUNSPECIFIED, "ARRAY<ARRAY<UNSPECIFIED>>"},
        {T::PREPARED_STATEMENT, "PREPARED_STATEMENT"},
    };
    for (const auto& [type, shown] : cases) EXPECT_EQ(display_name(type), shown);
}

TEST(DataTypes, Subsets) {
    const std::pair<const char*, size_t> sizes[] = {
        {"expr", 4}, {"numeric", 7}, {"hashable", 2}, {"partial_ordering", 10}, {"aggregate", 6},
        {"scalar", 8}, {"list", 8}, {"where", 2}, {"all_scalars", 37},
    };
    for (const auto& [name, size] : sizes) EXPECT_EQ(data_type_subset(name).size(), size) << name;
    EXPECT_EQ(data_type_subset("where"), (std::vector<T>{T::BOOLEAN, T::EMPTY}));
    // Order and repeats both count here. ENTITY sits at index 21, UDF and MACRO at 22 and 23, and
    // the last four (33 to 36 of 37) name MACRO and UDF again in the opposite order. Removing
    // duplicates would therefore break both the size and these positions.
    std::vector<T> scalars = data_type_subset("all_scalars");
    EXPECT_EQ(scalars[21], T::ENTITY);
    EXPECT_EQ(std::vector<T>(scalars.begin() + 22, scalars.begin() + 24), (std::vector<T>{T::UDF, T::MACRO}));
    EXPECT_EQ(std::vector<T>(scalars.end() - 4, scalars.end()),
              (std::vector<T>{T::VARIANT, T::PREPARED_STATEMENT, T::MACRO, T::UDF}));
    for (const char* name : {"Numeric", "", "lists"}) {
        try {
            data_type_subset(name);
            // Reached only when the lookup did not throw. It records a failure without leaving the
            // loop, so the remaining names are still tried.
            ADD_FAILURE() << name;
        } catch (const KeyError& e) {
            EXPECT_STREQ(e.what(), name);
        }
    }
}

TEST(DataTypes, TypelistPairsRunBothWays) {
    auto pairs = all_types_to_typelists();
    // An ASSERT rather than an EXPECT, because front() and back() below are undefined on an empty
    // vector.
    ASSERT_EQ(pairs.size(), 23u);
    EXPECT_EQ(pairs.front(), std::make_pair(T::TINYINT, T::ARRAYTINYINT));
    EXPECT_EQ(pairs.back(), std::make_pair(T::TYPE, T::ARRAYTYPE));
    for (const auto& [scalar, list] : pairs) {
        EXPECT_EQ(type_to_typelist(scalar), list);
        EXPECT_EQ(typelist_to_type(list), scalar);
        // Each list member is ARRAY followed by its scalar's name.
        EXPECT_EQ(enum_name(list), "ARRAY" + enum_name(scalar));
    }
}

// One rejected input with the exact code and message it must produce. The pointers refer to string
// literals, so copying the struct is cheap and nothing needs freeing.
struct Failure {
    T type;
    const char* code;
    const char* message;
};

void expect_failure(T type, DataTypeEnum (*op)(DataTypeEnum), const Failure& want) {
    try {
        op(type);
        ADD_FAILURE() << want.code;
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), want.code);
        EXPECT_EQ(e.message(), want.message);
        EXPECT_TRUE(e.location().is_none());
        EXPECT_TRUE(e.extensions().is_none());
    }
}

TEST(DataTypes, TypeToTypelistFailures) {
    // Being an ARRAY member does not settle the code: ARRAYBIGINT counts as already a list, while
    // ARRAYTINYINT gets the same code as the plain BITSTRING.
    const Failure cases[] = {
        {T::ARRAYBIGINT, "TYPE-ALREADY-LIST-TYPE",
         "Type type_=<DataTypeEnum.ARRAYBIGINT: 'ARRAYBIGINT'> is already a list type"},
        {T::ARRAYARRAYGENERIC, "TYPE-ALREADY-LIST-TYPE",
         "Type type_=<DataTypeEnum.ARRAYARRAYGENERIC: 'ARRAYARRAYGENERIC'> is already a list type"},
        {T::ARRAYTINYINT, "TYPE-NOT-IN-SUBSET-LIST",
         "Type type_=<DataTypeEnum.ARRAYTINYINT: 'ARRAYTINYINT'> is not in subset('list')"},
        {T::ARRAYUNSPECIFIED, "TYPE-NOT-IN-SUBSET-LIST",
         "Type type_=<DataTypeEnum.ARRAYUNSPECIFIED: 'ARRAYUNSPECIFIED'> is not in subset('list')"},
        {T::BITSTRING, "TYPE-NOT-IN-SUBSET-LIST",
         "Type type_=<DataTypeEnum.BITSTRING: 'BITSTRING'> is not in subset('list')"},
    };
    for (const Failure& f : cases) expect_failure(f.type, &type_to_typelist, f);
}

TEST(DataTypes, TypelistToTypeFailures) {
    // The reverse direction has a single code for a nested list, a generic list and a plain scalar
    // alike.
    const Failure cases[] = {
        {T::ARRAYARRAYGENERIC, "LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS",
         "ListType type_=<DataTypeEnum.ARRAYARRAYGENERIC: 'ARRAYARRAYGENERIC'> is not in all_types_to_typelists()"},
        {T::ARRAYGENERIC, "LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS",
         "ListType type_=<DataTypeEnum.ARRAYGENERIC: 'ARRAYGENERIC'> is not in all_types_to_typelists()"},
        {T::BIGINT, "LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS",
         "ListType type_=<DataTypeEnum.BIGINT: 'BIGINT'> is not in all_types_to_typelists()"},
    };
    for (const Failure& f : cases) expect_failure(f.type, &typelist_to_type, f);
}

}  // namespace
}  // namespace velmora
