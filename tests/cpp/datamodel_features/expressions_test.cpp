/*
 * Checks how expression nodes hold, return and refuse their values, and how interval text and
 * identifiers are brought to one form. Nodes come from the static makers of Expression and are
 * read through typed getters, which give the value or raise an exception carrying a code. An array
 * node hands out its own element list, so the tests pin down where a change to a returned value
 * reaches the node and where a deep copy cuts that link. Type lookups on identifiers take a
 * LocalFeatures container to find the named feature. The last two tests use free functions and
 * need no nodes.
 */
#include <gtest/gtest.h>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/expr_and_features/value_forms.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

// The value may be of another kind than the type, as with the text '-5' under INT, which lets the
// tests exercise the conversion inside the getters.
ExprPtr literal(Value v, const char* family) { return Expression::Literal(std::move(v), Value(family)); }

// Returns an empty text when fn raises nothing, so a getter that wrongly succeeds shows up as a
// mismatch of codes. An exception outside the EngineException hierarchy is not caught here and
// fails the calling test.
std::string error_code(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EngineException& e) {
        return e.code();
    }
    return "";
}

TEST(Expressions, GettersReadTheValueEachKindHolds) {
    auto id = Expression::Identifier("VL.A");
    EXPECT_EQ(id->get_value(), Value("VL.A"));
    EXPECT_EQ(id->get_value_identifier(), "VL.A");
    EXPECT_EQ(id->get_value_str(), "VL.A");
    EXPECT_EQ(id->get_value_feature_name(), "VL.A");

    // Typed literals that keep their text (INT '5') still read as numbers.
    EXPECT_EQ(literal(Value("-5"), "INT")->get_value_int(), -5);
    EXPECT_EQ(literal(Value(7), "BIGINT")->get_value_int(), 7);
    EXPECT_EQ(literal(Value(7), "BIGINT")->get_value_str(), "7");
    EXPECT_TRUE(literal(Value("TRUE"), "BOOLEAN")->get_value_bool());
    EXPECT_FALSE(literal(Value(false), "BOOLEAN")->get_value_bool());

    auto type_literal = Expression::LiteralType(deserialize_type("ARRAY<BIGINT>"));
    EXPECT_TRUE(type_literal->get_type()->is_type());
    EXPECT_EQ(*type_literal->get_value_type(), *deserialize_type("ARRAY<BIGINT>"));

    auto f = std::make_shared<Feature>("VL.F", "INPUT");
    auto feature_literal = Expression::LiteralFeature(f);
    // Compares pointers: the literal must hold the very Feature it was given, not an equal copy.
    EXPECT_EQ(feature_literal->get_value_feature(), f);
    EXPECT_EQ(feature_literal->get_value_feature_name(), "VL.F");
    EXPECT_TRUE(feature_literal->get_type()->is_feature());
}

TEST(Expressions, GettersRefuseOtherKindsWithTheirCodes) {
    auto text = Expression::LiteralVarchar("abc");
    auto empty = Expression::Empty();
    EXPECT_EQ(error_code([&] { text->get_value_identifier(); }), "EXPR-IS-NOT-AN-IDENTIFIER");
    EXPECT_EQ(error_code([&] { text->get_value_int(); }), "EXPR-VALUE-IS-NOT-INT");
    // The whole text must be a number: '12a' is refused although it starts with digits, while '-5'
    // above reads as -5.
    EXPECT_EQ(error_code([&] { literal(Value("12a"), "INT")->get_value_int(); }), "EXPR-VALUE-IS-NOT-INT");
    EXPECT_EQ(error_code([&] { text->get_value_bool(); }), "EXPR-VALUE-IS-NOT-BOOL");
    EXPECT_EQ(error_code([&] { text->get_value_type(); }), "EXPR-VALUE-IS-NOT-TYPE");
    EXPECT_EQ(error_code([&] { text->get_value_feature(); }), "EXPR-VALUE-IS-NOT-FEATURE");
    EXPECT_EQ(error_code([&] { empty->get_value_str(); }), "EXPR-VALUE-IS-NOT-STR");
    EXPECT_EQ(error_code([&] { text->get_inner_exprs(); }), "EXPR-HAS-NO-INNER-EXPRS");
    try {
        text->get_value_int();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.message(), "get_value_int: expr=LiteralExpr(value='abc', type=ScalarType(name='VARCHAR')) "
                               "does not hold an integer.");
    }
}

TEST(Expressions, ArrayElementsAreTheNodesOwnList) {
    auto array = Expression::IdentifierList({"A", "B"});
    // The returned Value refers to the node's own list, so appending C through it changes the
    // array, which then names A, B and C. Code that must leave the node alone has to copy the
    // elements first.
    Value inner = array->get_inner_exprs();
    inner.items().push_back(Value(Expression::Identifier("C")));
    EXPECT_EQ(expr_to_feature_names(*array), (std::vector<std::string>{"A", "B", "C"}));
    // An empty expression answers with an empty list, where the VARCHAR literal raises
    // EXPR-HAS-NO-INNER-EXPRS, so an omitted argument can be walked without a special case.
    EXPECT_TRUE(Expression::Empty()->get_inner_exprs().items().empty());
    EXPECT_TRUE(expr_to_feature_names(*Expression::Empty()).empty());

    auto nested = std::make_shared<ArrayExpr>(Value::list({Value(Expression::Identifier("X")),
                                                           Value(Expression::LiteralBigint(3)),
                                                           Value(Expression::LiteralFeature(std::make_shared<Feature>("F", "G"))),
                                                           Value(Expression::Empty()), Value(array)}));
    // Each element is reduced to plain data: the identifier to its text, the feature literal to
    // the feature's name, the empty expression to None and the inner array to a list. That list
    // has three names because C was appended above.
    Value values = nested->get_inner_values();
    ASSERT_EQ(values.items().size(), 5u);
    EXPECT_EQ(values.items()[0], Value("X"));
    EXPECT_EQ(values.items()[1], Value(3));
    EXPECT_EQ(values.items()[2], Value("F"));
    EXPECT_TRUE(values.items()[3].is_none());
    EXPECT_EQ(values.items()[4], Value::list({Value("A"), Value("B"), Value("C")}));

    EXPECT_THROW(ArrayExpr(Value::list({Value(1)})), TypeError);
}

TEST(Expressions, AnIdentifierReportsTheTypeOfTheFeatureItNames) {
    LocalFeatures lf;
    auto typed = std::make_shared<Feature>("TYPED", "INPUT");
    typed->feature_type = deserialize_type("DOUBLE");
    lf.set("TYPED", typed);
    lf.set("UNTYPED", std::make_shared<Feature>("UNTYPED", "INPUT"));

    EXPECT_TRUE(Expression::Identifier("TYPED")->get_type(&lf)->is_double());
    // The node holds no type here, so without a container the answer is unknown, not an error. An
    // untyped feature or a missing name gives the same answer.
    EXPECT_TRUE(Expression::Identifier("TYPED")->get_type()->is_unknown());
    EXPECT_TRUE(Expression::Identifier("UNTYPED")->get_type(&lf)->is_unknown());
    EXPECT_TRUE(Expression::Identifier("MISSING")->get_type(&lf)->is_unknown());
    EXPECT_TRUE(Expression::Empty()->get_type()->is_empty());

    auto id = Expression::Identifier("UNTYPED");
    // A type set on the node itself answers when the feature it names has none.
    id->set_type(deserialize_type("VARCHAR"));
    EXPECT_TRUE(id->get_type(&lf)->is_varchar());

    // A FEATURE literal may hold just a name; the container then turns it into the Feature object
    // stored under that name.
    auto name_literal = Expression::Literal(Value("TYPED"), Value("FEATURE"));
    EXPECT_EQ(name_literal->get_value_feature(&lf), typed);
}

TEST(Expressions, EqualityIsStructuralAndCopiesAreIndependent) {
    auto a = Expression::IdentifierList({"A"});
    auto b = Expression::IdentifierList({"A"});
    EXPECT_TRUE(a->equals(*b));
    // The type takes part in equality: the elements still match, yet the arrays now differ.
    b->set_type(deserialize_type("ARRAY<BIGINT>"));
    EXPECT_FALSE(a->equals(*b));
    EXPECT_FALSE(Expression::LiteralVarchar("1")->equals(*Expression::LiteralBigint(1)));
    EXPECT_FALSE(Expression::Identifier("A")->equals(*Expression::LiteralField("A")));

    Value copy = deep_copy(Value(a));
    auto c = expr_of_value(copy);
    ASSERT_NE(c, a);
    EXPECT_TRUE(c->equals(*a));
    c->get_inner_exprs().items().push_back(Value(Expression::Identifier("B")));
    // Changes the copied element itself, not only the copied list. The source element must still
    // have a null type, which fails if the copy shares its inner nodes.
    expr_of_value(c->get_inner_exprs().items()[0])->set_type(deserialize_type("BIGINT"));
    EXPECT_EQ(a->get_inner_exprs().items().size(), 1u);
    EXPECT_EQ(expr_of_value(a->get_inner_exprs().items()[0])->type(), nullptr);
}

TEST(Expressions, FactoryMakersGiveTheirKindsAndTypes) {
    // A null type means the node must store no type at all; this is read with type(), not worked
    // out by get_type().
    struct Case {
        ExprPtr expr;
        ExpressionTypeEnum kind;
        const char* type;  // Olvex text, or null
    };
    auto f = std::make_shared<Feature>("F", "G");
    const Case cases[] = {
        {Expression::Empty(), ExpressionTypeEnum::EMPTY, nullptr},
        {Expression::Identifier("X"), ExpressionTypeEnum::IDENTIFIER, nullptr},
        {Expression::IdentifierList({"X"}), ExpressionTypeEnum::ARRAY, nullptr},
        {Expression::Literal(Value("q"), Value("QUERY")), ExpressionTypeEnum::LITERAL, "QUERY"},
        {Expression::Literal(Value(1), Value(type_value(deserialize_type("INT")))), ExpressionTypeEnum::LITERAL, "INT"},
        {Expression::LiteralType(deserialize_type("DATE")), ExpressionTypeEnum::LITERAL, "TYPE"},
        {Expression::LiteralVarchar("v"), ExpressionTypeEnum::LITERAL, "VARCHAR"},
        {Expression::LiteralBigint(2), ExpressionTypeEnum::LITERAL, "BIGINT"},
        {Expression::LiteralFeature(f), ExpressionTypeEnum::LITERAL, "FEATURE"},
        {Expression::LiteralField("x"), ExpressionTypeEnum::LITERAL, "FIELD"},
        {Expression::LiteralFieldList({"x", "y"}), ExpressionTypeEnum::ARRAY, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expr->kind(), c.kind) << c.expr->repr();
        if (c.type) EXPECT_EQ(c.expr->type()->serialize(LanguageEnum::OLVEX), c.type) << c.expr->repr();
        else EXPECT_EQ(c.expr->type(), nullptr) << c.expr->repr();
    }
    auto fields = Expression::LiteralFieldList({"x", "y"});
    EXPECT_EQ(expr_of_value(fields->get_inner_exprs().items()[1])->get_value(), Value("y"));
    EXPECT_THROW(Expression::Literal(Value(1), Value("NOT_A_TYPE")), TypeError);
}

TEST(Expressions, TemplatesReachMembersThroughTheObjectFace) {
    LocalFeatures lf;
    auto typed = std::make_shared<Feature>("T", "INPUT");
    typed->feature_type = deserialize_type("BIGINT");
    lf.set("T", typed);
    auto array = Expression::IdentifierList({"T"});
    Dict kwargs;
    // The container lives on the stack, so the shared pointer gets a deleter that does nothing;
    // the default one would delete a local variable. The pointer must not be used after lf goes
    // out of scope.
    kwargs.set(Value("local_features"), Value(std::shared_ptr<LocalFeatures>(&lf, [](LocalFeatures*) {})));
    Value inner = array->call_method("get_inner_exprs", {}, kwargs);
    // Compares the underlying sequences by identity: a call by method name must hand out the
    // node's own list too.
    EXPECT_EQ(inner.sequence(), array->value().sequence());
    auto id = expr_of_value(inner.items()[0]);
    Value type = id->call_method("get_type", {}, kwargs);
    EXPECT_TRUE(type_from_value(type)->is_bigint());
    EXPECT_EQ(id->call_method("get_value", {}, {}), Value("T"));
    EXPECT_EQ(array->call_method("is_not_empty", {}, {}), Value(true));
    Value kind;
    ASSERT_TRUE(id->get_attr("kind", kind));
    EXPECT_EQ(kind, Value("IDENTIFIER"));
    EXPECT_THROW(id->call_method("get_type", {Value(1)}, {}), TypeError);
    EXPECT_THROW(id->call_method("no_such_method", {}, {}), AttributeError);
}

TEST(ValueForms, IntervalsReadFromTheirStoredFormOrUnitPairs) {
    auto nine = [](std::initializer_list<int> v) {
        Value out = Value::list();
        for (int x : v) out.items().push_back(Value(x));
        return out;
    };
    // The slots run from the largest unit down: days are at index 2, hours at 3 and minutes at 4.
    // So '2 hours 30 Minutes' gives 2 and 30 at indexes 3 and 4, with letter case, plurals and
    // outer spaces ignored.
    EXPECT_EQ(deserialize_interval(Value("1 DAY")), nine({0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(deserialize_interval(Value("  2 hours 30 Minutes ")), nine({0, 0, 0, 2, 30, 0, 0, 0, 0}));
    EXPECT_EQ(deserialize_interval(Value("")), nine({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(deserialize_interval(nine({0, 1})), nine({0, 1}));
    // Refused in turn: a unit with no slot, a comma, a double space inside, a number without a
    // unit, a repeated unit and a unit without a number.
    for (const char* bad : {"1 WEEK", "1 DAY, 2 HOURS", "1  DAY", "3", "1 DAY 2 DAYS", "DAY"})
        EXPECT_THROW(deserialize_interval(Value(bad)), ApplicationException) << bad;
    EXPECT_THROW(deserialize_interval(Value(5)), TypeError);
}

TEST(ValueForms, IdentifiersCompareInTheirStandardForm) {
    EXPECT_EQ(standardize_identifier("user_id"), "USER_ID");
    EXPECT_EQ(standardize_identifier(" \"Mixed Case\" "), "MIXED CASE");
    EXPECT_EQ(standardize_identifier("`straße`"), "STRASSE");
    // Quotes are removed only as a matching pair; here the two ends differ, so both stay and only
    // the case changes.
    EXPECT_EQ(standardize_identifier("\"unbalanced`"), "\"UNBALANCED`");
}

}  // namespace
}  // namespace velmora
