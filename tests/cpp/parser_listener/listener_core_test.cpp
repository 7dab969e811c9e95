// The listener's own machinery: literal and feature records with their
// positions, declaration order and query clause, the handler table, user
// errors naming the feature being defined, and the debug trace.
#include <gtest/gtest.h>

#include "datamodel/misc/location.hpp"
#include "listener_walk.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/listener/debug_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/names.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

using testing_listener::keys_of;
using testing_listener::params_of;
using testing_listener::Walk;

TEST(LiteralRecords, ALiteralIsATokenWithItsPositionsOrderFormAndClause) {
    Walk w("SELECT 42 AS x");
    Value tokens = w.tokens(w.hash("IntegerLiteral", "42"));
    ASSERT_EQ(tokens.items().size(), 1u);
    // The whole record is compared as text, so key order counts as well. The stop column is where
    // the last token begins and not where it ends: 42 is one token at column 7, so start and stop
    // are both 7. The value stays the text '42'.
    EXPECT_EQ(py_repr(tokens.items()[0]),
              "{'function': 'FEATURE_LITERAL', 'value': '42', 'type': 'IntegerLiteral', 'start_line': 1, "
              "'start_column': 7, 'stop_line': 1, 'stop_column': 7, 'declaration_order': 0, "
              "'stylistic_form': 'LITERAL', 'query_clause': 'SELECT'}");
}

TEST(LiteralRecords, QuotesAreRemovedAndABacktickStringSaysSo) {
    Walk w("SELECT 'abc' AS x, `d e` AS y");
    // The node is looked up by its text with the quotes, while the stored value has them removed.
    Value quoted = w.tokens(w.hash("StringLiteral", "'abc'")).items()[0];
    Value backticked = w.tokens(w.hash("StringLiteral", "`d e`")).items()[0];
    EXPECT_EQ(quoted.as_dict().get_or(Value("value")), Value("abc"));
    EXPECT_FALSE(quoted.as_dict().contains(Value("stylistic_details")));
    EXPECT_EQ(backticked.as_dict().get_or(Value("value")), Value("d e"));
    std::vector<std::string> keys = keys_of(backticked);
    ASSERT_GE(keys.size(), 4u);
    // In a literal the details come right after function, value and type, before the positions. In
    // a feature record the same key comes last.
    EXPECT_EQ(keys[3], "stylistic_details");
    EXPECT_EQ(py_repr(backticked.as_dict().get_or(Value("stylistic_details"))), "{'quote_style': 'BACKTICK'}");
}

TEST(QueryClauses, TheWhereConditionIsRecordedAsWhereAndTheClauseIsRestoredAfterTheQuery) {
    Walk w("SELECT 1 AS a\nWHERE 2");
    Value select = w.tokens(w.hash("IntegerLiteral", "1")).items()[0];
    Value where = w.tokens(w.hash("IntegerLiteral", "2")).items()[0];
    EXPECT_EQ(select.as_dict().get_or(Value("query_clause")), Value("SELECT"));
    EXPECT_EQ(where.as_dict().get_or(Value("query_clause")), Value("WHERE"));
    EXPECT_EQ(where.as_dict().get_or(Value("start_line")), Value(2));
    // Entering and leaving must balance: after the walk neither a current clause nor a saved one
    // may remain.
    EXPECT_FALSE(w.listener->current_query_clause.has_value());
    EXPECT_TRUE(w.listener->query_clause_stack.empty());
}

TEST(QueryClauses, LeavingWithAnEmptyStackClearsTheClause) {
    Walk w("SELECT 1");
    // Setting the clause directly saves nothing on the stack, so leaving has nothing to restore
    // and must end with no clause instead of reading an empty stack.
    w.listener->current_query_clause = QueryClauseEnum::FOR;
    w.listener->leave_query_clause();
    EXPECT_FALSE(w.listener->current_query_clause.has_value());
    w.listener->push_query_clause(QueryClauseEnum::CONST);
    // Pushing WITH saves CONST as the clause to return to, and one leave brings it back.
    w.listener->push_query_clause(QueryClauseEnum::WITH);
    w.listener->leave_query_clause();
    EXPECT_EQ(w.listener->current_query_clause, QueryClauseEnum::CONST);
}

// A stand-in exit that registers a bracket node with every optional part.
void register_everything(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode inner = ctx.get("expression");
    // Designated initializers must follow the order in which the struct declares its fields, so
    // reordering that struct breaks this call.
    l.register_feature(ctx, {.function = "PROBE",
                             .params = Value::list({Value(l.key(inner)), Value()}),
                             .token_hash = std::string(),
                             .additional_params = make_dict({{"start_line", Value(99)}, {"extra", Value(1)}}),
                             .stylistic_form = StylisticFormEnum::SPECIAL,
                             .chaining_operator = ChainingOperatorEnum::PIPE,
                             .stylistic_details = make_dict({{"note", Value("x")}}),
                             .param_contexts = {inner}});
}

TEST(FeatureRecords, KeysComeInTheirOrderAndExtraKeysCannotOverridePositions) {
    ListenerHandlerTable table = listener_handlers();
    table.replace_exit("ParenthesizedExpression", &register_everything);
    Walk w("SELECT 1,\n  (7)", table);
    std::vector<Value> probes = w.features("PROBE");
    ASSERT_EQ(probes.size(), 1u);
    const Value& r = probes[0];
    // The extra keys come straight after params. Because start_line is among them it keeps that
    // early place, ahead of extra, while the other three position keys follow.
    EXPECT_EQ(keys_of(r), (std::vector<std::string>{"function", "params", "start_line", "extra", "start_column",
                                                     "stop_line", "stop_column", "param_positions", "declaration_order",
                                                     "stylistic_form", "chaining_operator", "query_clause",
                                                     "stylistic_details"}));
    // The extra start_line of 99 is overwritten by the real line of the bracket, which is 2.
    EXPECT_EQ(r.as_dict().get_or(Value("start_line")), Value(2));
    // There is one position for two parameters, since the null has no node. The column is 3
    // because two blanks and the bracket stand before the 7.
    EXPECT_EQ(py_repr(r.as_dict().get_or(Value("param_positions"))),
              "[{'start_line': 2, 'start_column': 3, 'stop_line': 2, 'stop_column': 3}]");
    // The literals 1 and 7 were registered first, at their exits.
    EXPECT_EQ(r.as_dict().get_or(Value("declaration_order")), Value(2));
    // The parameter was built from the expression inside the brackets, yet it equals the literal's
    // hash: an expression that is only a literal shares the literal's key.
    EXPECT_EQ(params_of(r).items()[0], Value(w.hash("IntegerLiteral", "7")));
    // Stored under the bracket node's own hash.
    EXPECT_TRUE(w.store(AntlrSetValue::REGISTER_FEATURE).contains(Value(w.hash("ParenthesizedExpression", "(7)"))));
}

TEST(HandlerTable, TwoFamiliesClaimingOneRuleIsAnEngineFault) {
    ListenerHandlerTable table;
    table.add_exit("Cast", &register_everything);
    table.add_exit("Cast", &register_everything);  // the same handler twice is harmless
    try {
        // This lambda is a different handler from register_everything, so the second claim on Cast
        // must raise.
        table.add_exit("Cast", [](CustomOlvexListener&, const ParseNode&) {});
        // Without this line the test would pass when nothing is thrown, because the check in the
        // catch block would not run.
        FAIL() << "a second exit handler must be refused";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "LISTENER-HANDLER-TWICE");
    }
    EXPECT_TRUE(table.handles("Cast"));
    EXPECT_FALSE(table.handles("Select"));
}

// Gives only the node, a code and a message. The feature name expected below therefore has to be
// added by the listener and not by the handler.
void refuse(CustomOlvexListener&, const ParseNode& ctx) { raise_user_exception(ctx, "NO-BRACKETS", "no brackets"); }

TEST(UserErrors, AnErrorInsideAnAliasedItemNamesTheFeatureAndItsLocations) {
    ListenerHandlerTable table = listener_handlers();
    table.replace_exit("ParenthesizedExpression", &refuse);
    try {
        // The exception comes out of the constructor, so the walk runs there and w is not usable
        // afterwards.
        Walk w("SELECT (1 +\n 2) AS total", table);
        FAIL() << "the stand-in must refuse";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "NO-BRACKETS");
        // The alias is written total but named TOTAL, the folded form, in both the name and the
        // context.
        EXPECT_EQ(py_repr(e.extensions()),
                  "{'feature_name': 'TOTAL', 'context': \"This error occurred while defining feature 'TOTAL'\"}");
        ASSERT_EQ(e.location().items().size(), 2u);
        EXPECT_EQ(py_repr(e.location()), "[Location(line=1, column=7), Location(line=2, column=2)]");
    }
    try {
        Walk w("SELECT (1)", table);
        FAIL() << "the stand-in must refuse";
    } catch (const UserException& e) {
        // An item without an alias has no name to report, so the extensions are null and not a
        // dict with empty entries.
        EXPECT_TRUE(e.extensions().is_none());
    }
}

TEST(Positions, AOneTokenNodeHasOneLocationAndAMissingTokenNone) {
    Walk w("SELECT 5");
    ParseNode five = w.find("IntegerLiteral", "5");
    // The first and last token are the same here, so the place is listed once and not twice.
    EXPECT_EQ(get_error_locations(five).items().size(), 1u);
    // For a missing node the four position keys are still present with null values, whereas the
    // error locations are an empty list.
    EXPECT_EQ(py_repr(get_position_info(ParseNode())),
              "{'start_line': None, 'start_column': None, 'stop_line': None, 'stop_column': None}");
    EXPECT_TRUE(get_error_locations(ParseNode()).items().empty());
}

TEST(Names, TypeAliasesAndRefusedNames) {
    EXPECT_EQ(get_canonical_type("INT64"), "BIGINT");
    // The lookup is case-sensitive: int64 comes back unchanged, so a caller has to pass the name
    // in upper case to get BIGINT.
    EXPECT_EQ(get_canonical_type("int64"), "int64");
    EXPECT_EQ(get_canonical_type("BIGINT"), "BIGINT");
    std::vector<std::string> first = get_operators_that_look_like_functions();
    // Clears the caller's copy; the next call must still return the full list of 14 names. That
    // count has to follow when a name is added.
    first.clear();
    EXPECT_EQ(get_operators_that_look_like_functions().size(), 14u);
    EXPECT_EQ(get_bind_functions().front(), "BIND_VALUES");
}

TEST(DebugTrace, EveryRuleOpensAndClosesAndTokensStandInside) {
    ParsedQuery parsed = parse_query("SELECT 'a<b'", true);
    const std::string& log = parsed.debug_log;
    ASSERT_TRUE(log.starts_with("\n<Rule\nhash=\"0x"));
    EXPECT_TRUE(log.ends_with("</Rule>\n"));
    auto count = [&](std::string_view what) {
        size_t n = 0;
        // Each search starts one character after the last match, so the loop moves on and ends at
        // npos.
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    // Openings and closings must be equal in number, so a rule that is entered but not closed in
    // the log shows up here.
    EXPECT_EQ(count("\n<Rule\n"), count("</Rule>\n"));
    EXPECT_EQ(count("\n<Terminal\n"), 3u);  // SELECT, the string, EOF
    // The root has no parent and a local path of its own id.
    const size_t id_start = log.find("hash=\"") + 6;
    // The start lies six characters after the match, the length of hash=" itself, and the id runs
    // up to the next quote.
    const std::string root_id = log.substr(id_start, log.find('"', id_start) - id_start);
    EXPECT_NE(log.find("\nlocal_path=\"" + root_id + "\"\nvalue="), std::string::npos);
    EXPECT_NE(log.find("\nparent=\"\"\n"), std::string::npos);
    // Texts are encoded once in values and twice inside the children map.
    EXPECT_NE(log.find("value=\"'a&lt;b'\""), std::string::npos);
    // In the children map the text is encoded a second time, so < becomes &lt; and then &amp;lt;.
    EXPECT_NE(log.find("&amp;lt;"), std::string::npos);
}

TEST(DebugTrace, TheSameTokenTextGivesTheSameTerminalHash) {
    // The hash rests on the text alone, unlike the node keys, which differ for equal texts at two
    // places.
    EXPECT_EQ(terminal_text_hash("SELECT"), terminal_text_hash("SELECT"));
    EXPECT_NE(terminal_text_hash("SELECT"), terminal_text_hash("WHERE"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using testing_listener::Walk;

TEST(Names, FullNamesAndAlterPositions) {
    // One statement holds the four ways to give a position, so a single tree supplies the cases
    // below.
    Walk w("ALTER FEATURE NS.F SET POSITION AFTER G, POSITION FIRST, POSITION 3, POSITION HIDE");
    ParseNode name = w.find("FeatureIdentifierDefault", "NS.F");
    EXPECT_EQ(w.listener->get_feature_full_name(name), "NS.F");
    // The schema _HIDDEN is not put before the name, while SALES is, giving SALES.NS.F.
    EXPECT_EQ(w.listener->get_feature_full_name(name, "_HIDDEN"), "NS.F");
    EXPECT_EQ(w.listener->get_feature_full_name(name, "SALES"), "SALES.NS.F");
    std::vector<std::string> positions;
    for (uint32_t i = 0; i < w.tree->size(); ++i) {
        ParseNode n = w.tree->node(i);
        // The tree also holds nodes that are not rules, so is_rule is asked before the class name.
        // Walking by index yields the properties in the order they were written.
        if (n.is_rule() && n.class_name() == "Property_") positions.push_back(py_repr(extract_position(*w.listener, n)));
    }
    // AFTER and ABSOLUTE carry a second element, while FIRST and HIDE are tuples of one. The 3
    // stays text, so a caller has to convert it.
    EXPECT_EQ(positions, (std::vector<std::string>{"('AFTER', 'G')", "('FIRST',)", "('ABSOLUTE', '3')", "('HIDE',)"}));
}

}  // namespace
}  // namespace velmora
