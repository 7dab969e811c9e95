// Operators, predicates and connectives as feature records.
#include <gtest/gtest.h>

#include <functional>

#include "listener_walk.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

using namespace testing_listener;



// The two-operand cases use different numbers, so lit can pick each operand by its text and a
// swapped pair would fail. Both ^ and ** lead to POW.
TEST(OperatorRecords, EachOperatorCallsItsFunctionOverItsOperandsInOrder) {
    const std::vector<Case> cases = {
        {"1 + 2", "ADD", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 - 2", "SUBTRACT", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 ^ 2", "POW", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 ** 2", "POW", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 // 2", "DIVIDE_TYPE", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 % 2", "MODULO", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 & 2", "BIT_AND", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 | 2", "BIT_OR", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 << 2", "BIT_SHIFT_LEFT", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 >> 2", "BIT_SHIFT_RIGHT", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"~ 3", "BIT_NOT", [](const Walk& w) { return strs({lit(w, "3")}); }, "OPERATOR"},
        {"(3)", "PARENTHESIZED", [](const Walk& w) { return strs({lit(w, "3")}); }, "SPECIAL"},
        {"@LITERAL(3)", "AT_LITERAL", [](const Walk& w) { return strs({lit(w, "3")}); }, "SPECIAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // There is no alias here, so the records have to be complete for an unnamed item as well.
        Walk w("SELECT " + c.expression, table_with_stand_ins());
        Value r = w.feature(c.function);
        EXPECT_EQ(params_of(r), c.params(w));
        EXPECT_EQ(r.as_dict().get_or(Value("stylistic_form")), Value(c.form));
        // Operator records have one position for each parameter; a precision, tested further down,
        // is the case where the two counts differ.
        EXPECT_EQ(r.as_dict().get_or(Value("param_positions")).items().size(), c.params(w).items().size());
        // Both keys must be absent, not merely null, so contains is used here instead of get_or.
        EXPECT_FALSE(r.as_dict().contains(Value("chaining_operator")));
        EXPECT_FALSE(r.as_dict().contains(Value("stylistic_details")));
    }
}

TEST(OperatorRecords, NestedBracketsAreRecordsOfTheirOwn) {
    // Records are made when a node is left, inner nodes first: (3) comes before the addition and
    // the addition before the outer brackets. That fixes brackets[0] as the inner pair and
    // brackets[1] as the outer one.
    Walk w("SELECT ((3) + 2)");
    std::vector<Value> brackets = w.features("PARENTHESIZED");
    ASSERT_EQ(brackets.size(), 2u);
    EXPECT_EQ(params_of(brackets[0]), strs({w.key("IntegerLiteral", "3")}));
    // The left operand is the key of the node (3) and not of the literal 3, so the brackets stay
    // visible to the operator around them.
    EXPECT_EQ(params_of(w.feature("ADD")), strs({w.key("ParenthesizedExpression", "(3)"), w.key("IntegerLiteral", "2")}));
    EXPECT_EQ(params_of(brackets[1]), strs({w.key("ArithmeticBinary", "(3)+2")}));
}

TEST(OperatorRecords, UnaryMinusAndBrokenBitwiseFormsAreUserErrors) {
    // The operand is bracketed because a minus directly before a number can be part of the
    // literal, as in X[1, -3].
    UserException minus = refusal("SELECT -(1) AS neg");
    EXPECT_EQ(minus.code(), "UNARY-OPERATOR-NOT-SUPPORTED");
    // The blank after the closing quote belongs to the message and is compared with the rest.
    EXPECT_EQ(minus.message(), "Unary operator not supported for \"-(1)\" ");
    EXPECT_EQ(minus.extensions().as_dict().get_or(Value("feature_name")), Value("NEG"));
    EXPECT_EQ(minus.extensions().as_dict().get_or(Value("context")),
              Value("This error occurred while defining feature 'NEG'"));
    // A bitwise node whose operator token is missing (not reachable from
    // clean text): the exit of BitwiseBinary run on another binary node.
    ListenerHandlerTable table = listener_handlers();
    // After the swap the addition 1 + 2 runs through the bitwise exit, which finds no operator it
    // knows and has to raise an error instead of registering a record.
    table.replace_exit("ArithmeticBinary", table.exit("BitwiseBinary"));
    UserException bitwise = refusal("SELECT 1 + 2 AS s", table);
    EXPECT_EQ(bitwise.code(), "UNKNOWN-BITWISE-OPERATOR");
    // The message quotes the node's text, which has lost the blanks of the query: 1 + 2 is shown
    // as 1+2.
    EXPECT_EQ(bitwise.message(), "Unknown bitwise operator in: 1+2");
    EXPECT_EQ(bitwise.extensions().as_dict().get_or(Value("feature_name")), Value("S"));
}

TEST(PredicateRecords, EachPredicateCallsItsFunctionWithThePartsParameters) {
    // Optional parts come after the operands: 1 <=.2 5 gives 1, 5 and then the precision 2 as a
    // text key, and BETWEEN.3 puts its 3 fourth. IN keeps a list even for one value, and IS NULL
    // keeps a null slot for the type. IS DISTINCT FROM turns the sense round, so the form without
    // NOT maps to NOT_DISPLAYS_AS.
    const std::vector<Case> cases = {
        {"1 = 2", "EQUALS", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 != 2", "NOT_EQUALS", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2")}); }, "OPERATOR"},
        {"1 <=.2 5", "LESS_THAN_OR_EQUALS",
         [](const Walk& w) { return strs({lit(w, "1"), lit(w, "5"), Walk::text_key("2")}); }, "OPERATOR"},
        {"1 BETWEEN 2 AND 3", "BETWEEN", [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2"), lit(w, "3")}); },
         "KEYWORD"},
        {"1 NOT BETWEEN 2 AND 3", "NOT_BETWEEN",
         [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2"), lit(w, "3")}); }, "KEYWORD"},
        {"1 BETWEEN.3 2 AND 4", "BETWEEN",
         [](const Walk& w) { return strs({lit(w, "1"), lit(w, "2"), lit(w, "4"), Walk::text_key("3")}); }, "KEYWORD"},
        {"X IN (1, 2, 3)", "IN_LIST",
         [](const Walk& w) { return strs({id(w, "X"), strs({lit(w, "1"), lit(w, "2"), lit(w, "3")})}); }, "KEYWORD"},
        {"X NOT IN (1)", "NOT_IN_LIST", [](const Walk& w) { return strs({id(w, "X"), strs({lit(w, "1")})}); },
         "KEYWORD"},
        {"X LIKE 'A%'", "LIKE", [](const Walk& w) { return strs({id(w, "X"), w.key("StringLiteral", "'A%'")}); },
         "KEYWORD"},
        {"X NOT LIKE 'A!%' ESCAPE '!'", "NOT_LIKE",
         [](const Walk& w) {
             // The ESCAPE character is a third parameter; LIKE without it has just two.
             return strs({id(w, "X"), w.key("StringLiteral", "'A!%'"), w.key("StringLiteral", "'!'")});
         },
         "KEYWORD"},
        {"X IS NULL", "IS_NULL", [](const Walk& w) { return strs({id(w, "X"), Value()}); }, "KEYWORD"},
        {"X IS NOT NULL::INT", "IS_NOT_NULL",
         [](const Walk& w) { return strs({id(w, "X"), w.key("StandaloneType", "INT")}); }, "KEYWORD"},
        {"X DISPLAYS AS 1", "DISPLAYS_AS", [](const Walk& w) { return strs({id(w, "X"), lit(w, "1")}); }, "KEYWORD"},
        {"X NOT DISPLAYS AS 1", "NOT_DISPLAYS_AS", [](const Walk& w) { return strs({id(w, "X"), lit(w, "1")}); },
         "KEYWORD"},
        // The null-safe tests under their SQL names.
        {"X IS DISTINCT FROM 1", "NOT_DISPLAYS_AS", [](const Walk& w) { return strs({id(w, "X"), lit(w, "1")}); },
         "KEYWORD"},
        {"X IS NOT DISTINCT FROM 1", "DISPLAYS_AS", [](const Walk& w) { return strs({id(w, "X"), lit(w, "1")}); },
         "KEYWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The text before the condition is 15 characters long, and the start_column check below
        // depends on that. Changing this prefix means changing the 15 as well.
        Walk w("SELECT 0 WHERE " + c.expression, table_with_stand_ins());
        Value r = w.feature(c.function);
        EXPECT_EQ(params_of(r), c.params(w));
        EXPECT_EQ(r.as_dict().get_or(Value("stylistic_form")), Value(c.form));
        EXPECT_EQ(r.as_dict().get_or(Value("query_clause")), Value("WHERE"));
        // Stored under the predicated node, which spans the whole condition.
        EXPECT_EQ(r.as_dict().get_or(Value("start_column")), Value(15));
    }
}

TEST(PredicateRecords, NotEqualsKeepsTheOperatorItWasWrittenWith) {
    for (const char* op : {"<>", "<>.2", "!="}) {
        SCOPED_TRACE(op);
        Walk w(std::string("SELECT 1 ") + op + " 2");
        Value r = w.feature("NOT_EQUALS");
        // The test is on the prefix so that <>.2 counts as the diamond form too. Its recorded
        // operator is still <>, without the precision.
        const bool diamond = std::string(op).starts_with("<>");
        // The form != leaves the key out, so a record without details stands for that spelling.
        EXPECT_EQ(r.as_dict().contains(Value("stylistic_details")), diamond);
        if (diamond) EXPECT_EQ(py_repr(r.as_dict().get_or(Value("stylistic_details"))), "{'original_operator': '<>'}");
    }
    // A precision adds a parameter but no position: 1 =.2 5 has three parameters and two
    // positions, so the two lists cannot be paired by length.
    Walk precise("SELECT 1 =.2 5");
    Value r = precise.feature("EQUALS");
    EXPECT_EQ(params_of(r).items().size(), 3u);
    EXPECT_EQ(r.as_dict().get_or(Value("param_positions")).items().size(), 2u);
    // The precision is stored as the number 2, unlike a literal of the query, whose value stays
    // text, and its entry has no position or clause.
    EXPECT_EQ(py_repr(precise.tokens(Walk::text_key("2").as_str())),
              "[{'function': 'OTHER_LITERAL', 'value': 2, 'type': 'CustomIntegerLiteral'}]");
}

TEST(PredicateRecords, ABareValueRegistersNothingAndSharesItsValuesKey) {
    // With no operator after it, the 7 is passed through: the predicate node takes over the
    // literal's key and the feature store stays empty. A parent can then use the key without
    // asking whether a comparison was written.
    Walk w("SELECT 1 AS a WHERE 7");
    EXPECT_EQ(w.store(AntlrSetValue::REGISTER_FEATURE).size(), 0u);
    EXPECT_EQ(w.hash("Predicated", "7"), w.hash("IntegerLiteral", "7"));
}

TEST(LogicalRecords, ConnectivesHoldTheirOwnOperandsOnly) {
    // NOT binds tighter than AND, and AND tighter than OR. The two ANDs nest to the left, so the
    // query gives one NOT, two AND and one OR record.
    Walk w("SELECT 0 WHERE 1 > 0 AND 2 AND NOT 3 OR 4", table_with_stand_ins());
    Value greater = w.key("Predicated", "1>0");
    // Node texts are joined without blanks, hence 1>0AND2 as the text to look up.
    Value inner_and = w.key("And", "1>0AND2");
    Value outer_and = w.key("And", "1>0AND2ANDNOT3");
    EXPECT_EQ(params_of(w.feature("NOT")), strs({w.key("IntegerLiteral", "3")}));
    std::vector<Value> ands = w.features("AND");
    ASSERT_EQ(ands.size(), 2u);
    EXPECT_EQ(params_of(ands[0]), strs({greater, w.key("IntegerLiteral", "2")}));
    // The outer AND has two operands, the inner AND and the NOT node, and not a flat list of three
    // conditions.
    EXPECT_EQ(params_of(ands[1]), strs({inner_and, w.key("LogicalNot", "NOT3")}));
    EXPECT_EQ(params_of(w.feature("OR")), strs({outer_and, w.key("IntegerLiteral", "4")}));
    // Connectives are keywords in form and record no parameter positions, unlike the arithmetic
    // operators above, which have both an OPERATOR form and positions.
    for (const Value& r : {ands[0], ands[1], w.feature("OR")}) {
        EXPECT_EQ(r.as_dict().get_or(Value("stylistic_form")), Value("KEYWORD"));
        EXPECT_FALSE(r.as_dict().contains(Value("param_positions")));
    }
}

}  // namespace
}  // namespace velmora
