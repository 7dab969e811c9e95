// Type texts: what each dialect writes, and reading the engine's own text back.
#include <gtest/gtest.h>

#include "datamodel/types.hpp"
#include "shared/exceptions.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

using L = LanguageEnum;

TypePtr T(std::string_view text) { return deserialize_type(text); }

// The dialect tests use this to show that OLVEX writes the entity after '#' while DuckDB and
// BigQuery leave it out.
TypePtr with_entity(std::string name, std::string entity) {
    ScalarParams p;
    p.entity = std::move(entity);
    return scalar_type(std::move(name), std::move(p));
}

// An absent precision is not the same as 6: the type stays open, and the writer for each dialect
// decides what to put, such as TIMESTAMP for DuckDB and TIMESTAMP(6) for Trino.
TypePtr timestamp(std::optional<int64_t> precision, bool tz) {
    ScalarParams p;
    p.precision = precision;
    p.with_time_zone = tz;
    return scalar_type("TIMESTAMP", std::move(p));
}

// Keeps the fields in the order given. An empty name makes an unnamed field.
TypePtr row(std::initializer_list<std::pair<std::string, TypePtr>> fields) {
    RowFields out;
    for (const auto& [name, type] : fields) out.push_back(RowField::make(name, type));
    return RowType::make(std::move(out));
}

struct DialectCase {
    TypePtr type;
    LanguageEnum language;
    std::string expected;
};

TEST(TypeSerialize, WritesEachDialectsNotation) {
    // The capital in "Amount" is deliberate: each dialect's text below shows the name in lower
    // case.
    auto amount_label = row({{"Amount", scalar_type("BIGINT")}, {"label", scalar_type("VARCHAR")}});
    auto int_array = array_type(scalar_type("INT"));
    // Expected texts are exact, spaces and brackets included. Some rows pin a fallback: Snowflake
    // gets the same row notation as OLVEX, DataFusion has JSON written as VARCHAR even inside an
    // array, and DuckDB's text for an index names only its first type.
    const std::vector<DialectCase> cases = {
        {scalar_type("DECIMAL"), L::BIGQUERY, "NUMERIC(18,3)"},
        {scalar_type("VARCHAR"), L::BIGQUERY, "STRING"},
        {scalar_type("BOOLEAN"), L::BIGQUERY, "BOOLEAN"},
        {scalar_type("INT"), L::DUCKDB, "INTEGER"},
        {scalar_type("BIGINT"), L::DUCKDB, "BIGINT"},
        {scalar_type("DOUBLE"), L::TRINO, "DOUBLE"},
        {scalar_type("DOUBLE"), L::DATAFUSION, "DOUBLE"},
        {scalar_type("DOUBLE"), L::DATAFUSION_ARROW, "Float64"},
        {scalar_type("JSON"), L::DATAFUSION, "VARCHAR"},
        {array_type(scalar_type("JSON")), L::DATAFUSION, "ARRAY<VARCHAR>"},
        {scalar_type("JSON"), L::DUCKDB, "JSON"},
        {decimal_type(10, 2), L::DATAFUSION_ARROW, "DECIMAL(10,2)"},
        {amount_label, L::DUCKDB, "ROW(\"amount\" BIGINT, \"label\" VARCHAR)"},
        {amount_label, L::TRINO, "ROW(amount BIGINT, label VARCHAR)"},
        {amount_label, L::BIGQUERY, "STRUCT<amount INT64, label STRING>"},
        {amount_label, L::DATAFUSION, "STRUCT<amount BIGINT, label VARCHAR>"},
        {amount_label, L::DATAFUSION_ARROW, "Struct(amount Int64, label Utf8)"},
        {amount_label, L::OLVEX, "ROW<amount BIGINT, label VARCHAR>"},
        {amount_label, L::SNOWFLAKE, "ROW<amount BIGINT, label VARCHAR>"},
        {int_array, L::OLVEX, "ARRAY<INT>"},
        {int_array, L::DUCKDB, "INTEGER[]"},
        {int_array, L::TRINO, "ARRAY(INT)"},
        {int_array, L::BIGQUERY, "ARRAY<INT64>"},
        {int_array, L::DATAFUSION, "ARRAY<INT>"},
        {int_array, L::DATAFUSION_ARROW, "List(Int32)"},
        {array_type(int_array), L::DUCKDB, "INTEGER[][]"},
        {decimal_type(10, 2), L::DUCKDB, "DECIMAL(10,2)"},
        {timestamp(3, true), L::TRINO, "TIMESTAMP(3) WITH TIME ZONE"},
        {timestamp(std::nullopt, false), L::DUCKDB, "TIMESTAMP"},
        // Trino's TIMESTAMP alone keeps milliseconds; the other engines keep
        // microseconds.
        {timestamp(std::nullopt, false), L::TRINO, "TIMESTAMP(6)"},
        {timestamp(std::nullopt, true), L::TRINO, "TIMESTAMP(6) WITH TIME ZONE"},
        {with_entity("BIGINT", "USER"), L::OLVEX, "BIGINT#USER"},
        {with_entity("BIGINT", "USER"), L::DUCKDB, "BIGINT"},
        {with_entity("INT", "USER"), L::BIGQUERY, "INT64"},
        {IndexType::make(scalar_type("BIGINT"), scalar_type("BIGINT")), L::DUCKDB, "INDEX(BIGINT)"},
        {unknown_type(), L::TRINO, "UNKNOWN"},
        {empty_type(), L::OLVEX, "EMPTY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type->serialize(c.language), c.expected) << c.type->repr() << " in " << enum_name(c.language);
}

// Trino has REAL and DOUBLE and no type named FLOAT; the engine's own
// notation keeps FLOAT.
TEST(TypeSerialize, WritesFloatAsRealForTrinoOnly) {
    auto float_row = row({{"f", scalar_type("FLOAT")}});
    EXPECT_EQ(scalar_type("FLOAT")->serialize(L::TRINO), "REAL");
    EXPECT_EQ(array_type(scalar_type("FLOAT"))->serialize(L::TRINO), "ARRAY(REAL)");
    // The name must change at every depth, so the array and the row are checked beside the bare
    // scalar.
    EXPECT_EQ(float_row->serialize(L::TRINO), "ROW(f REAL)");
    EXPECT_EQ(float_row->serialize(L::OLVEX), "ROW<f FLOAT>");
    // The stored text keeps FLOAT, so a type that was saved and read again still becomes REAL for
    // Trino. Had REAL been stored, the engine's own name would be lost.
    EXPECT_EQ(T(float_row->serialize(L::OLVEX))->serialize(L::TRINO), "ROW(f REAL)");
    EXPECT_EQ(scalar_type("FLOAT")->serialize(L::DUCKDB), "FLOAT");
    EXPECT_EQ(scalar_type("FLOAT")->serialize(L::BIGQUERY), "FLOAT64");
}

// BigQuery's NUMERIC(p, s) holds at most 9 digits after the point and 29
// before it; any wider decimal is written BIGNUMERIC(p, s).
TEST(TypeSerialize, WritesBigQueryDecimalsAsNumericOnlyWhereTheyFit) {
    struct Case {
        int64_t width, scale;
        const char* expected;
    };
    // Both bounds are tested at their edges. (38,9) has 29 digits before the point and 9 after and
    // just fits; (30,0) has 30 before and does not; (15,10) has only 5 before but 10 after, so the
    // scale alone forces BIGNUMERIC.
    const Case cases[] = {
        {18, 3, "NUMERIC(18,3)"},  {38, 9, "NUMERIC(38,9)"},      {29, 0, "NUMERIC(29,0)"},
        {30, 0, "BIGNUMERIC(30,0)"}, {15, 10, "BIGNUMERIC(15,10)"}, {38, 38, "BIGNUMERIC(38,38)"},
        {38, 0, "BIGNUMERIC(38,0)"}, {10, 10, "BIGNUMERIC(10,10)"}, {9, 9, "NUMERIC(9,9)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_type(c.width, c.scale)->serialize(L::BIGQUERY), c.expected) << c.width << "," << c.scale;
        // The other dialects and the stored form keep one decimal type.
        EXPECT_EQ(decimal_type(c.width, c.scale)->serialize(L::OLVEX),
                  "DECIMAL(" + std::to_string(c.width) + "," + std::to_string(c.scale) + ")");
    }
    // The choice is made for each decimal where it stands, so fields and array elements follow the
    // same rule.
    EXPECT_EQ(row({{"a", decimal_type(20, 12)}})->serialize(L::BIGQUERY), "STRUCT<a BIGNUMERIC(20,12)>");
    EXPECT_EQ(array_type(decimal_type(20, 12))->serialize(L::BIGQUERY), "ARRAY<BIGNUMERIC(20,12)>");
    // Leaving out the parameters must not change the choice: (20,12) exceeds the scale of 9 and
    // stays BIGNUMERIC, while (20,9) with 11 digits before the point stays NUMERIC.
    EXPECT_EQ(decimal_type(20, 12)->serialize(L::BIGQUERY, false), "BIGNUMERIC");
    EXPECT_EQ(decimal_type(20, 9)->serialize(L::BIGQUERY, false), "NUMERIC");
}

TEST(TypeSerialize, ParametersAndDepth) {
    auto t = T("ARRAY<ROW<a DECIMAL(10,2), b ARRAY<BIGINT>>>");
    EXPECT_EQ(t->serialize(L::BIGQUERY, false), "ARRAY<STRUCT<a NUMERIC, b ARRAY<INT64>>>");
    // Depth counts the levels written below the outermost type. A type reached with no depth left
    // is reduced to its bare name, so at depth 2 the DECIMAL loses its (10,2) and the inner array
    // its element type. A depth beyond the real nesting, such as 9, gives the full text.
    EXPECT_EQ(t->serialize(L::OLVEX, true, 0), "ARRAY");
    EXPECT_EQ(t->serialize(L::OLVEX, true, 1), "ARRAY<ROW>");
    EXPECT_EQ(t->serialize(L::OLVEX, true, 2), "ARRAY<ROW<a DECIMAL, b ARRAY>>");
    EXPECT_EQ(t->serialize(L::OLVEX, true, 9), t->serialize(L::OLVEX));
    // Types of one kind give one text at depth 0.
    EXPECT_EQ(T("TIMESTAMP(3)#EVENT")->serialize(L::OLVEX, true, 0), T("TIMESTAMP")->serialize(L::OLVEX, true, 0));
}

// A field named like a word of the type syntax is quoted in the query
// language, and only there; the text reads back as the same row.
TEST(TypeSerialize, QuotesFieldNamesThatTheTypeSyntaxReadsAsWords) {
    // The mixed case of "Struct" checks that words are recognised without regard to case, since
    // names end up in lower case anyway.
    const std::vector<std::string> words = {"INT",     "int64", "date",    "user",  "row",  "Struct", "array", "list",
                                            "index",   "with",  "without", "time",  "zone", "decimal", "timestamp",
                                            "unknown", "empty", "string",  "bool",  "hugeint"};
    for (const std::string& word : words) {
        // The second field is unnamed and its type spans several words, the hardest neighbour for
        // a quoted name. With no name to write, only the separating space remains, hence the two
        // spaces after the comma in the expected texts.
        TypePtr t = row({{word, scalar_type("INT")}, {"", timestamp(std::nullopt, true)}});
        std::string lower = to_lower(word);
        EXPECT_EQ(t->serialize(L::OLVEX), "ROW<\"" + lower + "\" INT,  TIMESTAMP WITH TIME ZONE>");
        // Of these words, SQL reserves WITH, ARRAY and STRUCT (see below).
        const bool reserved = lower == "with" || lower == "array" || lower == "struct";
        EXPECT_EQ(t->serialize(L::TRINO),
                  "ROW(" + (reserved ? "\"" + lower + "\"" : lower) + " INT,  TIMESTAMP(6) WITH TIME ZONE)");
        // The quotes must not become part of the name: after reading back, the row has to equal
        // the one it was written from.
        EXPECT_EQ(*deserialize_type(t->serialize(L::OLVEX)), *t) << word;
    }
    // Only whole words are quoted; "int_1" merely begins like a type name and stays bare.
    EXPECT_EQ(row({{"amount", scalar_type("INT")}, {"int_1", scalar_type("INT")}})->serialize(L::OLVEX),
              "ROW<amount INT, int_1 INT>");
}

TEST(TypeSerialize, QuotesFieldNamesThatSqlReserves) {
    // A dialect that writes plain field names bare would read these as words.
    auto t = row({{"select", scalar_type("INT")}, {"FROM", scalar_type("INT")}, {"amount", scalar_type("INT")}});
    EXPECT_EQ(t->serialize(L::TRINO), "ROW(\"select\" INT, \"from\" INT, amount INT)");
    EXPECT_EQ(t->serialize(L::BIGQUERY), "STRUCT<`select` INT64, `from` INT64, amount INT64>");
}

TEST(TypeSerialize, QuotesFieldNamesThatAreNotPlainIdentifiers) {
    // Three awkward names in one row: one with a double quote, one with a space and a backtick,
    // and one that is empty.
    auto t = row({{"a\"b", scalar_type("INT")}, {"x y`z", scalar_type("INT")}, {"", scalar_type("INT")}});
    // DuckDB's text writes the empty name as a pair of quotes, where the other dialects below
    // write nothing and leave two spaces. A double quote inside a name is doubled.
    EXPECT_EQ(t->serialize(L::DUCKDB), "ROW(\"a\"\"b\" INTEGER, \"x y`z\" INTEGER, \"\" INTEGER)");
    EXPECT_EQ(t->serialize(L::TRINO), "ROW(\"a\"\"b\" INT, \"x y`z\" INT,  INT)");
    // BigQuery quotes with backticks, so there the backtick is the character to escape, with a
    // backslash, and the double quote passes unchanged.
    EXPECT_EQ(t->serialize(L::BIGQUERY), "STRUCT<`a\"b` INT64, `x y\\`z` INT64,  INT64>");
    EXPECT_EQ(t->serialize(L::OLVEX), "ROW<\"a\"\"b\" INT, \"x y`z\" INT,  INT>");
}

TEST(TypeText, RoundTripsEveryFamilyThroughTheQueryLanguage) {
    // The less obvious entries carry the risk: an entity with a space and a quote in it, a field
    // named "int", an unnamed field, a row without fields, an entity following WITH TIME ZONE, and
    // the classes for UNKNOWN and EMPTY.
    const std::vector<TypePtr> types = {
        scalar_type("BIGINT"),
        scalar_type("VARCHAR"),
        scalar_type("UNSPECIFIED"),
        scalar_type("FEATURE"),
        decimal_type(10, 2),
        T("DECIMAL(12,2)#PRICE"),
        timestamp(std::nullopt, false),
        timestamp(3, true),
        T("TIMESTAMP(6) WITH TIME ZONE#VL.EVENT"),
        with_entity("BIGINT", "CUSTOMER"),
        with_entity("VARCHAR", "odd entity\""),
        array_type(array_type(scalar_type("BIGINT"))),
        array_type(with_entity("BIGINT", "CUSTOMER")),
        row({{"a", scalar_type("INT")}, {"b", decimal_type(5, 2)}}),
        row({{"int", scalar_type("INT")}, {"", scalar_type("VARCHAR")}, {"my col", timestamp(3, true)}}),
        row({}),
        array_type(row({{"k", array_type(row({{"v", scalar_type("DATE")}}))}})),
        IndexType::make(scalar_type("VARCHAR"), scalar_type("BIGINT")),
        IndexType::make(scalar_type("VARCHAR"), array_type(scalar_type("BIGINT"))),
        unknown_type(),
        empty_type(),
        array_type(unknown_type()),
    };
    for (const auto& t : types) {
        std::string text = t->serialize(L::OLVEX);
        TypePtr back = deserialize_type(text);
        EXPECT_EQ(*back, *t) << text << " read back as " << back->repr();
        // The class name is compared too, so that UNKNOWN and EMPTY come back as their own
        // classes, not as plain scalars of that name.
        EXPECT_EQ(back->type_name(), t->type_name()) << text;
        // Writing the type that was read must give the same text, so storing a type repeatedly
        // never changes it.
        EXPECT_EQ(back->serialize(L::OLVEX), text);
    }
    // The list above is chosen by hand; this loop adds each family up to GUESS, so a new
    // enumerator before it is covered without an edit here.
    for (int f = 0; f <= static_cast<int>(DataTypeEnum::GUESS); ++f) {
        TypePtr t = type_family_to_type(static_cast<DataTypeEnum>(f));
        EXPECT_EQ(*deserialize_type(t->serialize(L::OLVEX)), *t) << t->serialize(L::OLVEX);
    }
}

TEST(TypeText, ReadsTheLanguagesAndDuckDbsWritings) {
    // Several cases settle an ambiguity. In BIGINT#CUSTOMER[] the entity belongs to the element
    // and not to the array. A lone INT in a row is an unnamed field's type, but in INT INT the
    // first word is the name. TIMESTAMP followed by WITH TIME ZONE stays one type. An INDEX with a
    // single type leaves the second one unknown.
    const std::vector<std::pair<std::string, TypePtr>> cases = {
        {"INTEGER", scalar_type("INT")},
        {"int64", scalar_type("BIGINT")},
        {"STRING", scalar_type("VARCHAR")},
        {"BOOL#FLAG", with_entity("BOOLEAN", "FLAG")},
        {"INTEGER[]", array_type(scalar_type("INT"))},
        {"ARRAY(INT)", array_type(scalar_type("INT"))},
        {"LIST<INT>", array_type(scalar_type("INT"))},
        {"ARRAY<INT>[]", array_type(array_type(scalar_type("INT")))},
        {"BIGINT#CUSTOMER[]", array_type(with_entity("BIGINT", "CUSTOMER"))},
        {"STRUCT(a INTEGER, \"B c\" VARCHAR)", row({{"a", scalar_type("INT")}, {"B c", scalar_type("VARCHAR")}})},
        {"ROW<INT, VARCHAR>", row({{"", scalar_type("INT")}, {"", scalar_type("VARCHAR")}})},
        {"ROW<INT INT>", row({{"INT", scalar_type("INT")}})},
        {"ROW<TIMESTAMP WITH TIME ZONE>", row({{"", timestamp(std::nullopt, true)}})},
        {"ROW(ts TIMESTAMP WITHOUT TIME ZONE)", row({{"ts", timestamp(std::nullopt, false)}})},
        {" ( DECIMAL ) ", decimal_type(18, 3)},
        {"decimal( 5 , 2 )", decimal_type(5, 2)},
        {"ARRAY<ARRAY<BIGINT>>", array_type(array_type(scalar_type("BIGINT")))},
        {"INDEX(VARCHAR)", IndexType::make(scalar_type("VARCHAR"), unknown_type())},
    };
    for (const auto& [text, expected] : cases) {
        TypePtr t = deserialize_type(text);
        EXPECT_EQ(*t, *expected) << text << " read as " << t->repr();
    }
}

TEST(TypeText, RefusesUnreadableTextsWithTheirPlace) {
    // Offsets count from 0 and mark where reading stopped making sense. 'ROW<a INT' has 9
    // characters, so its missing bracket is reported at 9. For 'ROW<a>' the word is taken as a
    // field name and the type is missed at 5. An unterminated quote is reported where it opens, at
    // 4, and a bad time zone phrase at its WITH.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Cannot read type text '': unexpected end of text, expected a type at offset 0"},
        {"ROW<a INT", "Cannot read type text 'ROW<a INT': unexpected end of text, expected ',' or '>' at offset 9"},
        {"FOO", "Cannot read type text 'FOO': unknown type name 'FOO' at offset 0"},
        {"ARRAY<FOO>", "Cannot read type text 'ARRAY<FOO>': unknown type name 'FOO' at offset 6"},
        {"ARRAYBIGINT", "Cannot read type text 'ARRAYBIGINT': unknown type name 'ARRAYBIGINT' at offset 0"},
        {"DECIMAL(10)", "Cannot read type text 'DECIMAL(10)': expected ',' at offset 10"},
        {"INT]", "Cannot read type text 'INT]': unexpected text after the type at offset 3"},
        {"INT[", "Cannot read type text 'INT[': expected ']' at offset 4"},
        {"ROW<a>", "Cannot read type text 'ROW<a>': expected a type at offset 5"},
        {"BIGINT#", "Cannot read type text 'BIGINT#': expected an entity name after '#' at offset 7"},
        {"TIMESTAMP WITH ZONE", "Cannot read type text 'TIMESTAMP WITH ZONE': expected WITH TIME ZONE at offset 10"},
        {"ROW<\"a INT>", "Cannot read type text 'ROW<\"a INT>': unterminated quoted name at offset 4"},
        {"ARRAY INT", "Cannot read type text 'ARRAY INT': expected '<' or '(' at offset 6"},
    };
    for (const auto& [text, message] : cases) {
        try {
            deserialize_type(text);
            // Reached only if the text was read, since deserialize_type leaves the block by
            // throwing in the expected case.
            ADD_FAILURE() << "read " << text;
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "INVALID-TYPE-TEXT");
            EXPECT_EQ(e.message(), message);
        }
    }
}

// Reserves the full size first, as the texts built with it run to over a million characters.
std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Nesting deep enough to exhaust the stack is refused as unreadable text,
// whether written with brackets or with array suffixes; nesting well within
// the bound still reads.
TEST(TypeText, RefusesTextsNestedTooDeeply) {
    const size_t deep = 200000;
    // The offsets show that reading stops at the limit and not after 200000 levels. ARRAY< has 6
    // characters, so 1000 of them end at 6000, where level 1001 would begin. INT is one level, so
    // the thousandth suffix is one too many and ends at 3 + 2 * 1000 = 2003. In the row text the
    // stop comes right after the thousandth field name, before its space, at 5999.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {repeated("ARRAY<", deep) + "INT" + repeated(">", deep), "type nested too deeply at offset 6000"},
        {"INT" + repeated("[]", deep), "type nested too deeply at offset 2003"},
        {repeated("ROW<a ", deep) + "INT" + repeated(">", deep), "type nested too deeply at offset 5999"},
    };
    for (const auto& [text, ending] : cases) {
        try {
            deserialize_type(text);
            ADD_FAILURE() << "read a text nested " << deep << " deep";
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "INVALID-TYPE-TEXT");
            // Only the ending is compared, and only the last 60 characters are printed, because
            // the message quotes the whole input.
            EXPECT_TRUE(e.message().ends_with(ending)) << e.message().substr(e.message().size() - 60);
        }
    }

    // Suffixes count on top of the levels of what they follow.
    try {
        // 999 arrays around INT make exactly 1000 levels, which is allowed; the suffix adds one
        // more. The text before it is 999 * 6 + 3 + 999 = 6996 characters long, so the error
        // stands after the suffix at 6998.
        deserialize_type(repeated("ARRAY<", 999) + "INT" + repeated(">", 999) + "[]");
        ADD_FAILURE() << "read a type one level too deep";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "INVALID-TYPE-TEXT");
        EXPECT_TRUE(e.message().ends_with("type nested too deeply at offset 6998")) << e.message().substr(6000);
    }

    // Both notations together give 500 + 400 arrays and the INT, 901 levels in all, which is below
    // the limit though neither count alone shows it.
    TypePtr t = T(repeated("ARRAY<", 500) + "INT" + repeated(">", 500) + repeated("[]", 400));
    size_t levels = 0;
    // Peels one array at a time, so the count proves that brackets and suffixes each added their
    // levels and that INT lies at the bottom.
    while (t->is_array()) {
        t = t->get_array_inner_type();
        ++levels;
    }
    EXPECT_EQ(levels, 900u);
    EXPECT_TRUE(t->is_int());
}

}  // namespace
}  // namespace velmora
