// Each handler family over small hand-built requests: the type and
// signature text it gives, and the code and message of each refusal.
#include <gtest/gtest.h>

#include "shared/printed.hpp"
#include "support/test_support.hpp"
#include "translator/inference/type_compatibility.hpp"
#include "translator_inference/inference_support.hpp"

namespace velmora {
namespace {

using namespace inference_testing;
using testing_support::error_of;
using Error = std::pair<std::string, std::string>;

// Shorthand for building a type from its text, so that the tables below can hold types as plain
// strings and convert them when a case runs.
TypePtr t(const std::string& text) { return deserialize_type(text); }

// The fixture declares each function by its parameter names alone, with no accepted signatures.
// Static matching therefore has nothing to match, and a type must come from a handler. That is why
// the signatures expected below read NAME.custom.TYPE instead of listing parameter types.
class HandlerFamiliesTest : public ::testing::Test {
protected:
    // The reset comes before the declarations because they land in a registry shared through
    // global state. A test that calls a function not declared here must add it to this list first.
    void SetUp() override {
        reset_context_state();
        declare("INPUT", {"type"});
        for (const char* cast : {"CAST", "CAST_PG", "TRY_CAST", "UNSAFE_CAST"}) declare(cast, {"expr", "as_type"});
        // Arithmetic and comparison functions share one parameter list here, so the arithmetic
        // calls also pass a digits argument, given as none.
        for (const char* f : {"ADD", "SUBTRACT", "MULTIPLY", "MODULO", "DIVIDE_TYPE", "TRY_DIVIDE_TYPE", "EQUALS",
                              "LESS_THAN", "DISPLAYS_AS"})
            declare(f, {"expr1", "expr2", "digits"});
        declare("BETWEEN", {"expr", "lower", "upper", "digits"});
        declare("IS_NULL", {"expr", "type"});
        declare("LEAST_FN", {"exprs"});
        declare("IF", {"condition", "true_value", "false_value"});
        declare("CASE_WHEN", {"when", "then", "else"});
        declare("ROW_CONSTRUCTOR", {"expressions", "fields"});
        declare("ARRAY_CONSTRUCTOR", {"expressions"});
        declare("ZIP_FN", {"arrays", "fields"});
        declare("MERGE_FN", {"expressions"});
        declare("ARRAY_MERGE_JOIN_FN", {"expressions", "joined"});
        declare("INDEX_UNIQUE", {"key", "base"});
        declare("ELEMENT_AT_KEY", {"key", "index", "base"});
        declare("SLICE", {"array", "start", "length", "step"});
        declare("UNWRAP", {"expr"});
        declare("UNNEST", {"base"});
        declare("CARRY", {"base", "add", "as_fields"});
        declare("SCD_AT_TIME", {"scd", "time"});
        declare("EXTRACT", {"base", "positions", "fields", "as_fields"});
        declare("AGG_SUM", {"expr", "where", "group_by"});
        declare("AGGREGATE", {"features"});
        declare("RELATED", {"add"});
        declare("TO_BASE", {"expr", "base"});
        declare("ARRAY_HISTOGRAM", {"array"});
        declare("EXTERNAL_SQL_QUERY", {"query", "on_condition"});
        declare("BIND_VALUES", {"array", "features"});
        declare("MACRO", {"inputs", "base"});
        declare("POTENTIAL_MACRO_OR_UDF", {"function", "position_0"});
        declare("EXTEND", {"base", "features"});
    }
    // Resets again so that these declarations do not reach the tests that run afterwards.
    void TearDown() override { reset_context_state(); }

    // The type (in Olvex) and signature text of `function` called with `args`
    // over the request's inputs, or the error it raises.
    std::pair<std::string, std::string> call(Request& q, const std::string& function, const Args& args) {
        // The call under test is held under the name "x", which is why "x" appears in expected
        // messages. Tests that reuse a request pop "x" between calls, so that each call starts
        // from an untyped feature.
        q.def("x", function, args);
        try {
            // Only "x" is handed to the inference. Whatever it reads must already have a type,
            // either through typed() or through an earlier infer(), as the macro body has further
            // down.
            q.infer({"x"});
        } catch (const EngineException& e) {
            // Success and failure come back in the same shape: type and signature, or code and
            // message. A table can thus put a type or an error code in one expected column and
            // compare it with the first member alone.
            return {e.code(), e.message()};
        }
        // A feature that ends up typed but without a signature gives an empty text here instead of
        // an exception from the empty optional.
        return {q.olvex_type("x"), q.lf->at("x")->signature.value_or("")};
    }
};

// Covers three layers: the result types of arithmetic calls, the decimal width given to each
// integer type, and the helpers that bring two or three types together. The later checks explain
// the mixed integer and decimal rows of the first table.
TEST_F(HandlerFamiliesTest, IntegerWideningAndDecimalPrecisionAndScale) {
    struct Case {
        const char* function;
        const char* left;
        const char* right;
        const char* expected;
    };
    // For DECIMAL(10,2) and DECIMAL(5,4), ADD keeps the larger integer part (8 digits), the larger
    // scale (4) and one carry digit: 13,4. MULTIPLY adds widths and scales: 15,6. MODULO keeps the
    // smaller integer part (1) with the larger scale: 5,4. When the scale alone passes 38, integer
    // digits win: 21,20 squared is 42,40, so 2 integer digits leave a scale of 36. A scale that
    // still fits is kept, so 38,10 squared gives 38,20.
    const Case cases[] = {
        {"ADD", "INT", "BIGINT", "BIGINT"},
        {"MULTIPLY", "TINYINT", "SMALLINT", "SMALLINT"},
        {"DIVIDE_TYPE", "BIGINT", "INT", "BIGINT"},
        {"ADD", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(13,4)"},
        {"SUBTRACT", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(13,4)"},
        {"MULTIPLY", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(15,6)"},
        {"MODULO", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(5,4)"},
        {"DIVIDE_TYPE", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(10,2)"},
        {"TRY_DIVIDE_TYPE", "DECIMAL(10,2)", "DECIMAL(5,4)", "DECIMAL(10,2)"},
        {"MULTIPLY", "DECIMAL(38,10)", "DECIMAL(38,10)", "DECIMAL(38,20)"},
        // Scales adding past the capped width: the integer digits stay, the
        // scale takes what is left.
        {"MULTIPLY", "DECIMAL(21,20)", "DECIMAL(21,20)", "DECIMAL(38,36)"},
        {"MULTIPLY", "DECIMAL(30,25)", "DECIMAL(30,25)", "DECIMAL(38,28)"},
        {"MULTIPLY", "DECIMAL(38,20)", "DECIMAL(38,19)", "DECIMAL(38,1)"},
        {"MULTIPLY", "DECIMAL(38,38)", "DECIMAL(38,38)", "DECIMAL(38,38)"},
        {"MULTIPLY", "DECIMAL(38,30)", "DECIMAL(38,30)", "DECIMAL(38,22)"},
        {"ADD", "DECIMAL(38,10)", "DECIMAL(38,10)", "DECIMAL(38,10)"},
        // The integer is first seen as the DECIMAL holding all its values.
        {"ADD", "BIGINT", "DECIMAL(10,2)", "DECIMAL(23,2)"},
        {"ADD", "TINYINT", "DECIMAL(4,1)", "DECIMAL(5,1)"},
        {"MULTIPLY", "DECIMAL(4,1)", "INT", "DECIMAL(14,1)"},
    };
    // Each row gets its own request, so no operand or result of one case can affect the next.
    for (const Case& c : cases) {
        Request q;
        q.typed("l", t(c.left));
        q.typed("r", t(c.right));
        auto [type, signature] = call(q, c.function, {{"expr1", id("l")}, {"expr2", id("r")}, {"digits", none()}});
        EXPECT_EQ(type, c.expected) << c.function << "(" << c.left << ", " << c.right << ")";
        // The signature is the function name, the word custom and the result type, so a change in
        // how types are written also changes signatures.
        EXPECT_EQ(signature, std::string(c.function) + ".custom." + c.expected);
    }
    // The widths behind the promotion.
    const std::pair<const char*, int64_t> widths[] = {{"TINYINT", 3}, {"SMALLINT", 5}, {"INT", 10}, {"BIGINT", 20}};
    // The mixed rows above rest on these widths. BIGINT counts as DECIMAL(20,0), so adding
    // DECIMAL(10,2) gives 20 integer digits, a scale of 2 and one carry digit: DECIMAL(23,2).
    for (const auto& [name, width] : widths)
        EXPECT_EQ(inference::get_decimal_params_from_xxxint_type(*t(name)), std::make_pair(width, int64_t{0}));
    // A type outside the integer family has no such width and is refused instead of being given a
    // default.
    EXPECT_EQ(testing_support::code_of([] { inference::get_decimal_params_from_xxxint_type(*t("DOUBLE")); }),
              "TYPE-NOT-XXXINT");
    // Pairs widen integers to each other; a range only promotes beside a decimal.
    auto texts = [](auto types) {
        // The parameter is generic so that the same helper takes the vector built from a pair and
        // whatever sequence the three-type function returns. Order is kept, so the expected texts
        // also check that each type stays in its own position.
        std::string out;
        for (const TypePtr& type : types) out += (out.empty() ? "" : ", ") + type->serialize(LanguageEnum::OLVEX);
        return out;
    };
    // A decimal changes only the integers beside it: DOUBLE, INT, DECIMAL(5,2) becomes DOUBLE,
    // DECIMAL(10,0), DECIMAL(5,2), with the other two untouched. INT and BIGINT as a pair both
    // become BIGINT, while three integers of different sizes come back unchanged.
    const std::pair<std::vector<const char*>, const char*> compatible[] = {
        {{"INT", "BIGINT"}, "BIGINT, BIGINT"},
        {{"SMALLINT", "DECIMAL(12,2)"}, "DECIMAL(5,0), DECIMAL(12,2)"},
        {{"DECIMAL(12,2)", "BIGINT"}, "DECIMAL(12,2), DECIMAL(20,0)"},
        {{"DOUBLE", "INT"}, "DOUBLE, INT"},
        {{"BIGINT", "INT", "DECIMAL(5,2)"}, "DECIMAL(20,0), DECIMAL(10,0), DECIMAL(5,2)"},
        {{"TINYINT", "INT", "BIGINT"}, "TINYINT, INT, BIGINT"},
        {{"DOUBLE", "INT", "DECIMAL(5,2)"}, "DOUBLE, DECIMAL(10,0), DECIMAL(5,2)"},
    };
    for (const auto& [given, expected] : compatible) {
        // Rows must hold two or three types: any size other than two goes to the branch that reads
        // given[2].
        if (given.size() == 2) {
            auto [a, b] = inference::make_xxxint_compatible(t(given[0]), t(given[1]));
            EXPECT_EQ(texts(std::vector<TypePtr>{a, b}), expected);
        } else {
            EXPECT_EQ(texts(inference::make_xxxint_compatible_3(t(given[0]), t(given[1]), t(given[2]))), expected);
        }
    }
}

TEST_F(HandlerFamiliesTest, Casts) {
    struct Case {
        const char* function;
        const char* source;
        const char* target;
        const char* expected;  // a type, or an error code
    };
    // An integer cast to a decimal takes the integer's own width, so BIGINT to DECIMAL(5,1) gives
    // DECIMAL(20,0), while a decimal source takes the target's width and scale. A row may change
    // both field names and field types. The refusal code depends on the source: ARRAY, ROW or
    // OTHER. TRY_CAST refuses a pair it does not accept just as CAST does.
    const Case cases[] = {
        {"CAST", "VARCHAR", "DATE", "DATE"},
        {"CAST", "BIGINT", "INT", "INT"},
        {"CAST", "BIGINT", "DECIMAL(5,1)", "DECIMAL(20,0)"},
        {"CAST", "DECIMAL(10,2)", "DECIMAL(4,1)", "DECIMAL(4,1)"},
        {"CAST", "ARRAY<BIGINT>", "JSON", "JSON"},
        {"CAST", "ARRAY<BIGINT>", "VARCHAR", "CAST-INVALID-PAIR-ARRAY"},
        {"CAST", "ROW<a BIGINT>", "ROW<b VARCHAR>", "ROW<b VARCHAR>"},
        {"CAST", "ROW<a BIGINT>", "VARCHAR", "CAST-INVALID-PAIR-ROW"},
        {"TRY_CAST", "BOOLEAN", "VARCHAR", "CAST-INVALID-PAIR-OTHER"},
    };
    for (const Case& c : cases) {
        Request q;
        q.typed("v", t(c.source));
        EXPECT_EQ(call(q, c.function, {{"expr", id("v")}, {"as_type", type_lit(t(c.target))}}).first, c.expected)
            << c.source << " -> " << c.target;
    }
    Request q;
    q.typed("d", t("DATE"));
    // Compares the whole message, including the order of the listed conversions, so adding or
    // reordering a conversion in that list means updating this text as well.
    EXPECT_EQ(call(q, "CAST", {{"expr", id("d")}, {"as_type", type_lit(t("BIGINT"))}}),
              Error("CAST-INVALID-PAIR-OTHER",
                    "Invalid conversion when using CAST for feature x: DATE -> BIGINT. Valid conversions are: "
                    "BIGINT -> DOUBLE, BIGINT -> VARCHAR, DECIMAL -> BIGINT, DECIMAL -> DOUBLE, DECIMAL -> VARCHAR, "
                    "DOUBLE -> BIGINT, DOUBLE -> DECIMAL, VARCHAR -> BIGINT, VARCHAR -> DECIMAL, VARCHAR -> DOUBLE, "
                    "VARCHAR -> DATE, VARCHAR -> TIMESTAMP, DATE -> TIMESTAMP, TIMESTAMP -> DATE, DATE -> VARCHAR, "
                    "TIMESTAMP -> VARCHAR, VARCHAR -> BITSTRING, BITSTRING -> VARCHAR."));
    // Only UNSAFE_CAST drops an entity.
    Request e;
    e.typed("u", scalar_type("BIGINT", {.entity = std::string("user")}));
    // Source and target are both BIGINT, so the loss of the entity is the only reason for this
    // refusal.
    EXPECT_EQ(call(e, "CAST", {{"expr", id("u")}, {"as_type", type_lit(t("BIGINT"))}}),
              Error("CHANGE-ENTITY-TYPE-NEEDS-UNSAFE", "Changing or removing entity type user requires UNSAFE_CAST()"));
    e.lf->pop("x");
    EXPECT_EQ(call(e, "UNSAFE_CAST", {{"expr", id("u")}, {"as_type", type_lit(t("VARCHAR"))}}).first, "VARCHAR");
}

TEST_F(HandlerFamiliesTest, Comparisons) {
    struct Case {
        const char* left;
        const char* right;
        ExprPtr digits;
        const char* expected;
    };
    // Integers and decimals of different widths compare with each other, but FLOAT and DOUBLE do
    // not, even with digits given. Two DOUBLEs need digits from 0 to 15, both ends included, and a
    // missing value is not the same as 0. Two BIGINTs must not be given digits at all.
    const Case cases[] = {
        {"INT", "BIGINT", none(), "BOOLEAN"},
        {"BIGINT", "DECIMAL(10,2)", none(), "BOOLEAN"},
        {"DECIMAL(4,1)", "DECIMAL(10,2)", none(), "BOOLEAN"},
        {"VARCHAR", "BIGINT", none(), "COMPARISON-TYPES-NOT-SAME"},
        {"DOUBLE", "DOUBLE", none(), "COMPARISON-DIGITS-EMPTY"},
        {"DOUBLE", "DOUBLE", big(0), "BOOLEAN"},
        {"DOUBLE", "DOUBLE", big(15), "BOOLEAN"},
        {"DOUBLE", "DOUBLE", big(16), "COMPARISON-DIGITS-OUT-OF-RANGE"},
        {"FLOAT", "DOUBLE", big(2), "COMPARISON-TYPES-NOT-SAME"},
        {"BIGINT", "BIGINT", big(2), "COMPARISON-DIGITS-NOT-EMPTY"},
    };
    for (const Case& c : cases) {
        Request q;
        q.typed("l", t(c.left));
        q.typed("r", t(c.right));
        EXPECT_EQ(call(q, "EQUALS", {{"expr1", id("l")}, {"expr2", id("r")}, {"digits", c.digits}}).first, c.expected)
            << c.left << " = " << c.right;
    }
    Request q;
    q.typed("s", t("VARCHAR"));
    // The literal 1 takes part with its own type, BIGINT, without being a feature of the request.
    EXPECT_EQ(call(q, "LESS_THAN", {{"expr1", id("s")}, {"expr2", big(1)}, {"digits", none()}}),
              Error("COMPARISON-TYPES-NOT-SAME",
                    "Comparison LESS_THAN() types must be strictly the same, got left_type=ScalarType(name='VARCHAR') "
                    "and right_type=ScalarType(name='BIGINT')"));
    // The bounds, BIGINT and INT, are a pair that EQUALS would accept, so it is the DATE value
    // that does not fit them.
    Request r;
    r.typed("v", t("DATE"));
    r.typed("lo", t("BIGINT"));
    r.typed("hi", t("INT"));
    EXPECT_EQ(call(r, "BETWEEN", {{"expr", id("v")}, {"lower", id("lo")}, {"upper", id("hi")}, {"digits", none()}}).first,
              "COMPARISON-TYPES-NOT-SAME");
    // INT and BIGINT pass under EQUALS but are refused here: DISPLAYS_AS does not widen its
    // operands.
    Request d;
    d.typed("a", t("INT"));
    d.typed("b", t("BIGINT"));
    EXPECT_EQ(call(d, "DISPLAYS_AS", {{"expr1", id("a")}, {"expr2", id("b")}, {"digits", none()}}),
              Error("COMPARISON-TYPE-MISMATCH", "Comparison DISPLAYS_AS() types must be the same, got INT and BIGINT"));
    Request l;
    EXPECT_EQ(call(l, "LEAST_FN", {{"exprs", arr({big(1)})}}),
              Error("COMPARISON-TOO-FEW-EXPRS", "Comparison LEAST_FN() requires at least 2 expressions, got 1"));
}

TEST_F(HandlerFamiliesTest, ConditionalsAndConstructors) {
    Request q;
    q.typed("flag", t("BOOLEAN"));
    q.typed("i", t("INT"));
    q.typed("b", t("BIGINT"));
    q.typed("s", t("VARCHAR"));
    // Error is only a pair of strings, so it also serves for a success: here the widened type of
    // the two branches and its signature.
    EXPECT_EQ(call(q, "IF", {{"condition", id("flag")}, {"true_value", id("i")}, {"false_value", id("b")}}),
              Error("BIGINT", "IF.custom.BIGINT"));
    q.lf->pop("x");
    EXPECT_EQ(call(q, "IF", {{"condition", id("flag")}, {"true_value", id("i")}, {"false_value", id("s")}}),
              Error("IF-MIXED-TYPES", "IF() true_value and false_value must have the same type: ['INT', 'VARCHAR']"));
    q.lf->pop("x");
    EXPECT_EQ(call(q, "ARRAY_CONSTRUCTOR", {{"expressions", arr({id("i"), id("b")})}}).first, "ARRAY<BIGINT>");
    q.lf->pop("x");
    // With no element to take a type from, the array is still accepted and its element type stays
    // UNSPECIFIED.
    EXPECT_EQ(call(q, "ARRAY_CONSTRUCTOR", {{"expressions", arr({})}}).first, "ARRAY<UNSPECIFIED>");
    q.lf->pop("x");
    EXPECT_EQ(call(q, "ARRAY_CONSTRUCTOR", {{"expressions", arr({id("b"), id("s")})}}).first,
              "ARRAY-CONSTRUCTOR-MIXED-TYPES");
    q.lf->pop("x");
    EXPECT_EQ(call(q, "ROW_CONSTRUCTOR", {{"expressions", arr({id("i"), id("s")})},
                                         {"fields", arr({Expression::LiteralField("a"), Expression::LiteralField("A")})}})
                  .first,
              "ROW<a INT, a VARCHAR>");  // field names are written in lower case
    // The stored name keeps its capital even though the type text shows both fields as "a". Names
    // differing only in case are therefore distinct to the duplicate check, while the exact repeat
    // below is refused.
    EXPECT_EQ(q.lf->at("x")->feature_type->get_row_inner_type()[1]->name(), "A");
    q.lf->pop("x");
    EXPECT_EQ(call(q, "ROW_CONSTRUCTOR", {{"expressions", arr({id("i"), id("s")})},
                                         {"fields", arr({Expression::LiteralField("a"), Expression::LiteralField("a")})}}),
              Error("FIELD-NAME-DUPLICATED", "Field names {'a'} used more than once. Please choose unique field names."));
}

TEST_F(HandlerFamiliesTest, ArraysOfRows) {
    Request q;
    // The key is "id" here and "ID" in the next input, so the join case below succeeds only if
    // field names are matched without regard to case.
    q.typed("rows", t("ARRAY<ROW<id BIGINT, name VARCHAR>>"));
    q.typed("more", t("ARRAY<ROW<ID BIGINT, score DOUBLE>>"));
    q.typed("row", t("ROW<v DOUBLE>"));
    q.typed("pair", t("ROW<a BIGINT, b BIGINT>"));
    q.typed("scd", t("ARRAY<ROW<time_update TIMESTAMP, value DOUBLE>>"));
    q.typed("k", t("VARCHAR"));
    struct Case {
        const char* function;
        Args args;
        const char* expected;
    };
    // MERGE_FN lists fields in argument order, and the join keeps a single id followed by the
    // remaining fields. ZIP_FN puts its given name before each field, so "p" turns id into p_id,
    // while none leaves names as they are. CARRY refuses "NAME" because the rows already hold
    // "name". Position 3 lies past the two fields of "pair". The histogram's list is empty, so its
    // VARCHAR value field comes from the literal's declared type.
    const std::vector<Case> cases = {
        {"INDEX_UNIQUE", {{"key", Expression::LiteralField("ID")}, {"base", id("rows")}}, "INDEX(BIGINT, BIGINT)"},
        {"INDEX_UNIQUE", {{"key", Expression::LiteralField("zzz")}, {"base", id("rows")}}, "FIELD-NOT-FOUND"},
        // a text is a value, not a field of the rows: it would be written as a field access
        {"INDEX_UNIQUE", {{"key", text("ID")}, {"base", id("rows")}}, "INDEX-KEY-NOT-A-FIELD"},
        {"SLICE", {{"array", id("rows")}, {"start", big(1)}, {"length", none()}, {"step", big(0)}}, "SLICE-STEP-ZERO"},
        {"UNWRAP", {{"expr", id("row")}}, "DOUBLE"},
        {"UNWRAP", {{"expr", id("pair")}}, "UNWRAP-TOO-MANY-FIELDS"},
        {"UNNEST", {{"base", id("rows")}}, "ROW<id BIGINT, name VARCHAR>"},
        {"MERGE_FN", {{"expressions", arr({id("row"), id("pair")})}}, "ROW<v DOUBLE, a BIGINT, b BIGINT>"},
        {"MERGE_FN", {{"expressions", arr({id("row")})}}, "MERGE-TOO-FEW-ARRAYS"},
        {"ARRAY_MERGE_JOIN_FN", {{"expressions", arr({id("rows"), id("more")})}, {"joined", arr({text("id")})}},
         "ARRAY<ROW<id BIGINT, name VARCHAR, score DOUBLE>>"},
        {"CARRY", {{"base", id("rows")}, {"add", arr({id("k")})}, {"as_fields", arr({Expression::LiteralField("NAME")})}},
         "CARRY-DUPLICATE-FIELD"},
        {"SCD_AT_TIME", {{"scd", id("scd")}, {"time", none()}}, "DOUBLE"},
        {"SCD_AT_TIME", {{"scd", id("rows")}, {"time", none()}}, "SCD-TYPE-EXPECTED"},
        {"EXTRACT", {{"base", id("rows")}, {"positions", none()}, {"fields", Expression::LiteralField("NAME")}, {"as_fields", none()}},
         "ARRAY<VARCHAR>"},
        {"EXTRACT", {{"base", id("pair")}, {"positions", big(3)}, {"fields", none()}, {"as_fields", none()}},
         "FIELD-INDEX-NOT-FOUND-FOR-EXTRACT-ONE"},
        {"ZIP_FN", {{"arrays", arr({id("rows"), id("scd")})}, {"fields", arr({text("p"), none()})}},
         "ARRAY<ROW<p_id BIGINT, p_name VARCHAR, time_update TIMESTAMP, value DOUBLE>>"},
        {"ARRAY_HISTOGRAM", {{"array", lit(Value::list(), t("ARRAY<VARCHAR>"))}}, "ARRAY<ROW<value VARCHAR, count BIGINT>>"},
    };
    for (const Case& c : cases) {
        // The pop stands before the call, so it also runs on the first pass, when there is no "x"
        // yet. The last case leaves its "x" behind, which is why another pop follows the loop.
        q.lf->pop("x");
        EXPECT_EQ(call(q, c.function, c.args).first, c.expected) << c.function;
    }
    q.lf->pop("x");
    EXPECT_EQ(call(q, "MERGE_FN", {{"expressions", arr({id("row"), id("rows")})}}),
              Error("MERGE-WRONG-TYPE", "MERGE() applies only to arrays of rows, not to ARRAY<ROW<id BIGINT, name VARCHAR>>"));
}

TEST_F(HandlerFamiliesTest, AggregatesSourcesMacrosBindingsAndDialects) {
    // One request serves the whole test, so its steps depend on their order: the macro's features
    // must exist before the macro is called, and the language change affects everything after it.
    Request q;
    q.typed("n", t("BIGINT"));
    q.typed("s", t("VARCHAR"));
    EXPECT_EQ(call(q, "AGG_SUM", {{"expr", id("n")}, {"where", none()}, {"group_by", none()}}),
              Error("BIGINT", "AGG_SUM.custom.BIGINT"));
    q.lf->pop("x");
    EXPECT_EQ(call(q, "AGG_SUM", {{"expr", id("s")}, {"where", none()}, {"group_by", none()}}).first, "FUNCTION-NOT-NUMERIC");
    q.lf->pop("x");
    // The row's fields take the names and types of the listed features, in list order.
    EXPECT_EQ(call(q, "AGGREGATE", {{"features", arr({id("n"), id("s")})}}).first, "ROW<n BIGINT, s VARCHAR>");
    q.lf->pop("x");
    EXPECT_EQ(call(q, "AGGREGATE", {{"features", arr({id("n")})}}).first, "AGGREGATE-SHOULD-HAVE-AT-LEAST-TWO-FEATURES");
    q.lf->pop("x");
    EXPECT_EQ(call(q, "EXTERNAL_SQL_QUERY", {{"query", text("select 1")}, {"on_condition", none()}}), Error("SQLSOURCE", "EXTERNAL_SQL_QUERY.custom.SQLSOURCE"));

    // A macro call: each argument must have its input's type exactly.
    q.typed("in0", t("BIGINT"));
    q.def("body", "ADD", {{"expr1", id("in0")}, {"expr2", big(1)}, {"digits", none()}});
    // The macro names its inputs as FEATURE literals and its result through base. Its arguments
    // are matched to the inputs by position, so position_0 is checked against in0.
    q.def("m", "MACRO", {{"inputs", arr({lit(Value("in0"), t("FEATURE"))})}, {"base", id("body")}});
    // The macro's type is set by hand because "m" itself is never passed to the inference.
    q.lf->at("m")->feature_type = t("MACRO");
    // The body has to be typed before the macro is called, since call() infers "x" alone. BIGINT
    // plus BIGINT makes it BIGINT, which is also the type the call gets.
    q.infer({"body"});
    q.lf->pop("x");
    EXPECT_EQ(call(q, "POTENTIAL_MACRO_OR_UDF", {{"function", id("m")}, {"position_0", big(2)}}).first, "BIGINT");
    q.lf->pop("x");
    // The text "2" is not converted to a number: it counts as VARCHAR and so does not match the
    // BIGINT input.
    EXPECT_EQ(call(q, "POTENTIAL_MACRO_OR_UDF", {{"function", id("m")}, {"position_0", text("2")}}),
              Error("MACRO-INPUT-TYPE-MISMATCH", "Input in0 of macro m has type VARCHAR but expected BIGINT."));

    // Bound values must fit the inputs they bind.
    q.def("bound", "INPUT", {{"type", type_lit(t("BIGINT"))}});
    q.typed("vals", t("ARRAY<VARCHAR>"));
    q.lf->pop("x");
    // The comparison is between the element type of the array and the type declared for the input.
    // The hint writes the array type as BIGINT[], not in the ARRAY<BIGINT> form used by the types
    // in these tests.
    EXPECT_EQ(call(q, "BIND_VALUES", {{"array", id("vals")}, {"features", arr({id("bound")})}}),
              Error("BOUND-FEATURE-WRONG-TYPE", "Feature bound is bound with type BIGINT but the bound values are of type "
                                                "VARCHAR. Cast the bound values to BIGINT[] to avoid this error."));

    // BigQuery limits TO_BASE to three bases.
    q.lf->set_language(LanguageEnum::BIGQUERY);
    // From here on the request is typed for BigQuery, including the EXTEND call at the end. A new
    // check that does not depend on the dialect belongs above the switch.
    q.lf->pop("x");
    EXPECT_EQ(call(q, "TO_BASE", {{"expr", id("n")}, {"base", big(10)}}),
              Error("TO_BASE-INVALID-BASE", "Base must be 2, 8, or 16 for BigQuery, got 10"));
    q.lf->pop("x");
    EXPECT_EQ(call(q, "TO_BASE", {{"expr", id("n")}, {"base", big(16)}}).first, "VARCHAR");
    // EXTEND is typed by its query-kind generator, which refuses a scalar base.
    q.lf->pop("x");
    EXPECT_EQ(call(q, "EXTEND", {{"base", id("n")}, {"features", arr({})}}).first, "EXTEND-BASE-TYPE-ERROR");
}

}  // namespace
}  // namespace velmora
