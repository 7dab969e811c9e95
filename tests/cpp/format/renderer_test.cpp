/*
 * Checks that expression trees are turned back into source text. Each test fills a map of
 * features, and an identifier in an expression may name one of them: names beginning with
 * UNNAMED_FEATURE_ are replaced by their definition in place, while other names print as written
 * unless rendered at the top level. The renderer yields a document that pretty_print lays out for
 * a width. How a feature prints depends on its stylistic form and on the entry its function has in
 * the global registry, which the fixture fills before its first test.
 */
#include <gtest/gtest.h>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "translator/format/expression_renderer.hpp"
#include "translator/format/helpers.hpp"

namespace velmora::format {
namespace {

ExprPtr id(const std::string& name) { return Expression::Identifier(name); }
ExprPtr num(int64_t v) { return Expression::LiteralBigint(v); }

// Without a formatting function an entry supports the call forms but not the operator form. The
// registry is global, so entries stay after the suite ends and their names are visible to other
// tests in the same process.
void register_entry(const std::string& name, std::vector<std::string> positions, Value formatting_function = Value()) {
    FunctionConfig c;
    c.name = name;
    c.positions = std::move(positions);
    c.formatting_function = std::move(formatting_function);
    global_function_registry()->register_function(c);
}

class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The cast removes the const from the pointer binary_op returns so that it can be stored
        // in a Value.
        register_entry("ADD", {"expr1", "expr2"}, Value(std::const_pointer_cast<FormattingFunction>(binary_op("+", false, Prec::ADD_SUB))));
        register_entry("SUBTRACT", {"expr1", "expr2"},
                       Value(std::const_pointer_cast<FormattingFunction>(binary_op("-", false, Prec::ADD_SUB))));
        register_entry("MULTIPLY", {"expr1", "expr2"},
                       Value(std::const_pointer_cast<FormattingFunction>(binary_op("*", false, Prec::MUL_DIV))));
        // Held by name, as a catalogue table may hold it.
        register_entry("PARENTHESIZED", {"expr"}, Value("format_parenthesized"));
        register_entry("RENDERER_TEST_F", {"a", "b", "c"});
        register_entry("RENDERER_TEST_NO_FORMATTER", {"a"});
    }

    // The returned feature is the same object the map holds, so a test can change it afterwards
    // and render it again. The default form is OPERATOR, which requires a formatting function on
    // the registered entry.
    FeaturePtr add(const std::string& name, const std::string& function, std::vector<std::pair<std::string, ExprPtr>> params,
                   std::optional<StylisticFormEnum> form = StylisticFormEnum::OPERATOR) {
        auto f = std::make_shared<Feature>(name, function);
        for (auto& [k, v] : params) f->params->set(Value(k), Value(v));
        f->stylistic_form = form;
        lf->set(name, f);
        return f;
    }
    // A new renderer is made for each call, so nothing carries over from an earlier render and
    // changes to features are picked up.
    std::string render(const ExprPtr& e, bool top_level = false, int64_t width = 80) {
        ExpressionRenderer r(lf);
        return pretty_print(r.render(Value(e), top_level), width);
    }

    // GoogleTest builds a new fixture object per test, so features do not leak from one test to
    // the next.
    LocalFeaturesPtr lf = std::make_shared<LocalFeatures>();
};

TEST_F(RendererTest, NamesPrintAsWrittenAndInlineFeaturesAsTheirDefinition) {
    add("A", "ADD", {{"expr1", id("x")}, {"expr2", num(1)}});
    add("UNNAMED_FEATURE_1", "ADD", {{"expr1", id("A")}, {"expr2", id("y")}});
    EXPECT_EQ(render(id("A")), "A");
    // At the top level the definition of A is wanted, as its name alone would say nothing about
    // it.
    EXPECT_EQ(render(id("A"), true), "x + 1");
    EXPECT_EQ(render(id("UNNAMED_FEATURE_1")), "A + y") << "a named operand prints as its name";
    // With no feature of that name there is no definition to expand, so even the top level falls
    // back to the name.
    EXPECT_EQ(render(id("not_a_feature"), true), "not_a_feature");

    ExprPtr quoted = id("my col");
    quoted->stylistic_details = make_dict({{"quote_style", Value("DOUBLE_QUOTE")}});
    EXPECT_EQ(render(quoted), "\"my col\"");
    quoted->stylistic_details = make_dict({{"quote_style", Value("BACKTICK")}});
    EXPECT_EQ(render(quoted), "`my col`");

    ExprPtr written = num(1);
    // The recorded spelling takes precedence over the value, so the number 1 prints as 1e0.
    written->stylistic_details = make_dict({{"literal_text", Value("1e0")}});
    EXPECT_EQ(render(written), "1e0");
    // Within backticks the single quote stays as it is; the default single-quoted form below has
    // to double it.
    ExprPtr backtick = Expression::LiteralVarchar("a'b");
    backtick->stylistic_details = make_dict({{"quote_style", Value("BACKTICK")}});
    EXPECT_EQ(render(backtick), "`a'b`");
    EXPECT_EQ(render(Expression::LiteralVarchar("it's")), "'it''s'");
    EXPECT_EQ(render(Expression::Empty()), "");
}

TEST_F(RendererTest, ParenthesesAreExactlyThoseThePrecedenceNeeds) {
    // Registers the operation and returns an identifier for it, not the operation itself. Its
    // inline name makes the renderer expand it where it is used, so nested calls build a tree of
    // features.
    auto op = [this](const std::string& name, const std::string& fn, ExprPtr l, ExprPtr r) {
        add(name, fn, {{"expr1", l}, {"expr2", r}});
        return id(name);
    };
    ExprPtr sum = op("UNNAMED_FEATURE_S", "ADD", id("a"), id("b"));
    ExprPtr product = op("UNNAMED_FEATURE_P", "MULTIPLY", id("a"), id("b"));
    ExprPtr diff = op("UNNAMED_FEATURE_D", "SUBTRACT", id("b"), id("c"));
    EXPECT_EQ(render(op("UNNAMED_FEATURE_1", "MULTIPLY", sum, id("c"))), "(a + b) * c");
    EXPECT_EQ(render(op("UNNAMED_FEATURE_2", "ADD", product, id("c"))), "a * b + c");
    EXPECT_EQ(render(op("UNNAMED_FEATURE_3", "SUBTRACT", op("UNNAMED_FEATURE_4", "SUBTRACT", id("a"), id("b")), id("c"))),
              "a - b - c");
    // diff sits on the right at the same level as its parent, so its parentheses stay, while the
    // left-nested chain above needs none.
    EXPECT_EQ(render(op("UNNAMED_FEATURE_5", "SUBTRACT", id("a"), diff)), "a - (b - c)");
    // Plus and minus share one level, so a sum on the right of a minus is wrapped as well.
    EXPECT_EQ(render(op("UNNAMED_FEATURE_6", "SUBTRACT", id("a"), sum)), "a - (a + b)");
    // This feature prints its own parentheses and then counts as a closed unit, so the
    // multiplication adds no second pair around the sum.
    add("UNNAMED_FEATURE_7", "PARENTHESIZED", {{"expr", sum}}, StylisticFormEnum::SPECIAL);
    EXPECT_EQ(render(op("UNNAMED_FEATURE_8", "MULTIPLY", id("UNNAMED_FEATURE_7"), id("c"))), "(a + b) * c")
        << "written parentheses are kept once, never doubled";
}

TEST_F(RendererTest, CallsPrintInTheFormTheUserWrote) {
    auto array = std::make_shared<ArrayExpr>(Value::list({Value(id("p")), Value(id("q"))}));
    add("UNNAMED_FEATURE_F", "RENDERER_TEST_F", {{"a", id("x")}, {"b", Expression::Empty()}, {"c", id("z")}},
        StylisticFormEnum::FUNCTION);
    EXPECT_EQ(render(id("UNNAMED_FEATURE_F")), "RENDERER_TEST_F(x, z)") << "an omitted argument leaves no gap";

    // The array is the whole argument list here, so its items become the arguments and the
    // ARRAY[...] wrapper is left out.
    add("UNNAMED_FEATURE_V", "RENDERER_TEST_F", {{"a", array}}, StylisticFormEnum::FUNCTION);
    EXPECT_EQ(render(id("UNNAMED_FEATURE_V")), "RENDERER_TEST_F(p, q)") << "a variadic argument is spread";

    FeaturePtr aliased = add("UNNAMED_FEATURE_N", "RENDERER_TEST_F", {{"a", id("x")}}, StylisticFormEnum::FUNCTION);
    // The recorded name replaces the registered one, and because it contains a dot it has to be
    // quoted to stay a single name.
    aliased->stylistic_details.own()->set(Value("original_function_name"), Value("ns.alias"));
    EXPECT_EQ(render(id("UNNAMED_FEATURE_N")), "\"ns.alias\"(x)");

    // In chained form the first argument moves in front of the call and the rest stay between the
    // brackets. With no chaining operator set, a dot joins them.
    FeaturePtr chained =
        add("UNNAMED_FEATURE_C", "RENDERER_TEST_F", {{"a", id("x")}, {"b", id("y")}}, StylisticFormEnum::CHAINED_FUNCTION);
    EXPECT_EQ(render(id("UNNAMED_FEATURE_C")), "x.RENDERER_TEST_F(y)");
    chained->chaining_operator = ChainingOperatorEnum::PIPE;
    EXPECT_EQ(render(id("UNNAMED_FEATURE_C")), "x |> RENDERER_TEST_F(y)");
    chained->chaining_operator = ChainingOperatorEnum::ARROW;
    EXPECT_EQ(render(id("UNNAMED_FEATURE_C")), "x -> RENDERER_TEST_F(y)");

    // This function has no registered entry and so no list of positions; the x it was given does
    // not appear in the output.
    add("UNNAMED_FEATURE_U", "UNKNOWN_TO_THE_CATALOGUE", {{"a", id("x")}}, StylisticFormEnum::FUNCTION);
    EXPECT_EQ(render(id("UNNAMED_FEATURE_U")), "UNKNOWN_TO_THE_CATALOGUE()");

    // An array breaks one item per line when it does not fit.
    EXPECT_EQ(render(array), "ARRAY[p, q]");
    // Flat, the array takes 11 columns, more than 5, so its lines break and the items are indented
    // by four spaces.
    EXPECT_EQ(render(array, false, 5), "ARRAY[\n    p,\n    q\n]");
}

TEST_F(RendererTest, RefusesWhatItCannotPrint) {
    // The form is left at its OPERATOR default, which is what makes the absent formatting function
    // an error.
    add("UNNAMED_FEATURE_X", "RENDERER_TEST_NO_FORMATTER", {{"a", id("x")}});
    try {
        render(id("UNNAMED_FEATURE_X"));
        FAIL() << "an operator form needs a formatting function";
    } catch (const ValueError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Function 'RENDERER_TEST_NO_FORMATTER' has stylistic_form=OPERATOR but no formatting_function "
                  "\u2014 add one to its FunctionConfig");
    }
    // The renderer is called directly because the render helper accepts just expressions, while
    // these values hold a list and a plain integer.
    ExpressionRenderer r(lf);
    EXPECT_THROW(r.render(Value::list({Value(id("x"))})), ValueError);
    EXPECT_THROW(r.render(Value(3)), ValueError);
}

TEST_F(RendererTest, DeepExpressionsRenderWithoutRecursionAndCyclesAreRefused) {
    constexpr int depth = 200'000;
    ExprPtr previous = id("a");
    // Each feature takes the previous one as its left operand, so expanding the last name opens
    // all 200,000 levels. Left nesting at one level also means no parentheses.
    for (int i = 0; i < depth; ++i) {
        const std::string name = "UNNAMED_FEATURE_" + std::to_string(i);
        add(name, "ADD", {{"expr1", previous}, {"expr2", id("b")}});
        previous = id(name);
    }
    // The text runs to 800,001 characters, so a width of a billion keeps it on one line.
    const std::string out = render(previous, false, 1'000'000'000);
    // One character for the first a, then four for the " + b" of each level.
    EXPECT_EQ(out.size(), 1u + 4u * depth);
    EXPECT_TRUE(out.starts_with("a + b + b"));

    // The two features name each other and both are inline, so expansion would never reach a name
    // at which it could stop.
    add("UNNAMED_FEATURE_LOOP_1", "ADD", {{"expr1", id("UNNAMED_FEATURE_LOOP_2")}, {"expr2", id("b")}});
    add("UNNAMED_FEATURE_LOOP_2", "ADD", {{"expr1", id("UNNAMED_FEATURE_LOOP_1")}, {"expr2", id("b")}});
    try {
        render(id("UNNAMED_FEATURE_LOOP_1"));
        FAIL() << "a cycle of inline features has no text";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "FORMAT-CYCLE-DETECTED");
    }
}

}  // namespace
}  // namespace velmora::format
