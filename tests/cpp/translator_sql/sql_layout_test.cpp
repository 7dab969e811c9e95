/*
 * Tests the handling of SQL text from the lexer upwards: where literals end in each dialect, how
 * beautify and indent move white space around them, how feature references are written and found
 * again, and how the helper functions render in templates. The layout tests lean on the lexer,
 * since literal_texts uses lex_sql to show that beautify left the literals alone. Fixed cases give
 * exact results, while random texts are checked against properties that must hold for every input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shared/jinja.hpp"
#include "translator/sql/feature_patterns.hpp"
#include "translator/sql/sql_layout.hpp"
#include "translator/sql/sql_lexer.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {
namespace {

std::vector<std::string> literal_texts(std::string_view sql, const SqlLexicon& lexicon) {
    std::vector<std::string> out;
    // Comments count as literals here, and end is the offset just past the token's last byte.
    for (const SqlToken& t : lex_sql(sql, lexicon))
        if (t.literal()) out.emplace_back(sql.substr(t.begin, t.end - t.begin));
    return out;
}

// Blanks inside literals are dropped too, so equal results say nothing about those; literal_texts
// covers that side.
std::string squeezed(std::string_view sql) {
    std::string out;
    for (char c : sql)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
}

TEST(SqlLexer, FindsWhereLiteralsEnd) {
    const SqlLexicon duck = dialect_profile(LanguageEnum::DUCKDB).lexicon;
    const SqlLexicon trino = dialect_profile(LanguageEnum::TRINO).lexicon;
    const SqlLexicon bq = dialect_profile(LanguageEnum::BIGQUERY).lexicon;
    const SqlLexicon df = dialect_profile(LanguageEnum::DATAFUSION).lexicon;
    // The lexicon is held by reference, so the locals above must outlive the table.
    struct Case {
        const char* sql;
        const SqlLexicon& lexicon;
        std::vector<std::string> literals;
    };
    const Case cases[] = {
        {"'it''s' x", duck, {"'it''s'"}},
        {"'a\\' x", duck, {"'a\\'"}},
        {"'a\\' x'", bq, {"'a\\' x'"}},
        {"E'a\\'b' c", duck, {"E'a\\'b'"}},
        {"E'a\\'b' c", trino, {"'a\\'", "' c"}},
        {"$t$ it's $$ $t$ x", duck, {"$t$ it's $$ $t$"}},
        {"$1 + a$b", duck, {}},
        {"/* a /* b */ c */ d", duck, {"/* a /* b */ c */"}},
        {"/* a /* b */ c */ d", trino, {"/* a /* b */"}},
        {"x -- c 'q\ny", duck, {"-- c 'q"}},
        {"x -- c\r'y\n z'", duck, {"-- c", "'y\n z'"}},
        {"x # c\r'y\n z'", bq, {"# c", "'y\n z'"}},
        {"x -- c\r'y\n z", df, {"-- c\r'y"}},
        {"x -- c\r\ny", df, {"-- c"}},
        {"$\xc3\xa9$ a $\xc3\xa9$ x", duck, {"$\xc3\xa9$ a $\xc3\xa9$"}},
        {"$1$ a $1$ x", duck, {}},
        {"$1$ a $1$ x", df, {"$1$ a $1$"}},
        {"x # c\ny", bq, {"# c"}},
        {"x # c\ny", duck, {}},
        {"'''a ' b''' c", bq, {"'''a ' b'''"}},
        {"\"a\"\"b\" `c\\`d`", bq, {"\"a\"\"b\"", "`c\\`d`"}},
        {"'unclosed", duck, {"'unclosed"}},
        {"/* unclosed", duck, {"/* unclosed"}},
    };
    for (const Case& c : cases) EXPECT_EQ(literal_texts(c.sql, c.lexicon), c.literals) << c.sql;
}

// Random texts made of the pieces a layout can trip on: keywords, brackets,
// commas, literals holding white space, comment markers and quotes, comments
// and runs of white space.
std::string random_sql(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "SELECT", "FROM", "WHERE", "GROUP", "BY", "ORDER", "WITH", "AS", "CASE", "WHEN", "THEN", "ELSE", "END",
        "LEFT", "JOIN", "ON", "UNION", "ALL", "VALUES", "x", "t.y", "1.5e-3", "(", ")", "[", "]", ",", ";", "+",
        "-", "*", "%", "::", "'a  b'", "'it''s -- no'", "'/* no */'", "'x\n  y'", "\"q  name\"", "\"a\"\"b\"",
        "E'e\\'  s'", "$$ d  q $$", "-- c 'q\n", "/* c */", "/* a /* b */ c */", "' '", "''", " ", "  ", "\n",
        "\n\n  ", "\t"};
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 60);
    std::string out;
    for (int n = length(rng); n > 0; --n) {
        out += pieces[pick(rng)];
        // About half the pieces touch the next one, so they can fuse into new tokens: two "-" in a
        // row open a line comment.
        if (rng() % 2) out += ' ';
    }
    return out;
}

TEST(SqlLayout, ChangesWhiteSpaceOutsideLiteralsOnly) {
    // The seed is fixed, so a failing text comes up again on the next run with the same standard
    // library.
    std::mt19937 rng(20240305);
    for (LanguageEnum language : {LanguageEnum::DUCKDB, LanguageEnum::TRINO, LanguageEnum::BIGQUERY}) {
        const SqlLexicon& lexicon = dialect_profile(language).lexicon;
        for (int i = 0; i < 3000; ++i) {
            const std::string sql = random_sql(rng);
            const std::string laid_out = beautify(sql, language);
            // No character other than white space may be lost, added or moved.
            ASSERT_EQ(squeezed(laid_out), squeezed(sql)) << sql;
            ASSERT_EQ(literal_texts(laid_out, lexicon), literal_texts(sql, lexicon)) << sql;
            // Laying out a finished text again must change nothing.
            ASSERT_EQ(beautify(laid_out, language), laid_out) << sql;
            // A whole query is laid out once more inside its framing comments;
            // its body, laid out before or not, comes out the same.
            auto framed = [](const std::string& body) { return "/* head */\n\n" + body + "\n\n/* tail */\n"; };
            ASSERT_EQ(beautify(framed(beautify(sql))), beautify(framed(sql))) << sql;
            // A line comment still ends its line.
            const auto tokens = lex_sql(laid_out, lexicon);
            // The last token is left out because the text may end with it, leaving no character to
            // look at.
            for (size_t k = 0; k + 1 < tokens.size(); ++k)
                if (tokens[k].kind == SqlTokenKind::LineComment) ASSERT_EQ(laid_out[tokens[k].end], '\n') << sql;
        }
    }
}

TEST(SqlLayout, KeepsTheGapBetweenTwoTexts) {
    // A line break between two texts joins them in DuckDB; a blank does not.
    EXPECT_EQ(beautify("SELECT 'a'\n   'b', 'c'  'd'", LanguageEnum::DUCKDB), "SELECT 'a'\n   'b',\n    'c'  'd'");
}

TEST(SqlLayout, NeverSeparatesTouchingTokens) {
    // New breaks come only after the commas of the select list and before FROM, even where FROM
    // touches the bracket.
    EXPECT_EQ(beautify("SELECT a::INT,b->>'k',x.\"y\",-1,f(x)[1]FROM t", LanguageEnum::DUCKDB),
              "SELECT a::INT,\n    b->>'k',\n    x.\"y\",\n    -1,\n    f(x)[1]\nFROM t");
}

TEST(SqlIndent, IndentsLinesOutsideQuotes) {
    // One level is four blanks. The line that starts inside a quoted text gets none, as they would
    // become part of its value, and the empty line stays empty.
    EXPECT_EQ(indent("a\n'b\nc'\n\n\"d\ne\"", 1), "    a\n    'b\nc'\n\n    \"d\ne\"");
    EXPECT_EQ(indent("x\n-- c\n/* a\nb */", 2), "        x\n        -- c\n        /* a\n        b */");
    // The depth stops at 32 levels: 128 blanks and the x make 129 characters, not 4001.
    EXPECT_EQ(indent("x", 1000).size(), 32 * 4 + 1);
}

TEST(FeaturePatterns, ReadTheNamesBack) {
    for (const char* name : {"VL.a", "LOCAL.x_1", "_k", "VL.a/b", "say \"hi\"", "a.", "1a", "a..b"}) {
        const std::string sql = "SELECT " + feature_pattern_text(name) + " FROM t";
        const auto found = extract_feature_patterns_in_sql(sql);
        ASSERT_EQ(found.size(), 1u) << sql;
        EXPECT_EQ(found[0].name, name);
        // The whole reference must be replaced; a quote left behind from a quoted name would show
        // up in the result.
        EXPECT_EQ(replace_feature_patterns_in_sql(sql, {{name, "v"}}), "SELECT v FROM t");
    }
    // Neither an empty quoted name nor one that is never closed counts as a reference.
    EXPECT_TRUE(extract_feature_patterns_in_sql("SELECT %\"\" , %\"open").empty());
    // A sign inside what BigQuery reads as a text is no reference.
    EXPECT_TRUE(extract_feature_patterns_in_sql("SELECT 'a\\' = %x'").empty());
}

TEST(SqlTemplateFunctions, RenderInTemplates) {
    Dict params;
    params.set(Value("wi"), wi_sql_factory(LanguageEnum::BIGQUERY));
    params.set(Value("indent"), indent_function());
    params.set(Value("sanitize"), sanitize_function());
    params.set(Value("language"), enum_value(LanguageEnum::BIGQUERY));
    params.set(Value("sql"), Value("SELECT 1\nFROM t"));
    params.set(Value("cell"), Value("it's"));
    // The dot in a.b becomes two underscores inside backticks. sanitize escapes the quote in it's
    // but adds none around it, so the template writes the outer pair itself.
    const TemplateCompiled t("{{ wi('a.b') }}|{{ wi('a', hashed=True) }}|{{ indent(sql, 1) }}|'{{ sanitize(cell, language) }}'");
    EXPECT_EQ(t.render(params), "`a__b`|" + sql_identifier("a", LanguageEnum::BIGQUERY, true) +
                                    "|    SELECT 1\n    FROM t|'it\\'s'");
}

}  // namespace
}  // namespace velmora
