#include <gtest/gtest.h>

#include "parser/query_text.hpp"

namespace velmora {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(QueryText, RemoveQuotes) {
    const std::vector<TextCase> cases = {
        {"'abc'", "abc"},         {"\"abc\"", "abc"},       {"`abc`", "abc"},
        {"\"it's\"", "it''s"},    {"`it's`", "it''s"},      {"'it''s'", "it''s"},
        {"'", ""},                {"\"", ""},               {"abc", "abc"},
        {"", ""},                 {"'abc\"", "'abc\""},     {"\"a\"\"b\"", "a\"\"b"},
        {"\"é'ü\"", "é''ü"},
    };
    for (const auto& c : cases) EXPECT_EQ(remove_quotes(c.input), c.expected) << c.input;
}

TEST(QueryText, FindMatchingParenCountsCodePoints) {
    EXPECT_EQ(find_matching_paren("f(a(b)c)d", 1), 8);
    EXPECT_EQ(find_matching_paren("f(a", 1), -1);
    EXPECT_EQ(find_matching_paren("()", 0), 2);
    EXPECT_EQ(find_matching_paren("()", 1), -1);
    EXPECT_EQ(find_matching_paren("()", 5), -1);
    EXPECT_EQ(find_matching_paren("(')')", 0), 3);
    EXPECT_EQ(find_matching_paren("é(ü(ß))x", 1), 7);
}

TEST(QueryText, StripSqlComments) {
    EXPECT_EQ(strip_sql_comments("SELECT 1 -- one\n\n\n/* a\nb */ FROM t -- end"), "SELECT 1 \n FROM t");
    EXPECT_EQ(strip_sql_comments("SELECT '--x' AS a\nFROM t"), "SELECT '\nFROM t");
    // The line comment goes first and takes the block comment's end with it.
    EXPECT_EQ(strip_sql_comments("/* -- */ x */ y"), "/*");
    EXPECT_EQ(strip_sql_comments("  \u00a0a\n \t\n b\u3000"), "a\n b");
}

TEST(QueryText, XmlEncode) {
    EXPECT_EQ(xml_encode(std::string_view("<a & \"b\">'")), "&lt;a &amp; &quot;b&quot;&gt;'");
    Value list = Value::list({Value("<"), Value("x")});
    Value encoded = xml_encode(list);
    ASSERT_TRUE(encoded.is_list());
    EXPECT_NE(encoded.identity(), list.identity());
    EXPECT_EQ(encoded, Value::list({Value("&lt;"), Value("x")}));
    EXPECT_TRUE(xml_encode(Value()).is_none());
}

TEST(QueryText, RemoveUnnecessaryParentheses) {
    const std::vector<TextCase> cases = {
        {"(((x)))", "(x)"},
        {"f(((x)))", "f((x))"},
        {"OVER ((x))", "OVER ((x))"},
        {"over ((x))", "over ((x))"},
        {"HOVER ((x))", "HOVER (x)"},
        {"OVER\n((x))", "OVER\n(x)"},
        {"((a) + (b))", "((a) + (b))"},
        {"((a)) + ((b))", "(a) + (b)"},
        {"(())", ""},
        {"x = (()) + ()", "x =  + "},
        {"'()'", "''"},
        {"f() x[1]() (a)() f ()", "f() x[1]() (a)() f "},
        // A window's empty clause stays, written with blanks or not.
        {"SUM(X) OVER () + COVER ()", "SUM(X) OVER () + COVER "},
        {"over  (()) OVER()", "over  () OVER()"},
        {"\"q\"((x))", "\"q\"((x))"},
        {"é((x))", "é((x))"},
        {"-((x))", "-(x)"},
        {"((x)", "((x)"},
        {"((()))", ""},
        {"f((()))", "f()"},
        {"(((a)()))", "((a)())"},
        {"OVER (((x)))", "OVER ((x))"},
        {"x + ((((y)))) * ((z))", "x + (y) * (z)"},
        {"[((x))]", "[(x)]"},
    };
    for (const auto& c : cases) EXPECT_EQ(remove_unnecessary_parentheses(c.input), c.expected) << c.input;
}

TEST(QueryText, RemoveEnclosingParentheses) {
    const std::vector<TextCase> cases = {
        {"((a + b))", "a + b"}, {"((a) + (b))", "(a) + (b)"}, {"(a) + (b)", "(a) + (b)"},
        {"()", ""},             {" (a)", " (a)"},              {"((x)", "((x)"},
        {"(()())", "()()"},     {"((a)(b))", "(a)(b)"},        {"(((a)) + (b))", "((a)) + (b)"},
    };
    for (const auto& c : cases) EXPECT_EQ(remove_enclosing_parentheses(c.input), c.expected) << c.input;
}

TEST(QueryText, PrecededByKeyword) {
    const std::vector<std::string> over{"OVER"};
    EXPECT_TRUE(preceded_by_keyword("x over  (", 8, over));
    EXPECT_FALSE(preceded_by_keyword("x hover (", 8, over));
    EXPECT_FALSE(preceded_by_keyword("over\t(", 5, over));
    EXPECT_TRUE(preceded_by_keyword("OVER(", 4, over));
    EXPECT_FALSE(preceded_by_keyword("   (", 3, over));
    EXPECT_FALSE(preceded_by_keyword("(", 0, over));
    EXPECT_TRUE(preceded_by_keyword("éé over (", 8, over));
    EXPECT_FALSE(preceded_by_keyword("éover (", 6, over));
}

TEST(QueryText, PreserveFunctionContent) {
    std::vector<std::string> preserved{"earlier"};
    std::string out = preserve_function_content("to_json(MyCol) + csv ('a', (b)) + CSV(open", "JSON", preserved);
    EXPECT_EQ(out, "to___PRESERVED__1__ + csv ('a', (b)) + CSV(open");
    out = preserve_function_content(out, "CSV", preserved);
    EXPECT_EQ(out, "to___PRESERVED__1__ + __PRESERVED__2__ + CSV(open");
    EXPECT_EQ(preserved, (std::vector<std::string>{"earlier", "json(MyCol)", "csv ('a', (b))"}));
}

// Where the name starts inside a longer run of its first letter, or in a
// mix of cases, or right at the start or end of the text.
TEST(QueryText, PreserveFunctionContentFindsTheNameInAnyCaseAnywhere) {
    const std::vector<TextCase> cases = {
        {"cCsV(1)", "c__PRESERVED__0__"},
        {"x+csV (2)", "x+__PRESERVED__0__"},
        {"CSV(3)", "__PRESERVED__0__"},
        {"a || csv", "a || csv"},
        {"ccs(4) + cs", "ccs(4) + cs"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> preserved;
        EXPECT_EQ(preserve_function_content(c.input, "CSV", preserved), c.expected) << c.input;
    }
}

TEST(QueryText, PreserveFunctionContentSkipsCallsSwallowedByEarlierOnes) {
    std::vector<std::string> preserved;
    EXPECT_EQ(preserve_function_content("CSV('é', CSV(x)) y", "CSV", preserved), "__PRESERVED__0__ y");
    EXPECT_EQ(preserved.size(), 1u);
    // The inner call is not looked for again in the shortened text, where a
    // later ")" would close it and cut through the first placeholder.
    preserved.clear();
    EXPECT_EQ(preserve_function_content("CSV(CSV(1)) + x)", "CSV", preserved), "__PRESERVED__0__ + x)");
    EXPECT_EQ(preserved, std::vector<std::string>{"CSV(CSV(1))"});
}

TEST(QueryText, CleanQuery) {
    const std::vector<TextCase> cases = {
        {"  select ns/amount, 'Abc''s' as label, ((a + b)) from t where f((y)) over ((w)) -- note",
         "SELECT \"NS/AMOUNT\", 'Abc''s' AS LABEL, (A + B) FROM T WHERE F((Y)) OVER ((W)) -- NOTE"},
        {"a/b", "\"A/B\""},
        {"a / b", "A / B"},
        {"10/x", "\"10/X\""},
        {"x_a/b + _a/b", "X_A/B + _A/B"},
        {"\"a/b\"", "\"A/B\""},
        {"A/B/C", "\"A/B\"/C"},
        {"ns/f1_x.y", "\"NS/F1_X\".Y"},
        {"'ns/f' || x", "'ns/f' || X"},
        {"to_json(MyCol)", "TO_json(MyCol)"},
        {"csv('a,b\n1,2', `MyName`)", "csv('a,b\n1,2', `MyName`)"},
        {"'say `Hi`'", "'say `Hi`'"},
        {"\n\n  select 1", "SELECT 1"},
        {"CSV('x' ", "CSV('x'"},
        {"csv(a)", "csv(a)"},
        {"straße/x", "\"STRASSE/X\""},
        // Quoted texts as the patterns take them: quotes inside only doubled;
        // without a closing run of odd length, the last doubled pair closes.
        {"'a''b' x", "'a''b' X"},
        {"'a'' x", "'a'' X"},
        {"'a''b'' c''", "'a''b'' c''"},
        {"x 'a", "X 'A"},
        {"`my``col` x", "`my``col` X"},
        // Pieces inside pieces come back as they were written.
        {"to_json(csv('A', `B`)) + ns/x", "TO_json(csv('A', `B`)) + \"NS/X\""},
        {"f(to_json(to_json(x)) + ns/a)", "F(TO_json(to_json(x)) + \"NS/A\")"},
        // A feature name may run into a piece, which then sits inside the quotes.
        {"ns/x'y' + 1", "\"NS/X'y'\" + 1"},
        // Literals and raw-data calls keep the parentheses the user wrote.
        {"select '((x))', ((a)), '()', csv('(( 1 ))')", "SELECT '((x))', (A), '()', csv('(( 1 ))')"},
        // A quote inside a comment, a double-quoted name or a quoted text of
        // the other kind opens nothing: the literal after it keeps its case.
        {"select 1 as a, -- don't\n 'abc' as s", "SELECT 1 AS A, -- DON'T\n 'abc' AS S"},
        {"select 1 /* it's */, 'abc'", "SELECT 1 /* IT'S */, 'abc'"},
        {"select row(1 as \"c'd\"), 'abc'", "SELECT ROW(1 AS \"C'D\"), 'abc'"},
        {"select \"a\"\"'b\" x, 'Cd'", "SELECT \"A\"\"'B\" X, 'Cd'"},
        {"select 'a`b' as x, 'c`d'", "SELECT 'a`b' AS X, 'c`d'"},
        {"select `it's`, 'Ab'", "SELECT `it's`, 'Ab'"},
        {"select '--', 'Ab' -- it's", "SELECT '--', 'Ab' -- IT'S"},
        {"select '/*', 'Ab' /* it's */ x", "SELECT '/*', 'Ab' /* IT'S */ X"},
        {"-- x\r'Ab' -- it's", "-- X\r'Ab' -- IT'S"},
        // A comment or quote that never closes is an ordinary character.
        {"x /* it's", "X /* IT'S"},
        {"x /* 'Ab'", "X /* 'Ab'"},
        {"\"x 'Ab'", "\"X 'Ab'"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_query(c.input), c.expected) << c.input;
}

// Pieces are set aside by position: text that looks like a placeholder is the
// user's own text, wherever it stands, and every piece comes back once.
TEST(QueryText, CleanQueryTakesNoTextForAPlaceholder) {
    const std::vector<TextCase> cases = {
        {"select __PRESERVED__0__, 'abc'", "SELECT __PRESERVED__0__, 'abc'"},
        {"select __preserved__0__, 'abc'", "SELECT __PRESERVED__0__, 'abc'"},
        {"select 'x', '__PRESERVED__0____PRESERVED__0__'", "SELECT 'x', '__PRESERVED__0____PRESERVED__0__'"},
        {"select `a`, '__PRESERVED__0__', csv(__PRESERVED__1__)",
         "SELECT `a`, '__PRESERVED__0__', csv(__PRESERVED__1__)"},
        {"'a' __PRESERVED__1", "'a' __PRESERVED__1"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_query(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace velmora
