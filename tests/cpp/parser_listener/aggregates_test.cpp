// Aggregates, windows, TRANSFORM and the external calls as feature records.
#include <gtest/gtest.h>

#include "listener_walk.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

using namespace testing_listener;

Value text_key(std::string_view text) { return Walk::text_key(text); }

std::unique_ptr<Walk> walk(const std::string& expression) {
    return std::make_unique<Walk>("SELECT " + expression + " AS F", table_with_stand_ins());
}

// Each row holds the argument, the GROUP BY list and the filter, followed by the slots a function
// has for itself. A missing GROUP BY is an empty list, while a missing filter is none.
TEST(AggregateRecords, EachNameLaysItsPartsOut) {
    Walk w("SELECT SUM(X) AS A, COUNT(X1) FILTER (WHERE C) GROUP BY G1, G2 AS B, MIN(X2) AS M1, MIN(X3, 3) AS M2, "
           "MIN_BY(X4, Y) AS M3, CORR(X5, Y5) AS M4",
           table_with_stand_ins());
    EXPECT_EQ(params_of(w.feature("AGG_SUM")), strs({id(w, "X"), strs({}), Value()}));
    EXPECT_EQ(params_of(w.feature("AGG_COUNT")), strs({id(w, "X1"), strs({id(w, "G1"), id(w, "G2")}), id(w, "C")}));
    std::vector<Value> mins = w.features("AGG_MIN");
    ASSERT_EQ(mins.size(), 2u);
    // MIN has a fourth slot for its second argument. It is there, as none, even when the call
    // gives one argument, so the length of the row does not depend on the call.
    EXPECT_EQ(params_of(mins[0]), strs({id(w, "X2"), strs({}), Value(), Value()}));
    EXPECT_EQ(params_of(mins[1]), strs({id(w, "X3"), strs({}), Value(), lit(w, "3")}));
    // The second argument comes after the grouping and the filter; the fifth slot belongs to an
    // optional third argument.
    EXPECT_EQ(params_of(w.feature("AGG_MIN_BY")), strs({id(w, "X4"), strs({}), Value(), id(w, "Y"), Value()}));
    // CORR differs from MIN_BY: both its arguments stand before the grouping.
    EXPECT_EQ(params_of(w.feature("AGG_CORR")), strs({id(w, "X5"), id(w, "Y5"), strs({}), Value()}));
    EXPECT_EQ(w.feature("AGG_SUM").as_dict().get_or(Value("stylistic_form")), Value("OPERATOR"));
    EXPECT_FALSE(w.feature("AGG_SUM").as_dict().contains(Value("param_positions")));
}

// The eight slots begin with the argument, grouping and filter. Slot 3 holds the ordering
// expressions, 4 their directions, 5 their NULLS placement and 6 the limit.
TEST(AggregateRecords, ArrayAggCarriesItsOrderingAndLimits) {
    Walk w("SELECT ARRAY_AGG(X) AS A, ARRAY_AGG(X ORDER BY Y DESC NULLS LAST, Z LIMIT 5) AS B", table_with_stand_ins());
    std::vector<Value> aggs = w.features("AGG_ARRAY_AGG");
    ASSERT_EQ(aggs.size(), 2u);
    EXPECT_EQ(params_of(aggs[0]), strs({id(w, "X"), strs({}), Value(), Value(), Value(), Value(), Value(), Value()}));
    Value p = params_of(aggs[1]);
    ASSERT_EQ(p.items().size(), 8u);
    EXPECT_EQ(p.items()[3], strs({id(w, "Y"), id(w, "Z")}));
    // Stands for a direction that was not written. Z has none, so slot 4 is DESC and then this
    // key, which keeps the list in step with Y and Z in slot 3.
    const Value none = Value(node_hash_of_text("NONE"));
    ASSERT_EQ(p.items()[4].items().size(), 2u);
    EXPECT_EQ(p.items()[4].items()[1], none);
    // The slots hold keys, not the words themselves; tokens() gives what was stored under a key.
    EXPECT_EQ(py_repr(w.tokens(p.items()[4].items()[0].as_str())),
              "[{'function': 'KEYWORD_LITERAL', 'value': 'DESC', 'type': 'KeywordLiteral'}]");
    EXPECT_EQ(py_repr(w.tokens(p.items()[5].items()[0].as_str())),
              "[{'function': 'KEYWORD_LITERAL', 'value': 'LAST', 'type': 'KeywordLiteral'}]");
    EXPECT_EQ(py_repr(w.tokens(p.items()[6].as_str())),
              "[{'function': 'FEATURE_LITERAL', 'value': '5', 'type': 'IntegerLiteral'}]");
    EXPECT_TRUE(p.items()[7].is_none());
}

// Too few arguments, unknown names and too many arguments have codes of their own, and the message
// names the function and the counts.
TEST(AggregateRecords, WrongNamesAndArgumentCountsAreUserErrors) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"CORR(X)", "AGGREGATE-FUNCTION-NOT-ENOUGH-ARGUMENTS",
         "Aggregate function function='CORR' requires exactly 2 arguments (y, x)!"},
        {"APPROX_PERCENTILE(X)", "AGGREGATE-FUNCTION-NOT-ENOUGH-ARGUMENTS",
         "Aggregate function function='APPROX_PERCENTILE' requires exactly 2 arguments (expr, percentile)!"},
        {"MAX_BY(X)", "AGGREGATE-FUNCTION-NOT-ENOUGH-ARGUMENTS",
         "Aggregate function function='MAX_BY' requires at least 2 arguments!"},
        {"ARBITRARY(X)", "AGGREGATE-FUNCTION-NOT-RECOGNIZED", "Aggregate function function='ARBITRARY' is not recognized!"},
        // Arguments a row has no place for are refused, not dropped.
        {"SUM(X, Y)", "INVALID-ARGUMENT-COUNT", "Function SUM() expects 1 argument but 2 were provided"},
        {"CORR(X, Y, Z)", "INVALID-ARGUMENT-COUNT", "Function CORR() expects 2 arguments but 3 were provided"},
        {"MIN_BY(X, Y, 2, 3)", "INVALID-ARGUMENT-COUNT", "Function MIN_BY() expects 3 arguments but 4 were provided"},
    };
    for (const auto& [expression, code, message] : cases) {
        SCOPED_TRACE(expression);
        UserException e = refusal("SELECT\n  " + expression + " AS F");
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(py_repr(e.extensions()),
                  "{'feature_name': 'F', 'context': \"This error occurred while defining feature 'F'\"}");
        // An assertion, because the next line reads the first item.
        ASSERT_FALSE(e.location().items().empty());
        EXPECT_EQ(py_repr(e.location().items()[0]), "Location(line=2, column=2)");
    }
}

// Slots 0 to 2 hold arguments, partition and ordering, 3 and 4 the directions and NULLS placement,
// 5 the frame's unit. Slots 6 and 7 are the kind and value of its start, 8 and 9 those of its end.
TEST(WindowRecords, TheTenSlotsOfAWindowCall) {
    Walk w("SELECT ROW_NUMBER() OVER (ORDER BY T) AS A, SUM(X) OVER (PARTITION BY P1, P2) AS B, "
           "AVG(X) OVER (ORDER BY T ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS C, "
           "LAG(X) OVER (RANGE 3 PRECEDING) AS D, LEAD(X) OVER (ROWS BETWEEN 1 PRECEDING AND 2 FOLLOWING) AS E",
           table_with_stand_ins());
    const Value none = Value(node_hash_of_text("NONE"));
    // No arguments give none here, not an empty list. ORDER BY T without a direction or NULLS
    // placement still fills slots 3 and 4, with one NONE key for the one expression.
    EXPECT_EQ(params_of(w.feature("WF_ROW_NUMBER")),
              strs({Value(), Value(), strs({id(w, "T")}), strs({none}), strs({none}), Value(), Value(), Value(), Value(), Value()}));
    // Without ORDER BY, slots 2 to 4 are none rather than lists.
    EXPECT_EQ(params_of(w.feature("WF_SUM")),
              strs({strs({id(w, "X")}), strs({id(w, "P1"), id(w, "P2")}), Value(), Value(), Value(), Value(), Value(),
                    Value(), Value(), Value()}));
    Value frame = params_of(w.feature("WF_AVG"));
    EXPECT_EQ(frame.items()[5], text_key("ROWS"));
    // UNBOUNDED PRECEDING and CURRENT ROW are kept whole as the kind, and their value slots stay
    // none.
    EXPECT_EQ(frame.items()[6], text_key("UNBOUNDED PRECEDING"));
    EXPECT_TRUE(frame.items()[7].is_none());
    EXPECT_EQ(frame.items()[8], text_key("CURRENT ROW"));
    EXPECT_TRUE(frame.items()[9].is_none());
    Value single = params_of(w.feature("WF_LAG"));
    EXPECT_EQ(single.items()[6], text_key("PRECEDING"));
    EXPECT_EQ(single.items()[7], lit(w, "3"));
    // A frame without BETWEEN has a start only; no CURRENT ROW is filled in for its end.
    EXPECT_TRUE(single.items()[8].is_none());
    Value both = params_of(w.feature("WF_LEAD"));
    EXPECT_EQ(strs({both.items()[6], both.items()[7], both.items()[8], both.items()[9]}),
              strs({text_key("PRECEDING"), lit(w, "1"), text_key("FOLLOWING"), lit(w, "2")}));
}

// Both spellings are stored as WF_RANK_DENSE. ARBITRARY is accepted with OVER, although as a plain
// aggregate it is refused above.
TEST(WindowRecords, DenseRankIsTheEntryOfRankDenseAndOtherNamesStayAsWritten) {
    Walk w("SELECT DENSE_RANK() OVER (ORDER BY T) AS A, RANK_DENSE() OVER (ORDER BY T) AS B, "
           "ARBITRARY(X) OVER () AS C",
           table_with_stand_ins());
    EXPECT_EQ(w.features("WF_RANK_DENSE").size(), 2u);
    EXPECT_TRUE(w.features("WF_DENSE_RANK").empty());
    EXPECT_EQ(w.features("WF_ARBITRARY").size(), 1u);
}

TEST(TransformRecords, TheQueryTravelsAsWrittenAndNothingInsideIsStored) {
    Walk w("SELECT TRANSFORM(A USING (SELECT SUM(V)  AS S) METHOD LAMBDA KEY K IMPORT F, G) AS T, "
           "B.TRANSFORM(SELECT 1 AS ONE) AS U",
           table_with_stand_ins());
    std::vector<Value> records = w.features("TRANSFORM");
    ASSERT_EQ(records.size(), 2u);
    // The slots are input, query text, key, imports and method, whatever the order of the clauses.
    // The two blanks before AS show that the query's text is not rebuilt from tokens.
    EXPECT_EQ(params_of(records[0]), strs({id(w, "A"), text_key("SELECT SUM(V)  AS S"), text_key("K"),
                                           strs({text_key("F"), text_key("G")}), text_key("LAMBDA")}));
    EXPECT_EQ(records[0].as_dict().get_or(Value("stylistic_form")), Value("OPERATOR"));
    // In the chained form the expression before the dot is the input. Missing imports are an empty
    // list, while a missing key and method are none.
    EXPECT_EQ(params_of(records[1]), strs({id(w, "B"), text_key("SELECT 1 AS ONE"), Value(), strs({}), Value()}));
    EXPECT_EQ(records[1].as_dict().get_or(Value("stylistic_form")), Value("CHAINED_OPERATOR"));
    EXPECT_FALSE(records[1].as_dict().contains(Value("chaining_operator")));
    // The feature is registered under its text without blanks, unlike the query in the record,
    // which keeps them.
    EXPECT_TRUE(w.store(AntlrSetValue::REGISTER_FEATURE).contains(Value(w.hash("ChainableFeatureExpression", "B.TRANSFORM(SELECT1ASONE)"))));
    // The aggregate and the literal of the queries left no record.
    EXPECT_TRUE(w.features("AGG_SUM").empty());
    // The literal 1 occurs only inside the second query, so tokens under its key could have come
    // from nowhere else.
    EXPECT_TRUE(w.tokens(w.hash("IntegerLiteral", "1")).items().empty());
    // The mark for being inside a query must not outlast the walk.
    EXPECT_TRUE(w.state->get_value(AntlrSetValue::INSIDE_SQL_QUERY).is_none());
}

TEST(TransformRecords, ClausesGivenTwiceAreUserErrorsAndChecksInsideTheQueryStillRun) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TRANSFORM(A USING (SELECT 1 AS ONE) METHOD UNNEST METHOD LAMBDA KEY K KEY J)", "TRANSFORM_CUA-METHOD-NOT-SINGLE"},
        {"TRANSFORM(A USING (SELECT 1 AS ONE) KEY K KEY J)", "TRANSFORM_CUA-BY-NOT-SINGLE"},
        {"TRANSFORM(A USING (SELECT ARBITRARY(V) AS S))", "AGGREGATE-FUNCTION-NOT-RECOGNIZED"},
    };
    for (const auto& [expression, code] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(refusal("SELECT " + expression + " AS T").code(), code);
    }
}

// The length of a row depends on the keyword and, for EXTERNAL_HTTP, on whether there is a WITH
// clause.
TEST(ExternalRecords, LayoutsPerKeyword) {
    auto w = walk("EXTERNAL_HTTP(FROM S)");
    EXPECT_EQ(params_of(w->feature("EXTERNAL_HTTP")), strs({id(*w, "S")}));
    // Properties go to fixed slots whatever their order: PATH is third and TIMEOUT last. TIMEOUT
    // is given twice and the later value, 2, is kept.
    w = walk("EXTERNAL_HTTP(FROM S WITH (TIMEOUT = 1, PATH = 'P', TIMEOUT = 2))");
    EXPECT_EQ(params_of(w->feature("EXTERNAL_HTTP")),
              strs({id(*w, "S"), Value(), str(*w, "'P'"), Value(), Value(), Value(), lit(*w, "2")}));
    // The source takes the first slot although KEY is written before it.
    w = walk("EXTERNAL_REDIS(KEY K FROM S)");
    EXPECT_EQ(params_of(w->feature("EXTERNAL_REDIS")), strs({id(*w, "S"), id(*w, "K"), Value()}));
    w = walk("SOURCE_JDBC('DSN' WITH (TABLES = 'T'))");
    EXPECT_EQ(params_of(w->feature("SOURCE_JDBC")), strs({str(*w, "'DSN'"), Value(), str(*w, "'T'")}));
    w = walk("INPUT(VARCHAR)");
    EXPECT_EQ(params_of(w->feature("INPUT")), strs({w->key("StandaloneType", "VARCHAR")}));
    w = walk("NULL(INT)");
    EXPECT_EQ(params_of(w->feature("NULL")), strs({w->key("StandaloneType", "INT")}));
    // INLINE_COLUMNS is recorded under EXTERNAL_COLUMNS. The CSV text is kept as it stands, line
    // break included, and the binding list has one entry, from the one column with BIND TO.
    w = walk("INLINE_COLUMNS(A AS B INT BIND TO X, C VARCHAR FROM CSV(a,b\n1,2))");
    Value columns = params_of(w->feature("EXTERNAL_COLUMNS"));
    ASSERT_EQ(columns.items().size(), 7u);
    EXPECT_EQ(columns.items()[5], text_key("CSV"));
    EXPECT_EQ(columns.items()[6], text_key("a,b\n1,2"));
    EXPECT_EQ(columns.items()[3].items().size(), 1u);
    EXPECT_EQ(columns.items()[4], strs({id(*w, "X")}));
}

TEST(ExternalRecords, DeprecatedCallsAreFindingsAndWrongSourcesErrors) {
    reset_context_state();
    // The collector has to be in place before the walk that reports to it.
    std::shared_ptr<SyntaxPolicyCollector> collector = init_syntax_policy_collector();
    auto w = walk("EXTERNAL_SQL_QUERY('SELECT 1')");
    // A deprecated call still leaves its record; the finding comes in addition.
    EXPECT_EQ(params_of(w->feature("EXTERNAL_SQL_QUERY")), strs({str(*w, "'SELECT 1'"), Value()}));
    ASSERT_EQ(collector->infringements.items().size(), 1u);
    // The call is 30 characters long and starts at column 7, so its last character, the closing
    // parenthesis, is at 7 + 30 - 1 = 36.
    EXPECT_EQ(py_repr(collector->to_dict_list()),
              "[{'code': 'USE-EXTERNAL_COLUMNS', 'message': 'Function EXTERNAL_SQL_QUERY is deprecated. Use "
              "EXTERNAL_COLUMNS instead. (defining feature F)', 'location': [{'line': 1, 'column': 7}, {'line': 1, "
              "'column': 36}]}]");
    reset_context_state();
    // The two keywords are not interchangeable: EXTERNAL_COLUMNS refuses the CSV source that
    // INLINE_COLUMNS takes above, and INLINE_COLUMNS refuses a table.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EXTERNAL_COLUMNS(A INT FROM CSV(a\n1))", "EXTERNAL-COLUMNS-INVALID-SOURCE"},
        {"INLINE_COLUMNS(A INT FROM TABLE(T))", "INLINE_COLUMNS-INVALID-SOURCE"},
        {"SOURCE_HTTP('U' WITH (BODY_PARAMS = 1))", "SOURCE-FUNCTION-INVALID-PROPERTIES"},
    };
    for (const auto& [expression, code] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(refusal("SELECT " + expression + " AS F").code(), code);
    }
}

}  // namespace
}  // namespace velmora
