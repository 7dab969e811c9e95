// Statements, queries and their parts: the actions a text yields, the query
// properties they carry, select items, identifiers, constructors, written
// types, bound tables, and the user errors of these constructs.
#include <gtest/gtest.h>

#include <set>

#include "datamodel/types.hpp"
#include "listener_walk.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

using testing_listener::keys_of;
using testing_listener::params_of;
using testing_listener::strs;
using testing_listener::Walk;

Value field(const Value& record, const char* key) { return testing_listener::as_map(record).as_dict().get_or(Value(key)); }

const ValueList& actions(const Walk& w) { return w.state->get_actions().items(); }

std::vector<std::string> kinds(const Walk& w) {
    std::vector<std::string> out;
    for (const Value& a : actions(w)) out.push_back(field(a, "action_type").as_str());
    return out;
}

// The key of the n-th rule node (from 0, in tree order) of a class and text.
Value nth_key(const Walk& w, std::string_view cls, std::string_view text, int n) {
    for (uint32_t i = 0; i < w.tree->size(); ++i) {
        ParseNode node = w.tree->node(i);
        if (node.is_rule() && node.class_name() == cls && node.text() == text && n-- == 0)
            return Value(w.scopes->get_hash(node));
    }
    ADD_FAILURE() << "no such " << cls << " node: " << text;
    return Value();
}

// The feature entries of an action whose "feature_name" is `key`.
std::vector<Value> entries_named(const Value& action, const Value& key) {
    std::vector<Value> out;
    for (const Value& e : field(action, "features").items())
        if (field(e, "feature_name") == key) out.push_back(e);
    return out;
}

Value only_token(const Walk& w, const Value& key) {
    Value tokens = w.tokens(key.as_str());
    EXPECT_EQ(tokens.items().size(), 1u) << py_repr(tokens);
    return tokens.items().empty() ? Value::dict() : tokens.items()[0];
}

// The type literal registered for the n-th written type of the query.
TypePtr written_type(const Walk& w, int n = 0) {
    int seen = 0;
    for (uint32_t i = 0; i < w.tree->size(); ++i) {
        ParseNode node = w.tree->node(i);
        if (!node.is_rule() || node.class_name() != "StandaloneType" || seen++ != n) continue;
        Value token = only_token(w, Value(w.scopes->get_hash(node)));
        EXPECT_EQ(field(token, "function"), Value("TYPE_LITERAL"));
        return type_from_value(field(token, "value"));
    }
    ADD_FAILURE() << "no written type " << n;
    return nullptr;
}

UserException refusal(const std::string& query) { return testing_listener::refusal(query, listener_handlers()); }

TEST(SelectActions, ASelectWithFromAliasesAndWhereCarriesItsQueryAndItsDefinitions) {
    Walk w("SELECT A, B AS X FROM T1 AS _T, T2 WHERE A > 1");
    ASSERT_EQ(kinds(w), (std::vector<std::string>{"CREATE_FEATURES", "SELECT_FEATURES"}));
    const Value a = w.key("FeatureIdentifierDefault", "A");
    const Value b = w.key("FeatureIdentifierDefault", "B");
    const Value x = w.key("FeatureIdentifierDefault", "X");
    const std::string qs = "{'select': [(" + py_repr(a) + ", None), (" + py_repr(b) +
                           ", 'X')], 'tables': ['T1', 'T2'], 'aliases': ['_T', None], 'where': " +
                           py_repr(w.key("Predicated", "A>1")) + "}";
    const Value create = actions(w)[0];
    EXPECT_EQ(keys_of(create), (std::vector<std::string>{"action_type", "properties", "features", "query_num"}));
    EXPECT_EQ(py_repr(field(create, "properties")), "{'mode_overwrite': 'OR_REPLACE', 'mode_temporary': 'TEMPORARY', "
                                                    "'query_properties_qs': " + qs + ", 'query_properties_qnw': {}}");
    const Value select = actions(w)[1];
    EXPECT_EQ(keys_of(select),
              (std::vector<std::string>{"action_type", "features", "properties", "sub_action_type", "query_num"}));
    EXPECT_EQ(field(select, "features"), strs({a, Value("X")}));
    EXPECT_EQ(py_repr(field(select, "properties")), "{'query_properties_qs': " + qs + ", 'query_properties_qnw': {}}");
    EXPECT_EQ(field(select, "sub_action_type"), Value("RUN_ANALYTICS"));
    EXPECT_EQ(field(select, "query_num"), Value(0));

    // The statement's records, tokens first, each named by its key.
    const ValueList& entries = field(create, "features").items();
    EXPECT_EQ(field(entries.back(), "function"), Value("GREATER_THAN"));
    std::vector<Value> alias = entries_named(create, x);
    ASSERT_EQ(alias.size(), 1u);
    EXPECT_EQ(py_repr(alias[0]), "{'function': 'FEATURE_IDENTIFIER', 'as_name': True, 'feature_used': 'X', "
                                 "'context': 'AS_NAME', 'namespace': 'MAIN', 'expression': " + py_repr(b) +
                                     ", 'start_line': 1, 'start_column': 15, 'stop_line': 1, 'stop_column': 15, "
                                     "'feature_name': " + py_repr(x) + "}");
    std::vector<Value> used = entries_named(create, a);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(py_repr(used[0]), "{'function': 'FEATURE_IDENTIFIER', 'feature_used': 'A', 'context': 'REGISTER_TOKEN', "
                                "'namespace': 'MAIN', 'from': {'T1': '_T', 'T2': None}, 'origins': "
                                "'FeatureIdentifierDefault', 'start_line': 1, 'start_column': 7, 'stop_line': 1, "
                                "'stop_column': 7, 'feature_name': " + py_repr(a) + "}");
}

TEST(SelectActions, EachStatementOfATextStartsAfreshButKeepsTheNamespaceInUse) {
    Walk w("USE NS; SELECT TRACE A AS X FOR CROSS C := 1; SELECT B AS X");
    ASSERT_EQ(kinds(w), (std::vector<std::string>{"USE_GLOBAL_PROPERTIES", "CREATE_FEATURES", "SELECT_FEATURES",
                                                  "CREATE_FEATURES", "SELECT_FEATURES"}));
    const Value first_qs = field(field(actions(w)[2], "properties"), "query_properties_qs");
    EXPECT_EQ(keys_of(first_qs), (std::vector<std::string>{"for_cross", "select", "tables", "aliases", "trace"}));
    // The second statement lists only its own records and items, with none of
    // the first one's TRACE and FOR CROSS, and the same name defined again.
    std::vector<Value> used;
    for (const Value& e : field(actions(w)[3], "features").items()) used.push_back(field(e, "feature_used"));
    EXPECT_EQ(used, (std::vector<Value>{Value("B"), Value("X")}));
    EXPECT_EQ(field(actions(w)[4], "features"), strs({Value("X")}));
    EXPECT_EQ(py_repr(field(actions(w)[4], "properties")),
              "{'namespace_used': 'NS', 'query_properties_qs': {'select': [(" +
                  py_repr(w.key("FeatureIdentifierDefault", "B")) +
                  ", 'X')], 'tables': [], 'aliases': []}, 'query_properties_qnw': {}}");
    EXPECT_EQ(field(field(actions(w)[3], "properties"), "namespace_used"), Value("NS"));
}

// A host's strategy that reads every node as the engine's native one does
// without being one of the engine's: the listener reads through it alone.
class ForwardingScopes : public ParseScopes {
public:
    std::string_view name() const override { return "ForwardingScopes"; }
    std::optional<std::string> get_class_name(const Value& ctx) const override { return native_.get_class_name(ctx); }
    std::string get_hash(const Value& ctx) const override { return native_.get_hash(ctx); }
    std::optional<std::string> get_text(const Value& ctx, bool escaped) const override {
        return native_.get_text(ctx, escaped);
    }
    std::string raise_if_feature_used_still_id(const Value& value) const override {
        return native_.raise_if_feature_used_still_id(value);
    }
    std::optional<std::string> get_class_name(const ParseNode& node) const override { return native_.get_class_name(node); }
    std::string get_hash(const ParseNode& node) const override { return native_.get_hash(node); }
    std::optional<std::string> get_text(const ParseNode& node, bool escaped) const override {
        return native_.get_text(node, escaped);
    }

private:
    CppContexts native_;
};

// What the listener takes from the engine's own strategies without asking
// them (identifier texts and their quoting, the namespace of a name) is what
// a strategy it must ask gives.
TEST(SelectActions, AHostStrategyReadingAsTheEnginesGivesTheSameRecords) {
    const std::string query =
        "SELECT \"Quoted\"\"Name\" + PI AS A, _t.B, \"e\" AS E FROM T AS _t; "
        "WITH Q AS (SELECT C FROM U) SELECT Q.C, `D`; CREATE FEATURE N AS \"x\" - 3";
    Walk engine(query);
    Walk host(query, listener_handlers(), false, std::make_shared<ForwardingScopes>());
    ASSERT_FALSE(engine.state->get_actions().items().empty());
    EXPECT_EQ(py_repr(host.state->get_actions()), py_repr(engine.state->get_actions()));
    EXPECT_EQ(py_repr(host.state->values()), py_repr(engine.state->values()));
    // The empty quoted name is refused through either strategy.
    for (bool forwarding : {false, true}) {
        try {
            Walk refused("SELECT \"\" AS E", listener_handlers(), false,
                         forwarding ? std::make_shared<ForwardingScopes>() : nullptr);
            ADD_FAILURE() << "the empty name was read";
        } catch (const UserException& e) {
            EXPECT_EQ(e.code(), "FEATURE-NAME-EMPTY");
        }
    }
}

// An engine walk lists a top-level statement's records themselves; a host's
// walk copies those its store still holds when the walk ends (the last
// statement's, or those of a statement walked alone): both give the same
// actions, the host's store keeps its records as they were registered, and
// no record is listed twice.
TEST(SelectActions, ListedRecordsAreTheSameWhetherHandedOverOrCopied) {
    const std::string query =
        "EXPLAIN SELECT C * 2 AS D; CREATE FEATURE N AS E - 3; CREATE FEATURES AS SELECT F := G / 4 -- note\n; "
        "FORMAT SELECT H; SELECT A + 1 AS B FROM T";
    Walk host(query);
    Walk engine(query, listener_handlers(), true);
    // A statement inside EXPLAIN or FORMAT gives its actions before theirs.
    ASSERT_EQ(kinds(host), (std::vector<std::string>{"CREATE_FEATURES", "SELECT_FEATURES", "EXPLAIN", "CREATE_FEATURE",
                                                     "CREATE_FEATURES", "CREATE_FEATURES", "SELECT_FEATURES", "FORMAT",
                                                     "CREATE_FEATURES", "SELECT_FEATURES"}));
    EXPECT_EQ(py_repr(host.state->get_actions()), py_repr(engine.state->get_actions()));
    // The store ends with the last statement's records.
    auto expect_registered = [](const GlobalListenerState& state) {
        for (AntlrSetValue context : {AntlrSetValue::REGISTER_TOKEN, AntlrSetValue::REGISTER_FEATURE}) {
            const Value records_by_hash = state.get_values(context);
            ASSERT_TRUE(records_by_hash.is_dict() && !records_by_hash.as_dict().empty());
            for (const auto& [hash, records] : records_by_hash.as_dict().items())
                for (const Value& r : records.items())
                    EXPECT_FALSE(FeatureRecord::held_by(r)->has(RecordKey::feature_name)) << py_repr(r);
        }
    };
    expect_registered(*host.state);
    // The same of a statement that the host walks alone, though another follows it in the text.
    GlobalListenerState alone(host.scopes);
    CustomOlvexListener listener(alone, host.sink, Value::list(), host.scopes);
    const ParseNode create = host.tree->root().child(2);
    ASSERT_EQ(create.text(), "CREATEFEATURENASE-3");
    walk_tree(listener, create);
    expect_registered(alone);
    std::set<const void*> listed;
    for (const Value& action : actions(engine)) {
        const Value features = field(action, "features");
        if (!features.is_list()) continue;
        for (const Value& e : features.items())
            if (FeatureRecord::held_by(e)) EXPECT_TRUE(listed.insert(e.identity()).second) << py_repr(e);
    }
    EXPECT_GT(listed.size(), 8u);
}

TEST(QueryProperties, OrderLimitAndOffsetOfTheQueryExpression) {
    Walk w("SELECT A FROM T ORDER BY A DESC NULLS LAST, B LIMIT 10 OFFSET 5");
    const Value qnw = field(field(actions(w)[1], "properties"), "query_properties_qnw");
    EXPECT_EQ(keys_of(qnw),
              (std::vector<std::string>{"limit", "offset", "order_by", "order_by_asc_desc", "order_by_nulls"}));
    EXPECT_EQ(field(qnw, "order_by"), strs({nth_key(w, "FeatureIdentifierDefault", "A", 1), w.key("FeatureIdentifierDefault", "B")}));
    EXPECT_EQ(field(only_token(w, field(qnw, "limit")), "value"), Value("10"));
    EXPECT_EQ(field(only_token(w, field(qnw, "offset")), "value"), Value("5"));
    EXPECT_EQ(py_repr(only_token(w, field(qnw, "order_by_asc_desc").items()[0])),
              "{'function': 'KEYWORD_LITERAL', 'value': 'DESC', 'type': 'KeywordLiteral'}");
    EXPECT_EQ(field(only_token(w, field(qnw, "order_by_nulls").items()[0]), "value"), Value("LAST"));
    // A sort item without direction or null ordering names an absent node.
    EXPECT_EQ(field(qnw, "order_by_asc_desc").items()[1], Walk::text_key("NONE"));
    EXPECT_EQ(field(qnw, "order_by_nulls").items()[1], Walk::text_key("NONE"));
}

TEST(QueryProperties, ClausesOfWithForAndConstAndWhatTheyDefine) {
    Walk w("CONST K := 1 WITH D := 2 SELECT 3 AS S FOR Q := 4 WHERE 5");
    auto literal = [&](const char* text) { return only_token(w, w.key("IntegerLiteral", text)); };
    EXPECT_EQ(field(literal("1"), "query_clause"), Value("CONST"));
    EXPECT_EQ(field(literal("2"), "query_clause"), Value("WITH"));
    EXPECT_EQ(field(literal("3"), "query_clause"), Value("SELECT"));
    EXPECT_EQ(field(literal("4"), "query_clause"), Value("FOR"));
    EXPECT_EQ(field(literal("5"), "query_clause"), Value("WHERE"));
    EXPECT_FALSE(w.listener->current_query_clause.has_value());
    EXPECT_TRUE(w.listener->query_clause_stack.empty());
    // Names defined by WITH and FOR belong to their namespace and are not selected.
    EXPECT_EQ(field(only_token(w, w.key("FeatureIdentifierDefault", "D")), "namespace"), Value("_"));
    EXPECT_EQ(field(only_token(w, w.key("FeatureIdentifierDefault", "Q")), "namespace"), Value("__FOR__"));
    EXPECT_EQ(field(actions(w)[1], "features"), strs({Value("S")}));
    EXPECT_EQ(params_of(w.feature("CONST_DEFINITION")), strs({Walk::text_key("K"), w.key("IntegerLiteral", "1")}));
    EXPECT_EQ(field(w.feature("CONST_DEFINITION"), "stylistic_form"), Value("SPECIAL"));
}

TEST(QueryProperties, ANamedQueryGivesItsNameAndColumnsToWhatItDefinesAndBinds) {
    Walk w("WITH T(A, B) AS (BIND_VALUES(ARR)), _U(C) AS (@BIND_KEYSET(KS, E, 1)) SELECT T.A");
    const Value values = w.feature("BIND_VALUES");
    EXPECT_EQ(params_of(values).items()[1], strs({Walk::text_key("T.A"), Walk::text_key("T.B")}));
    EXPECT_EQ(field(only_token(w, Walk::text_key("T.A")), "feature_used"), Value("T.A"));
    EXPECT_EQ(field(only_token(w, w.key("FeatureIdentifierDefault", "A")), "namespace"), Value("T"));
    const Value keyset = w.feature("BIND_KEYSET");
    EXPECT_EQ(params_of(keyset), strs({Walk::text_key("KS"), w.key("FeatureIdentifierDefault", "E"),
                                       strs({w.key("IntegerLiteral", "1")}), strs({Walk::text_key("C")})}));
    EXPECT_EQ(py_repr(only_token(w, w.key("BindKeysetMetaprog", "@BIND_KEYSET(KS,E,1)"))),
              "{'function': 'FEATURE_IDENTIFIER', 'as_name': True, 'feature_used': '_U', 'context': 'TABLE', "
              "'expression': " + py_repr(w.key("BindKeysetMetaprog", "@BIND_KEYSET(KS,E,1)")) + "}");
    EXPECT_EQ(field(actions(w)[1], "features"), strs({w.key("FeatureIdentifierDefault", "T.A")}));
}

TEST(SelectItems, StarsNameTheirTablesOrNamespaceAndCommentsFollowTheirExpression) {
    Walk w("SELECT *, NS.*, A COMMENT 'Total' FROM T1, T2");
    EXPECT_EQ(field(actions(w)[1], "features"),
              strs({Value("*(IN T1, T2)"), Value("*(IN NS)"), w.key("FeatureIdentifierDefault", "A")}));
    EXPECT_EQ(py_repr(only_token(w, Walk::text_key("*(IN T1, T2)"))),
              "{'function': 'OTHER_LITERAL', 'value': '*(IN T1, T2)', 'type': 'QueryLiteral'}");
    std::vector<Value> commented = entries_named(actions(w)[0], w.key("FeatureIdentifierDefault", "A"));
    ASSERT_EQ(commented.size(), 1u);
    EXPECT_EQ(field(commented[0], "feature_comments"), Value("Total"));
    EXPECT_EQ(field(actions(Walk("SELECT *, *"))[1], "features"), strs({Value("*")}));
}

TEST(SelectItems, ASelectSomeItemIsItsTextAndItsFiltersLeaveNothing) {
    Walk w("SELECT *(FEATURES LIKE 'a%' WHERE CAST(X AS ROW<Y INT>) > 1), B");
    EXPECT_EQ(field(actions(w)[1], "features"),
              strs({Value("*(FEATURES LIKE 'a%' WHERE CAST(X AS ROW<Y INT>) > 1)"), w.key("FeatureIdentifierDefault", "B")}));
    std::vector<Value> used;
    for (const Value& e : field(actions(w)[0], "features").items()) used.push_back(field(e, "function"));
    EXPECT_EQ(used, (std::vector<Value>{Value("OTHER_LITERAL"), Value("FEATURE_IDENTIFIER")}));
    EXPECT_EQ(w.listener->unkept_depth, 0);
}

TEST(TransformQueries, NothingInsideATransformQueryIsKeptHoweverDeepAndTypesStillBuild) {
    Walk w("SELECT TRANSFORM(ARR USING (SELECT CAST(X AS BIGINT) AS Y, TRANSFORM(Z USING (SELECT 1 AS W)) AS V, "
           "Q AS R, (P, O) := BIND_VALUES(P2))) AS T, LATER");
    std::vector<Value> used;
    for (const Value& e : field(actions(w)[0], "features").items())
        if (field(e, "function") == Value("FEATURE_IDENTIFIER")) used.push_back(field(e, "feature_used"));
    EXPECT_EQ(used, (std::vector<Value>{Value("ARR"), Value("T"), Value("LATER")}));
    EXPECT_EQ(field(actions(w)[1], "features"), strs({Value("T"), w.key("FeatureIdentifierDefault", "LATER")}));
    EXPECT_EQ(w.listener->unkept_depth, 0);
    EXPECT_TRUE(w.state->get_value(AntlrSetValue::INSIDE_SQL_QUERY).is_none());
}

TEST(Identifiers, KindsConstantsQuotesAndStillAnId) {
    Walk w("SELECT PI AS P, \"PI\" AS Q, \"A'B\" AS R, F(X) AS S FROM NS.T AS _T");
    EXPECT_EQ(w.features("PI").size(), 2u);
    EXPECT_EQ(py_repr(w.features("PI")[0]), "{'function': 'PI', 'params': [], 'from': {'NS.T': '_T'}, 'start_line': 1, "
                                            "'start_column': 7, 'stop_line': 1, 'stop_column': 7, "
                                            "'declaration_order': 0, 'query_clause': 'SELECT'}");
    const Value quoted = only_token(w, w.key("FeatureIdentifierDefault", "\"A'B\""));
    EXPECT_EQ(field(quoted, "feature_used"), Value("A''B"));
    EXPECT_EQ(py_repr(field(quoted, "stylistic_details")), "{'quoted': True}");
    EXPECT_EQ(field(only_token(w, w.key("NamespaceIdentifierDefault", "NS.T")), "function"), Value("NAMESPACE_IDENTIFIER"));
    EXPECT_EQ(field(only_token(w, w.key("IdentifierDefault", "_T")), "function"), Value("OTHER_IDENTIFIER"));
    EXPECT_FALSE(only_token(w, w.key("FeatureIdentifierDefault", "X")).as_dict().contains(Value("declaration_order")));
    Walk parameter("SELECT $2 AS P");
    const Value position = params_of(parameter.feature("INPUT_PARAMETER"));
    ASSERT_EQ(position.items().size(), 1u);
    EXPECT_EQ(py_repr(only_token(parameter, position.items()[0])),
              "{'function': 'FEATURE_LITERAL', 'value': '2', 'type': 'IntegerLiteral'}");
    try {
        Walk refused("SELECT ID_X");
        ADD_FAILURE() << "an identifier spelled like a key must be refused";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "FEATURE-USED-STILL-AS-ID");
    }
}

TEST(Constructors, TypedLiteralsArraysAndRowsKeepHowTheyWereWritten) {
    reset_context_state();
    std::shared_ptr<SyntaxPolicyCollector> collector = init_syntax_policy_collector();
    Walk w("SELECT INT64 '5' AS A, INTERVAL - '1 DAY' AS B, LIST[1, 2] AS C, ARRAY() AS D, STRUCT(1 AS F, 2) AS E");
    EXPECT_EQ(py_repr(only_token(w, w.key("TypeConstructor", "INT64'5'"))),
              "{'function': 'FEATURE_LITERAL', 'value': '5', 'type': 'BIGINT', 'start_line': 1, 'start_column': 7, "
              "'stop_line': 1, 'stop_column': 13, 'declaration_order': 0, 'stylistic_form': 'LITERAL', "
              "'query_clause': 'SELECT'}");
    EXPECT_EQ(field(only_token(w, w.key("TypeConstructor", "INTERVAL-'1 DAY'")), "value"), Value("- 1 DAY"));
    const Value list = w.features("ARRAY_CONSTRUCTOR")[0];
    EXPECT_EQ(params_of(list), strs({strs({w.key("IntegerLiteral", "1"), w.key("IntegerLiteral", "2")})}));
    EXPECT_EQ(py_repr(field(list, "stylistic_details")), "{'constructor_keyword': 'LIST', 'constructor_brackets': 'BRACKETS'}");
    EXPECT_EQ(params_of(w.features("ARRAY_CONSTRUCTOR")[1]), strs({Value::list()}));
    const Value row = w.feature("ROW_CONSTRUCTOR");
    EXPECT_EQ(params_of(row).items()[1], strs({w.key("FieldIdentifierDefault", "F"), Walk::text_key("NONE")}));
    EXPECT_EQ(field(row, "stylistic_form"), Value("OPERATOR"));
    std::vector<std::string> codes;
    for (const Value& f : collector->infringements.items())
        codes.push_back(std::dynamic_pointer_cast<SyntaxPolicyInfringement>(f.as_object())->code);
    EXPECT_EQ(codes, (std::vector<std::string>{"USE-ARRAY", "USE-PARENS-ARRAY", "USE-ROW"}));
    reset_context_state();
}

TEST(WrittenTypes, NestedTypesComeOutWhole) {
    Walk w("SELECT CAST(A AS ROW<X BIGINT, Y ARRAY<VARCHAR>>) AS P, CAST(B AS INT[][]) AS Q");
    const TypePtr row = written_type(w, 0);
    ASSERT_TRUE(row && row->is_row());
    EXPECT_EQ(row->repr(), "RowType(fields=[RowField(name='X', field_type=ScalarType(name='BIGINT')), RowField(name='Y', "
                           "field_type=ArrayType(element_type=ScalarType(name='VARCHAR')))])");
    EXPECT_EQ(py_repr(row->stylistic_details()), "{'type_keyword': 'ROW', 'type_brackets': 'ANGLE'}");
    const TypePtr suffix = written_type(w, 1);
    ASSERT_TRUE(suffix);
    EXPECT_EQ(suffix->repr(), "ArrayType(element_type=ArrayType(element_type=ScalarType(name='INT')))");
    EXPECT_EQ(py_repr(suffix->stylistic_details()), "{'type_keyword': 'ARRAY', 'type_brackets': 'SUFFIX'}");
    EXPECT_FALSE(w.listener->type_stack.has_value());
}

TEST(WrittenTypes, ScalarTypesTheirParametersEntitiesAndFindings) {
    reset_context_state();
    std::shared_ptr<SyntaxPolicyCollector> collector = init_syntax_policy_collector();
    Walk w("SELECT CAST(A AS DECIMAL) AS P, CAST(B AS DECIMAL(10, 2)#ENT) AS Q, CAST(C AS TIMESTAMP WITH TIME ZONE) AS R, "
           "CAST(D AS INT64) AS S, CAST(E AS STRUCT(F LIST(INT))) AS T");
    auto [width, scale] = get_decimal_default_width_and_scale();
    const auto decimal = std::dynamic_pointer_cast<const ScalarType>(written_type(w, 0));
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->width(), width);
    EXPECT_EQ(decimal->scale(), scale);
    EXPECT_EQ(py_repr(decimal->stylistic_details()), "{'has_explicit_params': False}");
    const auto annotated = std::dynamic_pointer_cast<const ScalarType>(written_type(w, 1));
    ASSERT_TRUE(annotated);
    EXPECT_EQ(annotated->entity(), "ENT");
    EXPECT_EQ(py_repr(only_token(w, Walk::text_key("ENT"))), "{'function': 'FEATURE_IDENTIFIER', 'feature_used': 'ENT'}");
    const auto timestamp = std::dynamic_pointer_cast<const ScalarType>(written_type(w, 2));
    ASSERT_TRUE(timestamp);
    EXPECT_FALSE(timestamp->precision().has_value());
    EXPECT_TRUE(timestamp->with_time_zone());
    EXPECT_EQ(py_repr(timestamp->stylistic_details()), "{'has_explicit_params': True}");
    EXPECT_EQ(written_type(w, 3)->repr(), "ScalarType(name='BIGINT')");
    EXPECT_EQ(py_repr(written_type(w, 4)->stylistic_details()), "{'type_keyword': 'STRUCT', 'type_brackets': 'PARENS'}");
    std::vector<std::string> findings;
    for (const Value& f : collector->infringements.items()) {
        auto finding = std::dynamic_pointer_cast<SyntaxPolicyInfringement>(f.as_object());
        findings.push_back(finding->code + ": " + finding->message);
    }
    EXPECT_EQ(findings, (std::vector<std::string>{
                            "USE-CANONICAL-TYPE: Use canonical type BIGINT instead of alias INT64 (defining feature S)",
                            "USE-ARRAY: Use type ARRAY instead of type LIST (defining feature T)",
                            "USE-ANGLE-BRACKETS-ARRAY: Use ARRAY<...> instead of ARRAY(...) for type syntax (defining feature T)",
                            "USE-ROW: Use type ROW instead of type STRUCT (defining feature T)",
                            "USE-ANGLE-BRACKETS-ROW: Use ROW<...> instead of ROW(...) for type syntax (defining feature T)"}));
    reset_context_state();
}

TEST(BoundTables, EachKindTakesItsParametersAndItsItemsNames) {
    Walk w("SELECT (A, B) := BIND_VALUES(ARR) WITH ORDINALITY, C IS BIND_SQL(SELECT (1)\n FROM X), "
           "D := BIND_SQL_OR(QUERY (Q1), QUERY (Q2) FOR TABLES (T1, T2)), G := BIND_COLUMNS(K, L FROM TABLE(NS.TBL))");
    EXPECT_EQ(field(actions(w)[1], "features"), strs({Value("A"), Value("B"), Value("C"), Value("D"), Value("G")}));
    const Value values = w.feature("BIND_VALUES");
    EXPECT_EQ(params_of(values), strs({w.key("FeatureIdentifierDefault", "ARR"),
                                       strs({Walk::text_key("A"), Walk::text_key("B")}), Walk::text_key("True")}));
    const Value table_name = field(only_token(w, w.key("UnnestTable", "BIND_VALUES(ARR)WITH ORDINALITY")), "feature_used");
    EXPECT_TRUE(table_name.as_str().starts_with("UNNAMED_"));
    EXPECT_EQ(table_name.as_str().size(), 16u);
    EXPECT_EQ(field(only_token(w, params_of(w.feature("BIND_SQL")).items()[0]), "value"), Value("SELECT (1)\n FROM X"));
    const Value sql_or = params_of(w.feature("BIND_SQL_OR"));
    EXPECT_EQ(sql_or.items()[1], strs({Walk::text_key(""), Walk::text_key("T1,T2")}));
    const Value columns = params_of(w.feature("BIND_COLUMNS"));
    EXPECT_EQ(columns.items()[1], Walk::text_key("TABLE"));
    EXPECT_EQ(py_repr(w.tokens(columns.items()[2].as_str()).items().back()),
              "{'function': 'BATCH_TABLE_LITERAL', 'value': 'NS.TBL', 'type': 'BatchTableLiteral'}");
    EXPECT_EQ(columns.items()[3], strs({Walk::text_key("G")}));
}

TEST(FeatureStatements, CreateModesNamespacesAndTheDefinedName) {
    Walk w("USE U; CREATE OR REPLACE TEMPORARY FEATURE F IN NS AS A + 1 FROM T1 AS _X, T2; CREATE FEATURES AS SELECT 1 AS G");
    ASSERT_EQ(kinds(w), (std::vector<std::string>{"USE_GLOBAL_PROPERTIES", "CREATE_FEATURE", "CREATE_FEATURES"}));
    const Value single = actions(w)[1];
    EXPECT_EQ(py_repr(field(single, "properties")),
              "{'from': [" + py_repr(w.key("NamespaceIdentifierDefault", "T1")) + ", " +
                  py_repr(w.key("NamespaceIdentifierDefault", "T2")) +
                  "], 'mode_overwrite': 'OR_REPLACE', 'mode_temporary': 'TEMPORARY', 'namespace_in': 'NS', "
                  "'namespace_used': 'U'}");
    std::vector<Value> name = entries_named(single, w.key("FeatureIdentifierDefault", "F"));
    ASSERT_EQ(name.size(), 2u);
    EXPECT_EQ(field(name[1], "context"), Value("CREATE_SINGLE_FEATURE"));
    EXPECT_EQ(field(name[1], "expression"), w.key("ArithmeticBinary", "A+1"));
    const Value multi = actions(w)[2];
    EXPECT_EQ(keys_of(field(multi, "properties")),
              (std::vector<std::string>{"query_properties_qs", "query_properties_qnw", "mode_overwrite", "mode_temporary",
                                        "namespace_used"}));
    EXPECT_EQ(field(field(multi, "properties"), "mode_overwrite"), Value("NORMAL"));
    EXPECT_EQ(field(field(multi, "properties"), "mode_temporary"), Value("PERSISTENT"));
    EXPECT_TRUE(w.state->get_value(AntlrSetValue::NAMESPACE_IN).is_none());
}

struct Refused {
    std::string query;
    std::string code;
    std::string message;
    std::string feature_name;  // "" when the error names none
};

TEST(StatementErrors, ConstructsTheGrammarAcceptsButTheLanguageRefuses) {
    const std::vector<Refused> cases = {
        {"SELECT HUGEINT '1' AS H", "LITERAL-TYPE-NON-SUPPORTED", "Literal type constructor HUGEINT is not supported.", "H"},
        {"SELECT A FROM T AS B", "INVALID-ALIAS-NAME", "Alias name 'B' is not valid: it must start with underscore.", ""},
        {"CREATE OR REPLACE FEATURE IF NOT EXISTS F AS 1", "CREATE-FEATURES-MUST-BE-OR-REPLACE-OR-IF-NOT-EXISTS",
         "Create features must be either OR_REPLACE or IF_NOT_EXISTS, not both!", ""},
        {"SELECT CAST(A AS ROW<INT>) AS R", "ROW-FIELD-ERROR",
         "ROW fields must be named: ROW(field1 type1, field2 type2, ...)", "R"},
        {"SELECT X FROM BIND_VALUE(1) AS _B", "INVALID-FUNCTION", "Function function is invalid", ""},
        {"SELECT A := BIND_COLUMNS(K FROM VIEW(V))", "BIND-COLUMNS-UNKNOWN-SOURCE", "Unknown source type for BIND_COLUMNS", ""},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.query);
        UserException e = refusal(c.query);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.extensions().is_dict() ? field(e.extensions(), "feature_name") : Value(),
                  c.feature_name.empty() ? Value() : Value(c.feature_name));
    }
    EXPECT_EQ(py_repr(refusal("SELECT A FROM T AS B").location()), "[Location(line=1, column=19)]");
}

// A tree of one chain of rule nodes, the last spanning `text` at line 1.
std::shared_ptr<ParseTree> chain(const std::vector<std::string>& classes, const std::string& text) {
    ParseTreeBuilder b;
    auto texts = std::make_unique<StoredTexts>();
    for (size_t i = 0; i < classes.size(); ++i) {
        uint32_t node = b.add(NodeKind::Rule, "n" + std::to_string(i), classes[i]);
        b.set_positions(node, TokenPosition{1, 0}, TokenPosition{1, static_cast<int32_t>(text.size()) - 1});
        texts->texts.push_back(text);
        texts->input_streams.push_back(text);
        if (i > 0) {
            b.add_child(node - 1, node);
            b.set_parent(node, node - 1);
        }
    }
    return b.build(std::move(texts), 0);
}

UserException refusal_of_tree(const std::shared_ptr<ParseTree>& tree) {
    auto scopes = std::make_shared<CppContexts>();
    GlobalListenerState state(scopes);
    NoOpDebuggerSink sink;
    CustomOlvexListener listener(state, sink, Value::list(), scopes);
    try {
        walk_tree(listener, tree->root());
    } catch (const UserException& e) {
        EXPECT_TRUE(state.get_actions().items().empty());
        return e;
    }
    ADD_FAILURE() << "the walk must stop with a user error";
    return UserException("", "");
}

// Forms a cleaned text never reaches the listener with (the cleaning makes
// "*()" a plain star; the plural statements win over the single ones), yet
// the listener refuses them when a tree holds them.
TEST(StatementErrors, FormsOnlyATreeCanHold) {
    UserException some = refusal_of_tree(chain({"MultiStatement", "Select", "SelectSome"}, "*( )"));
    EXPECT_EQ(some.code(), "SELECT-SOME-ERROR");
    EXPECT_EQ(some.message(), "SELECT *() is allowed only if you mention feature filters between the parentheses");
    EXPECT_EQ(py_repr(some.location()), "[Location(line=1, column=0), Location(line=1, column=3)]");
    UserException alter = refusal_of_tree(chain({"MultiStatement", "AlterFeature", "AlterFeatureStatement"}, "ALTER FEATURE F SET A = 1"));
    EXPECT_EQ(alter.code(), "ALTER-FEATURE-SINGLE-NOT-ACTIVE");
    EXPECT_EQ(alter.message(), "It has been overwritten by ALTER FEATURES.");
    UserException drop = refusal_of_tree(chain({"MultiStatement", "DropFeature", "DropFeatureStatement"}, "DROP FEATURE F"));
    EXPECT_EQ(drop.code(), "DROP-FEATURE-SINGLE-NOT-ACTIVE");
    EXPECT_EQ(drop.message(), "It has been overwritten by DROP FEATURES.");
}

}  // namespace
}  // namespace velmora
