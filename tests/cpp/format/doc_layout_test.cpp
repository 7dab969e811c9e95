/*
 * Covers the document algebra behind the formatter and the rule for adding parentheses. Documents
 * are built from texts, lines, indents and groups, then pretty_print walks them against a width: a
 * group whose flat width fits in the columns left is printed on one line, otherwise its own lines
 * break and the inner groups are decided in turn. The remaining tests check how concatenations are
 * normalised, how flat width is measured, that very deep documents can be handled, and when a
 * child expression needs parentheses.
 */
#include <gtest/gtest.h>

#include "translator/format/doc.hpp"
#include "translator/format/precedence.hpp"

namespace velmora::format {
namespace {

Doc tx(const char* s) { return text(s); }

TEST(DocConcat, NormalisesOneLevelAndDropsEmptyTexts) {
    Doc a = tx("a"), b = tx("b"), c = tx("c"), d = tx("d");
    // Doc handles are compared here, so an empty concatenation must give back the shared EMPTY()
    // object, not a new empty one.
    EXPECT_EQ(concat({}), EMPTY());
    EXPECT_EQ(concat({a}), a);
    // Both empty texts are dropped first, which leaves a single part, and that part is returned
    // without a wrapper.
    EXPECT_EQ(concat({tx(""), a, EMPTY()}), a);

    // The inner concatenation is spliced into the outer one, giving a, b, c. One level is enough
    // because a nested concatenation was already flattened when it was built, so adding d gives 4
    // parts, not 2.
    Doc abc = cat(a, cat(b, c));
    ASSERT_EQ(abc->kind(), DocKind::Concat);
    EXPECT_EQ(abc->parts(), (std::vector<Doc>{a, b, c}));
    EXPECT_EQ(cat(abc, d)->parts().size(), 4u);

    // The empty separator vanishes. The two sides are separate objects, so their structure is
    // compared through equals.
    EXPECT_TRUE(intersperse(tx(""), {a, b})->equals(*cat(a, b)));
    EXPECT_EQ(join_with_comma_line({}), EMPTY());
    EXPECT_EQ(join_with_comma_line({a}), a);
}

struct LayoutCase {
    const char* name;
    Doc doc;
    int64_t width;
    std::string expected;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, LaysOutAsTheGreedyPassDecides) {
    const auto& c = GetParam();
    EXPECT_EQ(pretty_print(c.doc, c.width), c.expected) << c.name;
}

const std::string eighty(80, 'x');

// Some cases by their numbers: 79 letters and a flat line make exactly 80 columns and fit. Three
// accented letters take six bytes but three columns, so with a space and b they need 5. After the
// text holding a line feed the column is at least 4, and the group's 77 more overrun 80; counted
// from the line feed they would end at 79 and fit. At width 6 the outer group needs 8 and breaks,
// while the inner one needs 3 on its fresh line and stays flat.
INSTANTIATE_TEST_SUITE_P(
    Docs, Layout,
    ::testing::Values(
        LayoutCase{"empty", group(EMPTY()), 80, ""},
        LayoutCase{"a line outside any group breaks", cat(tx("a"), line(), tx("b")), 80, "a\nb"},
        LayoutCase{"a group that fits is flat", group(cat(tx("a"), line(), tx("b"))), 80, "a b"},
        LayoutCase{"a soft line vanishes flat", group(cat(tx("a"), softline(), tx("b"))), 80, "ab"},
        LayoutCase{"exactly the width fits", group(cat(text(std::string(79, 'x')), line())), 80,
                   std::string(79, 'x') + " "},
        LayoutCase{"one column too many breaks", group(cat(text(std::string(79, 'x')), line(), tx("y"))), 79,
                   std::string(79, 'x') + "\ny"},
        LayoutCase{"text after a group that fitted is not measured", cat(group(text(eighty)), tx(")")), 80,
                   eighty + ")"},
        LayoutCase{"a hard line breaks its group and every group around it",
                   group(cat(tx("x"), line(), group(cat(tx("a"), line(), tx("b"), hardline(), tx("c"))))), 80,
                   "x\na\nb\nc"},
        LayoutCase{"indentation applies at the breaks inside", cat(tx("SELECT"), indent(cat(hardline(), tx("x")))), 80,
                   "SELECT\n    x"},
        LayoutCase{"nested indents add up", cat(tx("S"), indent(indent(cat(hardline(), tx("x"))))), 80, "S\n        x"},
        LayoutCase{"a blank line keeps its indentation", indent(cat(hardline(), hardline(), tx("x"))), 80,
                   "\n    \n    x"},
        LayoutCase{"a line feed inside a text does not reset the column",
                   cat(tx("ab\ncd"), group(cat(text(std::string(75, 'y')), line(), tx("z")))), 80,
                   "ab\ncd" + std::string(75, 'y') + "\nz"},
        LayoutCase{"widths count code points", group(cat(text("\xc3\xa9\xc3\xa9\xc3\xa9"), line(), tx("b"))), 5,
                   "\xc3\xa9\xc3\xa9\xc3\xa9 b"},
        LayoutCase{"comma lists flat", group(join_with_comma_line({tx("a"), tx("b"), tx("c")})), 80, "a, b, c"},
        LayoutCase{"comma lists broken", group(join_with_comma_line({tx("a"), tx("b"), tx("c")})), 3, "a,\nb,\nc"},
        LayoutCase{"an inner group is decided where it starts",
                   group(cat(tx("aaaa"), line(), group(cat(tx("b"), line(), tx("c"))))), 6, "aaaa\nb c"},
        LayoutCase{"width 0 fits only what is empty", cat(group(EMPTY()), group(cat(tx("a"), softline(), tx("b")))), 0,
                   "a\nb"},
        LayoutCase{"a negative width breaks every group", group(cat(softline(), tx("a"))), -1, "\na"}));

TEST(DocMeasure, FlatWidthIsKnownFromConstruction) {
    EXPECT_EQ(measure_flat(group(cat(tx("ab"), line(), softline(), indent(tx("c"))))), 4);
    // A hard line has no flat form, and that passes up through the indent and the group, so there
    // is no width to report.
    EXPECT_EQ(measure_flat(group(cat(tx("a"), indent(hardline())))), std::nullopt);
}

TEST(DocDepth, DeepDocumentsLayOutCompareAndReleaseWithoutRecursion) {
    // Deep enough that a walk using one call frame per level would be likely to exhaust the stack.
    constexpr int depth = 200'000;
    Doc deep = tx("x");
    // Built separately from deep, so equality has to compare the structure and cannot stop at a
    // shared pointer.
    Doc twin = tx("x");
    for (int i = 0; i < depth; ++i) {
        deep = group(cat(tx("("), deep, tx(")")));
        twin = group(cat(tx("("), twin, tx(")")));
    }
    const std::string out = pretty_print(deep, 80);
    // Each level adds two brackets around the single x, giving 400,001 characters. The document
    // holds no lines, so a width of 80 inserts no breaks.
    EXPECT_EQ(out.size(), 2u * depth + 1);
    EXPECT_TRUE(deep->equals(*twin));
    EXPECT_EQ(deep->hash(), twin->hash());
    deep.reset();  // released iteratively
    twin.reset();
}

TEST(Precedence, ParenthesesExactlyWhereTheLevelsAsk) {
    struct Case {
        Prec child;
        ExprContext ctx;
        bool parens;
    };
    // A child that binds looser than its parent gets parentheses on either side. At equal levels
    // only the right side asks for them, since a - (b - c) differs from a - b - c, and the ROOT
    // side asks for none even under ATOM.
    const Case cases[] = {
        {Prec::ROOT, CTX_ROOT, false},
        {Prec::OR, {Prec::ATOM, Side::ROOT}, false},
        {Prec::ADD_SUB, {Prec::MUL_DIV, Side::LEFT}, true},
        {Prec::ADD_SUB, {Prec::MUL_DIV, Side::RIGHT}, true},
        {Prec::ADD_SUB, {Prec::ADD_SUB, Side::LEFT}, false},
        {Prec::ADD_SUB, {Prec::ADD_SUB, Side::OPERAND}, false},
        {Prec::ADD_SUB, {Prec::ADD_SUB, Side::RIGHT}, true},
        {Prec::MUL_DIV, {Prec::ADD_SUB, Side::RIGHT}, false},
        {Prec::OR, {Prec::NOT, Side::OPERAND}, true},
        {Prec::NOT, {Prec::NOT, Side::OPERAND}, false},
        {Prec::ATOM, {Prec::ATOM, Side::RIGHT}, true},
        {Prec::ATOM, {Prec::ATOM, Side::LEFT}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needs_parens(c.child, c.ctx), c.parens)
            << prec_name(c.child) << " in " << prec_name(c.ctx.prec) << "/" << side_name(c.ctx.side);
    // The size is pinned, so adding or removing a table entry means updating this number too.
    EXPECT_EQ(function_precedence_table().size(), 35u);
    EXPECT_EQ(function_precedence("DIVIDE_TYPE"), Prec::MUL_DIV);
    EXPECT_EQ(function_precedence("COALESCE_FN"), Prec::ATOM);
}

}  // namespace
}  // namespace velmora::format
