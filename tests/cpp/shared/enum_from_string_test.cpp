/*
 * Pins down which texts enum_from_string turns into a member and which of two errors the others
 * raise. Text in no recognised form gives an ApplicationException, while a recognised form naming
 * an unknown member gives a KeyError. The template argument alone selects the enumeration.
 */
#include <gtest/gtest.h>

#include "shared/enum_from_string.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

TEST(EnumFromString, ReadsValueQualifiedAndDebugForms) {
    const char* texts[] = {
        "DUCKDB",
        "LanguageEnum.DUCKDB",
        "<LanguageEnum.DUCKDB: 'DUCKDB'>",
        "DataTypeEnum.DUCKDB",                         // the enumeration part is not compared
        "<LanguageEnum.DUCKDB: 'DUCKDB'> trailing",    // only the start counts
        "<Other.DUCKDB: 'ANYTHING'>",                  // nor is the value part
        "LanguageEnum.DUCKDB.EXTRA",
    };
    // In the last text the piece between the two dots names the member, and EXTRA is ignored.
    for (const char* text : texts) EXPECT_EQ(enum_from_string<LanguageEnum>(text), LanguageEnum::DUCKDB) << text;
    EXPECT_EQ(enum_from_string<FunctionCategoryEnum>("FunctionCategoryEnum.GROUP_BY__BOOLEAN"),
              FunctionCategoryEnum::GROUP_BY__BOOLEAN);
}

TEST(EnumFromString, TextWithoutAKnownFormIsAnEngineError) {
    // A bare name has to match exactly, so lower case or a leading space is an unknown form here,
    // not a missing key.
    const char* texts[] = {"duckdb", " DUCKDB", "", "<LanguageEnum.DUCKDB: ''>", "DUCKDB.", "LanguageEnum-DUCKDB"};
    for (const char* text : texts) {
        try {
            enum_from_string<LanguageEnum>(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "STRING-DOES-NOT-MATCH-ANY-KNOWN-ENUM-FORMAT");
            EXPECT_EQ(e.message(), "String '" + std::string(text) + "' does not match any known enum format.");
            EXPECT_TRUE(e.location().is_none());
            EXPECT_TRUE(e.extensions().is_none());
        }
    }
}

TEST(EnumFromString, UnknownMemberOfADottedFormIsAMissingKey) {
    try {
        // DUCKDB belongs to LanguageEnum, but the lookup is made in DataTypeEnum whatever the
        // prefix says. The error carries just the member part, without the prefix.
        enum_from_string<DataTypeEnum>("LanguageEnum.DUCKDB");
        ADD_FAILURE();
    } catch (const KeyError& e) {
        EXPECT_STREQ(e.what(), "DUCKDB");
    }
    EXPECT_THROW(enum_from_string<DataTypeEnum>("<DataTypeEnum.NOPE: 'NOPE'>"), KeyError);
    // Word characters are Unicode-aware: this is a dotted form, not a stray text.
    EXPECT_THROW(enum_from_string<LanguageEnum>("Langue.DÜCKDB"), KeyError);
}

}  // namespace
}  // namespace velmora
