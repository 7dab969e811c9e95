// Function calls and the function-like constructs as feature records.
#include <gtest/gtest.h>

#include <functional>

#include "listener_walk.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

using namespace testing_listener;

// (expression, code, message): each, as the item F of a SELECT, is refused.
using Refusals = std::vector<std::tuple<std::string, std::string, std::string>>;

// Wraps the expression as an item named F, lets refusal hand back the UserException, and compares
// code and message as whole strings. A reworded message in the listener therefore has to be
// changed in the case lists too.
void expect_refusals(const Refusals& cases) {
    for (const auto& [expression, code, message] : cases) {
        // Puts the expression into the failure output; the checks below share their lines across
        // all the cases, so a bare line number would not tell which one failed.
        SCOPED_TRACE(expression);
        UserException e = refusal("SELECT " + expression + " AS F");
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.message(), message);
        // The alias F has to reach the error's extensions, which shows that the refusal happened
        // while the listener knew which item it was defining.
        EXPECT_EQ(e.extensions().as_dict().get_or(Value("feature_name")), Value("F"));
    }
}

// Key of a feature name by its text alone. VARIANT, MACRO and PREPARED_STATEMENT list the names
// they replace or take as input this way, so the expected value needs no node of the walk, and a
// dotted name such as NS.B is one text.
Value feature_token(std::string_view name) { return Walk::text_key(name); }

// Runs a table of cases: walks the expression as item F, takes the record of the expected function
// and compares its parameters and form. The expected parameters are a function of the walk because
// node keys can only be looked up once the query has been parsed.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Walk w("SELECT " + c.expression + " AS F", table_with_stand_ins());
        Value r = w.feature(c.function);
        EXPECT_EQ(params_of(r), c.params(w));
        // An empty form in a case stands for a record that yields null here, as the two
        // EXTRACT_FROM_DATE cases expect.
        EXPECT_EQ(r.as_dict().get_or(Value("stylistic_form")), c.form.empty() ? Value() : Value(c.form));
    }
}

TEST(CallRecords, GenericAndChainedCallsNameTheSameParameters) {
    Walk w("SELECT UPPER(X) AS A, X.UPPER() AS B, X->LPAD(3) AS C, X |> NOW() AS D, NOW() AS E", table_with_stand_ins());
    // Records come back in the order of the select items, so index 0 is the plain call in A and
    // index 1 the chained call in B.
    std::vector<Value> upper = w.features("UPPER");
    ASSERT_EQ(upper.size(), 2u);
    EXPECT_EQ(params_of(upper[0]), strs({w.key("FeatureIdentifierDefault", "X")}));
    // The subject of a chained call becomes its first parameter, under the hash of the
    // chainableExpression node that stands before the dot.
    EXPECT_EQ(params_of(upper[1]), strs({Value(w.scopes->get_hash(w.find("ChainableFunction", "X.UPPER()").get("chainableExpression")))}));
    EXPECT_NE(params_of(upper[0]), params_of(upper[1]));  // two places, two nodes
    EXPECT_EQ(upper[0].as_dict().get_or(Value("stylistic_form")), Value("FUNCTION"));
    // A plain call leaves the operator key out altogether, which is why this asks contains and
    // does not compare with null.
    EXPECT_FALSE(upper[0].as_dict().contains(Value("chaining_operator")));
    EXPECT_EQ(upper[1].as_dict().get_or(Value("stylistic_form")), Value("CHAINED_FUNCTION"));
    EXPECT_EQ(upper[1].as_dict().get_or(Value("chaining_operator")), Value("DOT"));
    Value lpad = w.feature("LPAD");
    EXPECT_EQ(lpad.as_dict().get_or(Value("chaining_operator")), Value("ARROW"));
    // X->LPAD(3) counts the subject X and the argument 3, giving two parameters, and both have a
    // position.
    EXPECT_EQ(params_of(lpad).items().size(), 2u);
    EXPECT_EQ(lpad.as_dict().get_or(Value("param_positions")).items().size(), 2u);
    std::vector<Value> now = w.features("NOW");
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].as_dict().get_or(Value("chaining_operator")), Value("PIPE"));
    // X |> NOW() has no written argument, so its one parameter is the piped X. The plain NOW() in
    // E has an empty parameter list, not null, and carries no param_positions key.
    EXPECT_EQ(params_of(now[0]).items().size(), 1u);
    EXPECT_EQ(params_of(now[1]), strs({}));
    EXPECT_FALSE(now[1].as_dict().contains(Value("param_positions")));
}

TEST(CallRecords, NamesWithAConstructOfTheirOwnAreRefused) {
    // Quoting the name does not get COALESCE past the refusal, and the chained forms have a code
    // of their own. BIND_VALUES is tried inside an addition, so the refusal also has to work below
    // the top of the item.
    const Refusals cases = {
        {"\"COALESCE\"(1, 2)", "FUNCTION-NOT-SUPPORTED-AS-GENERIC",
         "Function COALESCE is not supported as a generic function. Try the COALESCE_FN function instead."},
        {"X.ZIP(2)", "FUNCTION-NOT-SUPPORTED-AS-GENERIC-CHAINABLE",
         "Function ZIP is not supported as a generic chainable function. Try the ZIP_FN function instead."},
        {"X.TRANSFORM(2)", "SYNTAX-ERROR-IN-TRANSFORM-CHAINABLE",
         "When chained, TRANSFORM expects a single query as parameter: .TRANSFORM(query)"},
        {"1 + BIND_VALUES(1)", "BIND-CONSTRUCT-INVALID",
         "Bind functions like BIND_VALUES are not supported as regular function. Follow their syntax as operators "
         "and use them in the FOR block."},
    };
    expect_refusals(cases);
    // The name suggested by the message works as a generic call. Its two arguments are two flat
    // parameters, whereas the COALESCE construct wraps its operands in a single list.
    Walk accepted("SELECT COALESCE_FN(1, 2)");
    EXPECT_EQ(params_of(accepted.feature("COALESCE_FN")).items().size(), 2u);
}

TEST(ConstructRecords, CaseForms) {
    // CASE_WHEN has three slots: the conditions, the results and the ELSE value. Without ELSE the
    // third slot stays as null, so the number of parameters does not change.
    check({
        {"CASE WHEN X THEN 1 END", "CASE_WHEN", [](const Walk& w) { return strs({strs({id(w, "X")}), strs({lit(w, "1")}), Value()}); }, "KEYWORD"},
        {"CASE WHEN X THEN 1 WHEN Y THEN 2 ELSE 3 END", "CASE_WHEN",
         [](const Walk& w) {
             // Conditions and results are parallel lists: X goes with 1 and Y with 2, while 3 is
             // the ELSE value on its own.
             return strs({strs({id(w, "X"), id(w, "Y")}), strs({lit(w, "1"), lit(w, "2")}), lit(w, "3")});
         },
         "KEYWORD"},
        {"CASE X WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE 'Z' END", "CASE_WHEN_VALUE",
         [](const Walk& w) {
             // With a subject after CASE, that subject comes first and the other three slots move
             // up by one, which is why this form has its own function name.
             return strs({id(w, "X"), strs({lit(w, "1"), lit(w, "2")}), strs({str(w, "'A'"), str(w, "'B'")}),
                          str(w, "'Z'")});
         },
         "KEYWORD"},
    });
}

TEST(ConstructRecords, FeatureGraphConstructs) {
    // Parameters follow the function's order and not the written one: CARRY puts ROWS1 first
    // though it is written last, and RELATED(F VIA K) gives K before F.
    check({
        {"EXTEND(R WITH A, B AS G)", "EXTEND",
         [](const Walk& w) {
             // The slots are the rows, the features, their aliases, the VIA fields and the BIND TO
             // values. Aliases run parallel to features, so the unnamed A holds a null before G;
             // the clauses that were not written are empty lists, not nulls.
             return strs({id(w, "R"), strs({id(w, "A"), id(w, "B")}), strs({Value(), field(w, "G")}), strs({}), strs({})});
         },
         "SPECIAL"},
        {"EXTEND(R WITH A VIA K1, K2 BIND TO X)", "EXTEND",
         [](const Walk& w) {
             // The VIA names are compared as field keys, while R, A and X are compared as
             // identifiers. The alias list still has its one null for A.
             return strs({id(w, "R"), strs({id(w, "A")}), strs({Value()}), strs({field(w, "K1"), field(w, "K2")}),
                          strs({id(w, "X")})});
         },
         "SPECIAL"},
        {"CARRY(A AS X, B INTO ROWS1)", "CARRY",
         [](const Walk& w) { return strs({id(w, "ROWS1"), strs({id(w, "A"), id(w, "B")}), strs({field(w, "X"), Value()})}); },
         "SPECIAL"},
        {"RELATED(F VIA K)", "RELATED", [](const Walk& w) { return strs({id(w, "K"), id(w, "F")}); }, "SPECIAL"},
        {"VARIANT(F REPLACING FEATURES A, NS.B WITH X)", "VARIANT",
         [](const Walk& w) { return strs({id(w, "F"), strs({feature_token("A"), feature_token("NS.B")}), strs({id(w, "X")})}); },
         "SPECIAL"},
        {"MACRO(F USING INPUTS A, B)", "MACRO",
         [](const Walk& w) { return strs({id(w, "F"), strs({feature_token("A"), feature_token("B")})}); }, "SPECIAL"},
        {"PREPARED_STATEMENT(F USING INPUTS A, (B, C), D)", "PREPARED_STATEMENT",
         [](const Walk& w) {
             // Brackets group inputs without nesting them: A, (B, C), D becomes four names beside
             // the group numbers 1, 2, 2, 3. Both lists must keep the same length, since the
             // number is what still tells that B and C belong together.
             return strs({id(w, "F"),
                          strs({feature_token("A"), feature_token("B"), feature_token("C"), feature_token("D")}),
                          strs({Walk::text_key("1"), Walk::text_key("2"), Walk::text_key("2"), Walk::text_key("3")})});
         },
         "SPECIAL"},
        {"PREPARED_STATEMENT(F USING INPUT A WITH (LOGGING_LEVEL = 'debug'))", "PREPARED_STATEMENT",
         [](const Walk& w) {
             // The WITH option adds a fourth parameter; the case above, written without options,
             // has three.
             return strs({id(w, "F"), strs({feature_token("A")}), strs({Walk::text_key("1")}), str(w, "'debug'")});
         },
         "SPECIAL"},
    });
}

TEST(ConstructRecords, AccessOperatorsAndIndexes) {
    // A part left out keeps its slot as null: X[2: :3] gives X, 2, null, 3. One index or field
    // gives single values and several give lists, as X[2] against X[1, -3] shows, where -3 is one
    // literal with its sign.
    check({
        {"X[2]", "ELEMENT_AT_POS", [](const Walk& w) { return strs({id(w, "X"), lit(w, "2")}); }, "OPERATOR"},
        {"X[1, -3]", "ELEMENTS_AT_POS",
         [](const Walk& w) { return strs({id(w, "X"), strs({lit(w, "1"), lit(w, "-3")})}); }, "OPERATOR"},
        {"X[2:5]", "SLICE_END", [](const Walk& w) { return strs({id(w, "X"), lit(w, "2"), lit(w, "5"), Value()}); }, "OPERATOR"},
        {"X[2: :3]", "SLICE_END", [](const Walk& w) { return strs({id(w, "X"), lit(w, "2"), Value(), lit(w, "3")}); }, "OPERATOR"},
        {"R[A AS B]", "EXTRACT",
         [](const Walk& w) { return strs({id(w, "R"), Value(), field(w, "A"), field(w, "B")}); }, "OPERATOR"},
        {"R[A, B AS C]", "EXTRACT",
         [](const Walk& w) {
             // Three parallel lists follow R, with one entry for A and one for B. Only B is
             // renamed, so the last list is null and then C.
             return strs({id(w, "R"), strs({Value(), Value()}), strs({field(w, "A"), field(w, "B")}),
                          strs({Value(), field(w, "C")})});
         },
         "OPERATOR"},
        {"INDEX_UNIQUE(ROWS1 BY ID)", "INDEX_UNIQUE", [](const Walk& w) { return strs({id(w, "ROWS1"), field(w, "ID")}); }, "OPERATOR"},
    });
    // Two equal numbers at different places are two tokens.
    Walk w("SELECT X[2: :2]", table_with_stand_ins());
    // Slot 1 is the start and slot 3 the step; slot 2 is the stop that was not written.
    Value p = params_of(w.feature("SLICE_END"));
    EXPECT_NE(p.items()[1], p.items()[3]);
}

TEST(ConstructRecords, DatePartsPositionAndCombinators) {
    // Several slots differ from the written text: POSITION(S IN V) gives V before S, CONCAT()
    // still has one parameter that is an empty list, and the second ZIP alias is the hash of the
    // text NONE where ARRAY_CONCAT without DEDUPLICATE has a plain null. JOIN ON also selects
    // another function name for ARRAY_MERGE.
    check({
        {"EXTRACT(DAY_OF_WEEK FROM D)", "EXTRACT_FROM_DATE", [](const Walk& w) { return strs({id(w, "D"), Walk::text_key("DOW")}); }, ""},
        {"EXTRACT(TIMEZONE_HOURS FROM D)", "EXTRACT_FROM_DATE",
         [](const Walk& w) { return strs({id(w, "D"), Walk::text_key("TIMEZONE_HOUR")}); }, ""},
        {"POSITION(S IN V)", "POSITION", [](const Walk& w) { return strs({id(w, "V"), id(w, "S")}); }, "OPERATOR"},
        {"CONCAT(A, B, C)", "CONCAT_FN", [](const Walk& w) { return strs({strs({id(w, "A"), id(w, "B"), id(w, "C")})}); }, "OPERATOR"},
        {"CONCAT()", "CONCAT_FN", [](const Walk&) { return strs({strs({})}); }, "OPERATOR"},
        {"CONCAT_WS(S, A, B)", "CONCAT_WS_FN", [](const Walk& w) { return strs({id(w, "S"), strs({id(w, "A"), id(w, "B")})}); }, "OPERATOR"},
        {"ARRAY_CONCAT(X, Y)", "ARRAY_CONCAT_FN", [](const Walk& w) { return strs({strs({id(w, "X"), id(w, "Y")}), Value()}); }, "OPERATOR"},
        {"ARRAY_CONCAT(X DEDUPLICATE ON F, G)", "ARRAY_CONCAT_FN",
         [](const Walk& w) { return strs({strs({id(w, "X")}), strs({field(w, "F"), field(w, "G")})}); }, "OPERATOR"},
        {"ZIP(X AS A, Y)", "ZIP_FN",
         [](const Walk& w) { return strs({strs({id(w, "X"), id(w, "Y")}), strs({field(w, "A"), Value(node_hash_of_text("NONE"))})}); },
         "OPERATOR"},
        {"ARRAY_MERGE(X, Y)", "ARRAY_MERGE_FN", [](const Walk& w) { return strs({strs({id(w, "X"), id(w, "Y")})}); }, "OPERATOR"},
        {"ARRAY_MERGE(X, Y JOIN ON K)", "ARRAY_MERGE_JOIN_FN",
         [](const Walk& w) { return strs({strs({id(w, "X"), id(w, "Y")}), strs({field(w, "K")})}); }, "OPERATOR"},
        {"COALESCE(A)", "COALESCE_FN", [](const Walk& w) { return strs({strs({id(w, "A")})}); }, "OPERATOR"},
        {"GREATEST(A, B)", "GREATEST_FN", [](const Walk& w) { return strs({strs({id(w, "A"), id(w, "B")})}); }, "OPERATOR"},
        {"NONE(P)", "NONE_FN", [](const Walk& w) { return strs({strs({id(w, "P")})}); }, "OPERATOR"},
        {"CAST(A AS BIGINT)", "CAST", [](const Walk& w) { return strs({id(w, "A"), w.key("StandaloneType", "BIGINT")}); }, "OPERATOR"},
        {"A::DOUBLE", "CAST_PG", [](const Walk& w) { return strs({id(w, "A"), w.key("StandaloneType", "DOUBLE")}); }, "OPERATOR"},
    });
    // The infix operator nests to the left, so three operands make two records, where CONCAT(A, B,
    // C) makes one record with a flat list.
    Walk infix("SELECT A || B || C", table_with_stand_ins());
    std::vector<Value> concat = infix.features("CONCAT_FN");
    ASSERT_EQ(concat.size(), 2u);
    // The outer record takes the node of A || B as its first operand. That node is looked up by
    // its text without blanks, A||B.
    EXPECT_EQ(params_of(concat[1]), strs({strs({infix.key("Concatenation", "A||B"), id(infix, "C")})}));
    EXPECT_EQ(py_repr(concat[1].as_dict().get_or(Value("stylistic_details"))), "{'concat_style': 'INFIX'}");
}

TEST(ConstructRecords, EveryDateUnitAliasSharesOneUnitToken) {
    Walk w("SELECT EXTRACT(DAYOFWEEK FROM D), EXTRACT(DOW FROM D), EXTRACT(DAY_OF_WEEK FROM D)", table_with_stand_ins());
    std::vector<Value> records = w.features("EXTRACT_FROM_DATE");
    ASSERT_EQ(records.size(), 3u);
    // The three spellings make three records, but the unit in slot 1 is the same DOW key in each.
    for (const Value& r : records) EXPECT_EQ(params_of(r).items()[1], Walk::text_key("DOW"));
    // The key holds a single token entry after three uses, and the entry has no position, since it
    // belongs to the unit and not to a place in the query.
    EXPECT_EQ(py_repr(w.tokens(Walk::text_key("DOW").as_str())),
              "[{'function': 'OTHER_LITERAL', 'value': 'DOW', 'type': 'CustomStringLiteral'}]");
}

TEST(ConstructRecords, RefusedConstructs) {
    // CAST_JSON has the shape of a cast but not an accepted name. CONCAT_WS() fails for want of
    // its separator, although CONCAT() without operands is accepted, and the property error lists
    // the names that are valid.
    const Refusals cases = {
        {"CAST_JSON(A AS INT)", "CAST-INVALID-FUNCTION", "CAST: CAST_JSON is not a valid cast function"},
        {"CONCAT_WS()", "CONCAT_WS-SEPARATOR-MISSING", "CONCAT_WS needs a separator as its first argument"},
        {"PREPARED_STATEMENT(F USING INPUT A WITH (LEVEL = 1))", "SOURCE-FUNCTION-INVALID-PROPERTIES",
         "Invalid property LEVEL. Valid properties are: ['LOGGING_LEVEL']"},
    };
    expect_refusals(cases);
}

}  // namespace
}  // namespace velmora
