// The feature builder over parsed records written by hand, for the steps no
// parse reaches yet (nested queries, EXTEND without field names, UDF
// definitions) and for its refusals; and over the native parse for deep
// queries.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "datamodel/misc/location.hpp"
#include "parser/bridge/native_parse.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/nesting.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "translator/call_extraction.hpp"
#include "translator/feature_builder/absolute_names.hpp"
#include "translator/feature_builder/feature_construction.hpp"
#include "translator/feature_builder/feature_details.hpp"
#include "translator/feature_builder/local_registration.hpp"
#include "translator/feature_builder/unnamed_names.hpp"

namespace velmora {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Value, outside the unnamed one below. Failed comparisons then show values in their Python form.
inline void PrintTo(const Value& v, std::ostream* os) { *os << py_repr(v); }

namespace {

// The global registry lives as long as the process: entries get names of their own.
std::string unique(const std::string& stem) {
    // The counter is shared by all stems: two calls with "F" give F_FB0 and F_FB1 if nothing else
    // asks in between.
    static std::atomic<int> counter{0};
    return stem + "_FB" + std::to_string(counter++);
}

// positions names the parameters in call order; the builder matches a record's params to them by
// index. The name is returned so that a test can register and keep it in one statement.
std::string registered(const std::string& name, std::vector<std::string> positions,
                       std::vector<std::string> aliases = {}) {
    FunctionConfig c;
    c.name = name;
    c.positions = std::move(positions);
    c.aliases = std::move(aliases);
    global_function_registry()->register_function(c);
    return name;
}

Value record(std::initializer_list<std::pair<std::string_view, Value>> items) { return make_dict(items); }
Value ids(std::initializer_list<Value> items) { return Value::list(items); }

// The value is text even for numbers; type tells how it is read, so "5" with IntegerLiteral is a
// number. Passing FIELD_LITERAL as the function makes a field's name out of it.
Value literal(const std::string& id, const std::string& value, const std::string& type = "StringLiteral",
              const char* function = "FEATURE_LITERAL") {
    return record({{"feature_name", Value(id)}, {"function", Value(function)}, {"value", Value(value)},
                   {"type", Value(type)}});
}

Value identifier(const std::string& id, const std::string& name) {
    return record({{"feature_name", Value(id)}, {"function", Value("FEATURE_IDENTIFIER")}, {"feature_used", Value(name)}});
}

// params may hold ids of other records, plain text, None or nested lists, in the order of the
// function's positions.
Value call(const std::string& id, const std::string& function, Value params) {
    return record({{"feature_name", Value(id)}, {"function", Value(function)}, {"params", std::move(params)}});
}

// Sets the key in the record's dict, replacing an entry that is already there, and hands the
// record on so that calls can be nested. The callers pass freshly built records.
Value with(Value r, const std::string& key, Value v) {
    r.as_dict().set(Value(key), std::move(v));
    return r;
}

// An empty pair means that nothing was thrown. Only EngineException is turned into a pair; another
// kind of exception leaves the helper and fails the test.
std::pair<std::string, std::string> error_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EngineException& e) {
        return {e.code(), e.message()};
    }
    return {"", ""};
}

class FeatureBuilderTest : public ::testing::Test {
protected:
    // A build writes to state beyond its result, such as the local function registry and the
    // output data, so it is reset on both sides of each test.
    void SetUp() override { reset_context_state(); }
    void TearDown() override { reset_context_state(); }

    FeaturesFromRecords build(const ValueList& records) { return get_features_from_antlr_features(records, {}); }
};

// ------------------------------------------------------------ local registration

FeaturePtr defined(const std::string& name, const std::string& function, std::vector<std::string> binds = {}) {
    auto f = std::make_shared<Feature>(name, function);
    // Only the BIND_ functions carry a features parameter, the list of names they bind; with no
    // names given it is an empty list.
    if (function.starts_with("BIND_")) f->params->set(Value("features"), Value(Expression::IdentifierList(binds)));
    return f;
}

TEST_F(FeatureBuilderTest, AnInputFeatureBoundTwiceByOneFunctionIsRefused) {
    struct Step {
        std::string name, function;
        std::vector<std::string> binds;
    };
    struct Case {
        std::vector<Step> steps;  // every step but the last must be stored
        bool refused;
    };
    // Function and input name together decide. BIND_VALUES twice on X clashes, BIND_VALUES and
    // then BIND_SQL does not, and neither does X defined as INPUT and then as ADD. C is made by
    // ADD and is no input, so binding it twice is accepted.
    const std::vector<Case> cases = {
        {{{"X", "INPUT", {}}, {"B1", "BIND_VALUES", {"X"}}}, false},
        {{{"X", "INPUT", {}}, {"B1", "BIND_VALUES", {"X"}}, {"B2", "BIND_VALUES", {"X"}}}, true},
        {{{"X", "INPUT", {}}, {"B1", "BIND_VALUES", {"X"}}, {"B2", "BIND_SQL", {"X"}}}, false},
        {{{"X", "INPUT", {}}, {"X", "INPUT", {}}}, true},
        {{{"X", "INPUT", {}}, {"X", "ADD", {}}}, false},
        // X lives in the registry only.
        {{{"B1", "BIND_VALUES", {"X"}}}, false},
        {{{"B1", "BIND_VALUES", {"X"}}, {"B2", "BIND_VALUES", {"X"}}}, true},
        {{{"C", "ADD", {}}, {"C", "ADD", {}}}, false},
        {{{"C", "ADD", {}}, {"B1", "BIND_VALUE", {"C"}}, {"B2", "BIND_VALUE", {"C"}}}, false},
        // A binding of nothing touches no name.
        {{{"B1", "BIND_VALUES", {}}, {"B1", "BIND_VALUES", {}}}, false},
    };
    for (const auto& c : cases) {
        // A new container for each case: bindings of X made in earlier cases must not count in
        // later ones.
        LocalFeatures lf;
        for (size_t i = 0; i + 1 < c.steps.size(); ++i)
            set_local_feature_or_raise_if_exists(lf, c.steps[i].name, defined(c.steps[i].name, c.steps[i].function, c.steps[i].binds));
        const Step& last = c.steps.back();
        FeaturePtr f = defined(last.name, last.function, last.binds);
        // Only the last step is expected to fail. An error in an earlier step is not caught and
        // ends the test.
        const auto [code, message] = error_of([&] { set_local_feature_or_raise_if_exists(lf, last.name, f); });
        if (c.refused) {
            EXPECT_EQ(code, "DUPLICATE_BINDING_DEFINITION") << last.name << " " << last.function;
            EXPECT_EQ(message, "Feature binding \"X\" is defined multiple times in the statement.");
            // A refused call must leave the container as it was, so the name may hold an earlier
            // feature or nothing, but not the new one.
            EXPECT_NE(lf.get(last.name), f);
            // With the test off the same call stores.
            set_local_feature_or_raise_if_exists(lf, last.name, f, false);
        } else {
            EXPECT_EQ(code, "") << last.name << " " << message;
        }
        EXPECT_EQ(lf.get(last.name), f);
    }
}

// ------------------------------------------------------------ unnamed names

TEST_F(FeatureBuilderTest, UnnamedNamesComeFromContentNotPlace) {
    // Two sets of records say the same thing under different ids: ARR and position 2, once through
    // the literal ID_P1111111 and once as the plain text 2. Trailing None and empty list
    // parameters are there to add nothing to the name.
    const ValueList records = {
        literal("ID_L1111111", "5", "IntegerLiteral"),
        literal("ID_L2222222", "5", "IntegerLiteral"),
        literal("ID_P1111111", "2", "IntegerLiteral"),
        identifier("ID_I1111111", "ARR"),
        identifier("ID_I2222222", "ARR"),
        call("ID_E1111111", "EXTRACT", ids({Value("ID_I1111111"), Value("ID_P1111111"), Value()})),
        call("ID_E2222222", "EXTRACT", ids({Value("ID_I2222222"), Value("2"), Value::list()})),
        call("ID_E3333333", "EXTRACT", ids({Value("ID_I2222222"), Value("2"), Value("ID_L2222222")})),
        call("ID_E4444444", "EXTRACT", ids({})),
        record({{"feature_name", Value("ID_E5555555")}, {"function", Value("EXTRACT")}}),
        call("ID_ABCDEFGH", "ADD", ids({Value("ID_L1111111")})),
        with(call("ID_NESTED12", "ADD", ids({})), "nested_query_name", Value()),
    };
    // The index resolves ids to records and is built over the whole list, since a name depends on
    // the records its parameters point to.
    const ParsedRecordIndex index(records);
    auto name = [&](size_t i, const ValueList& selected = {}) { return create_unnamed_name(records[i], selected, index); };
    // The same inputs (a literal, the same written name) give the same name wherever they stand.
    EXPECT_EQ(name(5), name(6));
    EXPECT_EQ(name(5).substr(0, 16), "UNNAMED_FEATURE_");
    // The prefix has 16 characters and six symbols of the hash follow, 22 in all.
    EXPECT_EQ(name(5).size(), 22u);
    // Record 7 has a third argument that counts, the literal 5, so its name must differ from that
    // of record 6.
    EXPECT_NE(name(7), name(6));
    // An empty params list and no params entry at all are the same content.
    EXPECT_EQ(name(8), name(9));
    EXPECT_NE(name(8), name(5));
    // The ADD record takes the six symbols from its own id, after the part that ends with the
    // underscore: ID_ABCDEFGH gives ABCDEF.
    EXPECT_EQ(name(10), "UNNAMED_FEATURE_ABCDEF");
    // Having the nested_query_name key is enough to be named as a field, even though its value is
    // None here. If the id is also among the selected ones, the prefix becomes ANONYMOUS_, as the
    // next check shows.
    EXPECT_EQ(name(11), "UNNAMED_FIELD_NESTED");
    EXPECT_EQ(name(11, {Value("ID_NESTED12")}), "ANONYMOUS_NESTED");
    // The hash is that of the inputs' identities, so it never depends on the run.
    EXPECT_EQ(name(6).substr(16), alphanum_hash(Value("EXTRACT|ARR|POS:2")).substr(0, 6));
}

// Generated names that meet on six symbols of a hash: the first node keeps
// the name, a later one takes its whole hash, then a counter; a node met
// again keeps its own name, and a record named as written claims the name
// it would have had. Names of both lengths are claimed, short and long.
TEST_F(FeatureBuilderTest, GeneratedNamesThatMeetAreMadeDistinct) {
    // The order of the rows matters. ABCDEF11 takes the six symbols, ABCDEF22 finds them taken and
    // uses its whole hash, and XX_ABCDEF22 finds both taken and gets _2. For ID_A the short and
    // the whole form are the same, so XX_A goes straight to the counter. That name, ending in A_2,
    // is then in the way of ZZ_A_2, which has to get another one.
    const std::vector<std::pair<Value, std::string>> cases = {
        {call("ID_ABCDEF11", "FB_NAMES", ids({})), "UNNAMED_FEATURE_ABCDEF"},
        {call("ID_ABCDEF22", "FB_NAMES", ids({})), "UNNAMED_FEATURE_ABCDEF22"},
        {call("XX_ABCDEF22", "FB_NAMES", ids({})), "UNNAMED_FEATURE_ABCDEF22_2"},
        {literal("ID_ABCDEF33", "5", "IntegerLiteral"), "UNNAMED_FEATURE_ABCDEF33"},
        {identifier("ID_ABCDEF44", "W"), "W"},
        {call("ID_ABCDEF11", "FB_NAMES", ids({})), "UNNAMED_FEATURE_ABCDEF"},
        {call("ID_A", "FB_NAMES", ids({})), "UNNAMED_FEATURE_A"},
        {call("XX_A", "FB_NAMES", ids({})), "UNNAMED_FEATURE_A_2"},
        {call("YY_A", "FB_NAMES", ids({})), "UNNAMED_FEATURE_A_3"},
        {literal("ZZ_A_2", "6", "IntegerLiteral"), "UNNAMED_FEATURE_A_A_2"},
    };
    ValueList records;
    for (const auto& [r, name] : cases) records.push_back(r);
    const FeaturesFromRecords built = build(records);
    const Dict& names = built.ids_to_feature_names.as_dict();
    // One less than the rows, because ID_ABCDEF11 is listed twice and both rows must lead to the
    // same entry.
    EXPECT_EQ(names.size(), cases.size() - 1);
    for (const auto& [r, name] : cases) {
        const Value& id = *r.as_dict().get_text("feature_name");
        EXPECT_EQ(py_str(*names.get(id)), name) << py_str(id);
    }
}

TEST_F(FeatureBuilderTest, ParameterIdentitiesFollowSingleParametersAndEndCycles) {
    // ID_V has all three sources filled, so its result shows that value goes before expression and
    // feature_used. ID_W has None as its value and falls back to its expression. ID_A and ID_B
    // point at each other, and ID_T has two parameters, so there is no single one to follow.
    const ValueList records = {
        with(with(literal("ID_V", "v"), "expression", Value("e")), "feature_used", Value("u")),
        with(with(literal("ID_W", "w"), "value", Value()), "expression", Value("e")),
        call("ID_A", "F", ids({Value("ID_B")})),
        call("ID_B", "F", ids({Value("ID_A")})),
        call("ID_T", "F", ids({Value("ID_V"), Value("ID_W")})),
        call("ID_S", "F", ids({ids({Value("ID_V"), Value("x")})})),
    };
    const ParsedRecordIndex index(records);
    auto identity = [&](const Value& p) {
        // Each call starts with an empty set of visited ids; a set kept between calls would make a
        // later lookup of the same id look like a cycle.
        std::set<std::string> visited;
        return resolve_param_identity(p, index, visited);
    };
    EXPECT_EQ(identity(Value()), "");
    EXPECT_EQ(identity(Value::list()), "[]");
    EXPECT_EQ(identity(ids({Value("p"), Value("q")})), "[p,q]");
    EXPECT_EQ(identity(Value("ID_V")), "v");
    EXPECT_EQ(identity(Value("ID_W")), "e");
    // The path goes from ID_A to ID_B and back, and ends with the id it started from.
    EXPECT_EQ(identity(Value("ID_A")), "ID_A");
    // With more than one parameter the record stands for itself, so its own id is the identity.
    EXPECT_EQ(identity(Value("ID_T")), "ID_T");
    // The single parameter is a list, so its elements are resolved one by one: ID_V becomes v, and
    // x, which names no record, stays as written.
    EXPECT_EQ(identity(Value("ID_S")), "[v,x]");
    // Siblings do not see each other's visits.
    EXPECT_EQ(identity(ids({Value("ID_A"), Value("ID_A")})), "[ID_A,ID_A]");

    // A chain of calls with one argument each is followed without recursion.
    ValueList chain = {literal("ID_C0", "end")};
    // Each record points to the one before it, down to the literal whose value is the expected
    // result. One stack frame for each of the 100000 links could exhaust the stack.
    for (int i = 1; i <= 100000; ++i)
        chain.push_back(call("ID_C" + std::to_string(i), "F", ids({Value("ID_C" + std::to_string(i - 1))})));
    std::set<std::string> visited;
    EXPECT_EQ(resolve_param_identity(Value("ID_C100000"), ParsedRecordIndex(chain), visited), "end");

    Value deep = Value("ID_V");
    // Lists nested in lists are bounded, unlike the chain above: one level more than
    // kMaxNestingDepth is refused with the same code by both functions that walk parameters.
    for (int i = 0; i < kMaxNestingDepth + 1; ++i) deep = Value::list({deep});
    EXPECT_EQ(error_of([&] { identity(deep); }).first, "PARAMS-NESTED-TOO-DEEPLY");
    EXPECT_EQ(error_of([&] { param_to_expr(deep, Dict()); }).first, "PARAMS-NESTED-TOO-DEEPLY");
}

// ------------------------------------------------------------ construction

TEST_F(FeatureBuilderTest, AggregatesOfANestedQueryGroupByItsKeysOrByAConstantKey) {
    const std::string query = registered(unique("NESTED_QUERY"), {"query", "group_by", "fields"});
    // Having a group_by position is what marks the aggregate in this test; the PLAIN function
    // lacks it and must be left without a grouping.
    const std::string agg = registered(unique("AGG_SUM"), {"expr", "group_by"});
    const std::string other = registered(unique("PLAIN"), {"expr"});
    // Without grouping the query's second argument is None, and the builder has to supply a
    // constant key for the aggregates.
    for (bool grouped : {false, true}) {
        // The fields argument of the query is None in both rounds. The builder fills it from the
        // records whose nested_query_name is the query's id. The literal ID_LLLLLLLL carries that
        // key too, but is only an argument of the calls and is not expected as a field.
        const ValueList records = {
            call("ID_QQQQQQQQ", query, ids({Value("ID_TTTTTTTT"), grouped ? Value("ID_GGGGGGGG") : Value(), Value()})),
            identifier("ID_TTTTTTTT", "T"),
            identifier("ID_GGGGGGGG", "K"),
            with(literal("ID_LLLLLLLL", "v", "StringLiteral", "FIELD_LITERAL"), "nested_query_name", Value("ID_QQQQQQQQ")),
            with(call("ID_A1111111", agg, ids({Value("ID_LLLLLLLL")})), "nested_query_name", Value("ID_QQQQQQQQ")),
            with(call("ID_P1111111", other, ids({Value("ID_LLLLLLLL")})), "nested_query_name", Value("ID_QQQQQQQQ")),
            with(call("ID_A2222222", agg, ids({Value("ID_LLLLLLLL")})), "nested_query_name", Value("ID_QQQQQQQQ")),
        };
        FeaturesFromRecords built = build(records);
        // Only the nested query is a feature of the container; its fields live in it.
        ASSERT_EQ(built.local_features->keys(), std::vector<std::string>{"UNNAMED_FEATURE_QQQQQQ"});
        FeaturePtr q = built.local_features->at("UNNAMED_FEATURE_QQQQQQ");
        std::vector<std::string> fields;
        std::vector<FeaturePtr> inner;
        // Each field is a literal expression of type FEATURE with the feature itself as its value,
        // so it is unwrapped before its name can be read.
        for (const Value& e : q->param("fields")->get_inner_exprs().items()) {
            ExprPtr literal = expr_of_value(e);
            EXPECT_EQ(*literal->type(), *ScalarType::make("FEATURE"));
            inner.push_back(literal->get_value_feature());
            fields.push_back(inner.back()->name);
        }
        // Fields keep the order of their records, and the constant key, when one is needed, comes
        // last.
        std::vector<std::string> expected = {"UNNAMED_FIELD_A11111", "UNNAMED_FIELD_P11111", "UNNAMED_FIELD_A22222"};
        if (!grouped) expected.push_back("FAKE_AGGREGATION_KEY");
        // This has to stop the test on a mismatch, as the lines below index into inner by
        // position, up to 3 when not grouped.
        ASSERT_EQ(fields, expected);
        ExprPtr group_of_first = inner[0]->param("group_by");
        // A function without a group_by position has no such parameter at all, not an empty one.
        EXPECT_EQ(inner[1]->param("group_by"), nullptr);
        if (grouped) {
            // The aggregates share the query's own grouping expression.
            EXPECT_EQ(group_of_first, q->param("group_by"));
            EXPECT_EQ(inner[2]->param("group_by"), group_of_first);
        } else {
            // The aggregates group by the name of the constant field, and that field is the fourth
            // one, a VALUE feature checked just below.
            EXPECT_EQ(py_repr(group_of_first->get_inner_values()), "['FAKE_AGGREGATION_KEY']");
            EXPECT_EQ(py_repr(inner[2]->param("group_by")->get_inner_values()), "['FAKE_AGGREGATION_KEY']");
            EXPECT_EQ(inner[3]->function, "VALUE");
            EXPECT_EQ(inner[3]->param("value")->get_value(), Value("FAKE_AGGREGATION_KEY_VALUE"));
        }
    }
}

TEST_F(FeatureBuilderTest, ExtendFieldsWithoutANameAreNamedAfterTheirFeature) {
    // The global registry outlives the test and this name is fixed, so it is registered only if
    // nothing has done so before.
    if (!global_function_registry()->find("EXTEND"))
        registered("EXTEND", {"base", "features", "as_fields", "binding_fields", "binding_features"});
    // as_fields runs parallel to features: None stands beside X and N_NAME beside Y. The first
    // field therefore has to borrow the name X, while the second keeps the name it was given.
    const ValueList records = {
        identifier("ID_BBBBBBBB", "BASE"),
        identifier("ID_XXXXXXXX", "X"),
        identifier("ID_YYYYYYYY", "Y"),
        literal("ID_NNNNNNNN", "N_NAME", "FieldLiteral", "FIELD_LITERAL"),
        call("ID_EEEEEEEE", "EXTEND",
             ids({Value("ID_BBBBBBBB"), ids({Value("ID_XXXXXXXX"), Value("ID_YYYYYYYY")}),
                  ids({Value(), Value("ID_NNNNNNNN")}), Value::list(), Value::list()})),
    };
    FeaturesFromRecords built = build(records);
    FeaturePtr extend = built.local_features->at("UNNAMED_FEATURE_EEEEEE");
    const ValueList& names = extend->param("as_fields")->get_inner_exprs().items();
    ASSERT_EQ(names.size(), 2u);
    // equals() compares what the expressions say; the expected one is a separate object, so
    // comparing pointers would fail.
    EXPECT_TRUE(expr_of_value(names[0])->equals(*Expression::LiteralField("X"))) << py_repr(names[0]);
    EXPECT_TRUE(expr_of_value(names[1])->equals(*Expression::LiteralField("N_NAME"))) << py_repr(names[1]);
    // An empty list given for the binding fields stays empty and is not filled from the features.
    EXPECT_TRUE(extend->param("binding_fields")->is_empty());
}

TEST_F(FeatureBuilderTest, AUdfDefinitionReachesTheLocalRegistryUnderItsFeatureName) {
    if (!global_function_registry()->find("UDF")) registered("UDF", {"config"});
    // The function's configuration is JSON text inside a string literal. The UDF call takes that
    // literal, and the identifier with as_name gives the call its name through expression.
    const ValueList records = {
        literal("ID_CCCCCCCC", R"({"positions": ["a", "b"]})"),
        call("ID_UUUUUUUU", "UDF", ids({Value("ID_CCCCCCCC")})),
        with(with(identifier("ID_MMMMMMMM", "MY_FN"), "as_name", Value(true)), "expression", Value("ID_UUUUUUUU")),
    };
    FeaturesFromRecords built = build(records);
    // The function is registered under the name MY_FN, with its positions read from the JSON, and
    // only in the local registry of the request.
    auto udf = local_function_registry()->find("MY_FN");
    ASSERT_TRUE(udf);
    EXPECT_EQ(udf->positions, (std::vector<std::string>{"a", "b"}));
    // The alias names the UDF feature itself, so looking up MY_FN gives the UDF and not a feature
    // of its own that refers to it.
    EXPECT_EQ(built.local_features->at("MY_FN")->function, "UDF");
}

TEST_F(FeatureBuilderTest, ADefinitionNamedWithAnUnderscoreIsNamedAfterItsContent) {
    const std::string f = registered(unique("F"), {"x"});
    auto names_of = [&](const std::string& literal_value) {
        // SetUp runs once for the whole test but this lambda builds three times, so the state is
        // reset here as well; otherwise a later build could meet what an earlier one left.
        reset_context_state();
        const ValueList records = {
            literal("ID_LLLLLLLL", literal_value),
            with(call("ID_CCCCCCCC", f, ids({Value("ID_LLLLLLLL")})), "start_line", Value(1)),
            with(with(identifier("ID_AAAAAAAA", "_T"), "as_name", Value(true)), "expression", Value("ID_CCCCCCCC")),
        };
        FeaturesFromRecords built = build(records);
        // The id still maps to the name as written, _T, while the container holds the feature
        // under the generated name.
        EXPECT_EQ(built.ids_to_feature_names.as_dict().get_or(Value("ID_CCCCCCCC")), Value("_T"));
        return built.local_features->keys();
    };
    const std::vector<std::string> first = names_of("a");
    ASSERT_EQ(first.size(), 1u);
    // UNNAMED_CTE_ has 12 characters and 8 symbols follow, which makes 20.
    EXPECT_TRUE(first[0].starts_with("UNNAMED_CTE_") && first[0].size() == 20) << first[0];
    // Equal content gives an equal name in a separate build, and a change of the literal alone
    // changes it, although the ids are the same in all three builds.
    EXPECT_EQ(names_of("a"), first);
    EXPECT_NE(names_of("b"), first);
}

TEST_F(FeatureBuilderTest, RecordsTheBuilderCannotReadAreRefusedWithTheirCodes) {
    const std::string f3 = registered(unique("F"), {"x", "y", "z"});
    // One argument more than F has positions. All four point to the same record, since only their
    // number matters.
    const Value four_args = ids({Value("ID_A"), Value("ID_A"), Value("ID_A"), Value("ID_A")});
    struct Case {
        ValueList records;
        std::string code, message;
    };
    // Each case fails at a different step: a key that is not there, a type that is not known, a
    // value that does not fit its type, or too many arguments. An empty message means that the
    // text is not compared in the loop.
    const std::vector<Case> cases = {
        {{record({{"feature_name", Value("ID_L")}, {"function", Value("FEATURE_LITERAL")}, {"value", Value("1")}})},
         "MISSING-KEY-TYPE",
         "Missing key 'type' in antlr_feature={'feature_name': 'ID_L', 'function': 'FEATURE_LITERAL', 'value': '1'}"},
        {{literal("ID_L", "1", "HugeLiteral")}, "LITERAL-NON-SUPPORTED", ""},
        {{record({{"feature_name", Value("ID_C")}, {"function", Value(f3)}})}, "PARAMS-ENTRY-MISSING",
         "Missing key 'params' in dict antlr_feature={'feature_name': 'ID_C', 'function': '" + f3 + "'}"},
        {{literal("ID_B", "maybe", "BooleanLiteral")}, "INVALID-BOOLEAN-LITERAL", "Invalid boolean literal: value='maybe'"},
        {{literal("ID_I", "2 fortnights", "INTERVAL")}, "INVALID-INTERVAL-LITERAL",
         "Invalid interval literal: value='2 fortnights'"},
        {{identifier("ID_A", "A"), call("ID_C", f3, four_args)}, "INVALID-ARGUMENT-COUNT",
         "Function " + f3 + "() expects 3 arguments but 4 were provided"},
    };
    for (const auto& c : cases) {
        const auto [code, message] = error_of([&] { build(c.records); });
        EXPECT_EQ(code, c.code);
        if (!c.message.empty()) EXPECT_EQ(message, c.message);
    }
    // The text of this error lists the known literal types, so only its beginning is checked,
    // apart from the table.
    const auto [code, message] = error_of([&] { build({literal("ID_L", "1", "HugeLiteral")}); });
    EXPECT_TRUE(message.starts_with("Type HugeLiteral is not in LITERAL_EQUIVALENTS={'IntegerLiteral': ")) << message;
}

TEST_F(FeatureBuilderTest, TheArgumentCountErrorCarriesTheCallsPlaceAndFeature) {
    const std::string f3 = registered(unique("F"), {"x", "y", "z"}, {unique("F_ALIAS")});
    // Arguments that are None count as well: four of them exceed the three positions.
    Value c = call("ID_C", f3, ids({Value(), Value(), Value(), Value()}));
    // start_column is given as text and the others as numbers; the expected location shows 4 as a
    // number in both forms.
    for (const auto& [k, v] : std::vector<std::pair<std::string, Value>>{
             {"start_line", Value(2)}, {"start_column", Value("4")}, {"stop_line", Value(2)}, {"stop_column", Value(9)}})
        c.as_dict().set(Value(k), v);
    try {
        extract_function_call(c, Dict(), "FEAT");
        FAIL();
    } catch (const UserException& e) {
        EXPECT_EQ(py_repr(e.location()), "[Location(line=2, column=4), Location(line=2, column=9)]");
        // The feature name in the error is the third argument of extract_function_call, not
        // something read from the record.
        EXPECT_EQ(py_repr(e.extensions().as_dict().get_or(Value("feature_name"))), "'FEAT'");
    }
    // Fewer arguments pad the record's own list with None.
    Value one = call("ID_D", f3, ids({Value("ID_X")}));
    // The map of known expressions is empty, so ID_X becomes an identifier expression, and the two
    // padded None values become empty expressions.
    Value out = extract_function_call(one, Dict(), "FEAT");
    EXPECT_EQ(py_repr(one.as_dict().get_or(Value("params"))), "['ID_X', None, None]");
    EXPECT_EQ(py_repr(out), "{'function': '" + f3 +
                                "', 'params': {'x': IdentifierExpr(value='ID_X', type=None), 'y': EmptyExpr(type=None), "
                                "'z': EmptyExpr(type=None)}}");
}

TEST_F(FeatureBuilderTest, NoRecordsStillWriteTheDefinitionsOutput) {
    FeaturesFromRecords built = build({});
    EXPECT_EQ(built.local_features->size(), 0u);
    EXPECT_TRUE(built.ids_to_exprs.as_dict().empty());
    // The definitions are written even though there are none. The value stored under the key is a
    // dict that repeats the same key, hence the nesting in the expected text.
    const Value outputs = get_output_data().as_dict().get_or(Value("unknown"));
    EXPECT_EQ(py_repr(outputs.as_dict().get_or(Value("local_feature_definition_dicts"))),
              "{'local_feature_definition_dicts': {}}");
}

// The views the absolute names leave behind point into their records as
// they stand afterwards, whether a record had room for its new entry, had
// none (its entries moved), or is listed twice; the builder given them
// builds what it builds from views of its own.
TEST_F(FeatureBuilderTest, ViewsLeftByTheAbsoluteNamesReadTheRecordsAsTheyStand) {
    // The copy is made without reserving anything, so it stands for the record that has no room
    // for a new entry and must move its entries to add one.
    auto tight = [](const Value& r) { return Value(std::make_shared<Dict>(r.as_dict())); };
    auto roomy = [](const Value& r) {
        auto d = std::make_shared<Dict>();
        // Room is reserved before the assignment, so the absolute name can be added without moving
        // the entries; views taken earlier then still point to the right place.
        d->reserve(r.as_dict().size() + 4);
        *d = r.as_dict();
        return Value(std::move(d));
    };
    // Made outside the lambda below, so both places in a list, and both lists, hold this one dict.
    // Its second visit finds the absolute name already there.
    const Value shared = tight(identifier("ID_I3333333", "C"));
    auto records = [&] {
        return Value::list({tight(identifier("ID_I1111111", "A")), roomy(identifier("ID_I2222222", "B")), shared,
                            tight(call("ID_C1111111", "ADD", ids({Value("ID_I1111111"), Value("ID_I2222222")}))),
                            shared, roomy(literal("ID_L1111111", "5", "IntegerLiteral"))});
    };
    // The list is held in a variable because the views point into its records and must not outlive
    // them.
    const Value named = records();
    const std::vector<RecordView> views = add_absolute_names_to_records(named);
    ASSERT_EQ(views.size(), named.items().size());
    for (size_t i = 0; i < views.size(); ++i) {
        const Dict& d = named.items()[i].as_dict();
        // The address of the dict is compared, not its content: a view of an equal copy would not
        // do.
        EXPECT_EQ(views[i].ref().map(), &d) << i;
        // Both sides are pointers to the stored text, so a view that still pointed to where an
        // entry was before it moved would be caught even if the text there looked the same.
        EXPECT_EQ(views[i].feature_absolute_name(), d.get_text("feature_absolute_name")) << i;
        EXPECT_EQ(views[i].feature_name(), d.get_text("feature_name")) << i;
        EXPECT_EQ(views[i].function(), d.get_text("function")) << i;
        EXPECT_EQ(views[i].feature_used(), d.get_text("feature_used")) << i;
    }
    EXPECT_EQ(py_repr(*views[0].feature_absolute_name()), "'A'");

    // The views are passed along with the same records they were made from, so the builder does
    // not have to make its own.
    const FeaturesFromRecords given = get_features_from_antlr_features(named.items(), {}, views);
    // New records are made for the comparison, because adding the names changes the records in
    // place.
    const Value again = records();
    add_absolute_names_to_antlr_features(again);
    const FeaturesFromRecords own = build(again.items());
    EXPECT_EQ(py_repr(given.ids_to_feature_names), py_repr(own.ids_to_feature_names));
    EXPECT_EQ(py_repr(given.local_features->to_dict()), py_repr(own.local_features->to_dict()));
}

// A type literal's entities take the absolute names of the query's
// identifiers, the last identifier of a name deciding; the mapping is made
// only when a type literal needs it, yet an identifier it cannot read
// refuses the query whether or not one does.
TEST_F(FeatureBuilderTest, TypeLiteralsTakeTheAbsoluteNamesOfTheQuerysEntities) {
    // The written name is passed as a Value and not as a string, so that the last part of the test
    // can give a number.
    auto resolved = [](const std::string& id, Value written, const std::string& absolute) {
        return with(record({{"feature_name", Value(id)}, {"function", Value("FEATURE_IDENTIFIER")},
                            {"feature_used", std::move(written)}}),
                    "feature_absolute_name", Value(absolute));
    };
    auto typed = [](const std::string& id, const std::string& entity) {
        // The entity sits on the element type of an array, so the builder has to look inside the
        // type to replace it.
        const TypePtr t = ArrayType::make(scalar_type("BIGINT", ScalarParams{.entity = entity}));
        return record({{"feature_name", Value(id)}, {"function", Value("TYPE_LITERAL")}, {"type", Value("TypeLiteral")},
                       {"value", type_value(t)}});
    };
    // The two identifiers differ only in case and both match the entity user. The later one
    // decides, so the result is VL.PEOPLE.USER and not VL.OLD.USER.
    const ValueList records = {resolved("ID_I1111111", Value("user"), "VL.OLD.USER"),
                               resolved("ID_I2222222", Value("User"), "VL.PEOPLE.USER"), typed("ID_T1111111", "user"),
                               typed("ID_T2222222", "shop")};
    const FeaturesFromRecords built = build(records);
    auto entity_of = [&](const char* id) {
        const TypePtr t = type_from_value(expr_of_value(*built.ids_to_exprs.as_dict().get(Value(id)))->get_value());
        // Both casts are unchecked and hold only because typed() always makes an array of a scalar
        // with an entity.
        return *static_cast<const ScalarType&>(*static_cast<const ArrayType&>(*t).element_type()).entity();
    };
    EXPECT_EQ(entity_of("ID_T1111111"), "VL.PEOPLE.USER");
    // No identifier is called shop, so the entity stays as it was written.
    EXPECT_EQ(entity_of("ID_T2222222"), "shop");

    for (const bool with_type_literal : {true, false}) {
        // The written name is the number 7, which cannot be read as a name. The build must throw
        // with a type literal in the query and without one.
        ValueList unreadable = {resolved("ID_I1111111", Value(7), "VL.PEOPLE.USER"), literal("ID_L1111111", "5", "IntegerLiteral")};
        if (with_type_literal) unreadable.push_back(typed("ID_T1111111", "user"));
        EXPECT_THROW(build(unreadable), TypeError) << with_type_literal;
    }
}

// An alias of a literal takes the formatting of its target, the last record
// of the target's id deciding, for the first aliases of a query as for
// the many after them.
TEST_F(FeatureBuilderTest, AliasesTakeTheFormattingOfTheirTargetsLastRecord) {
    const int count = 12;
    ValueList records;
    auto target = [](int i, int order) {
        // declaration_order is what tells the records of a target apart: 100 + i for the first
        // one, 201 and 209 for those listed again.
        return with(literal("ID_L" + std::to_string(i), std::to_string(i), "IntegerLiteral"), "declaration_order",
                    Value(order));
    };
    // All the targets come before the aliases, so when an alias is built the last record of its
    // target is already in the list.
    for (int i = 0; i < count; ++i) records.push_back(target(i, 100 + i));
    // Two targets listed again, one among the first aliases' and one after.
    records.push_back(target(1, 201));
    records.push_back(target(9, 209));
    for (int i = 0; i < count; ++i)
        records.push_back(record({{"feature_name", Value("ID_A" + std::to_string(i))},
                                  {"function", Value("FEATURE_IDENTIFIER")},
                                  {"as_name", Value(true)},
                                  {"feature_used", Value("A" + std::to_string(i))},
                                  {"expression", Value("ID_L" + std::to_string(i))}}));
    const FeaturesFromRecords built = build(records);
    for (int i = 0; i < count; ++i) {
        const FeaturePtr f = built.local_features->get("A" + std::to_string(i));
        ASSERT_TRUE(f) << i;
        // A1 must show 201 and A9 must show 209; A5, whose target is listed once, shows 105.
        EXPECT_EQ(py_repr(f->get_field("declaration_order")), std::to_string(i == 1 ? 201 : i == 9 ? 209 : 100 + i)) << i;
        EXPECT_EQ(py_repr(f->get_field("stylistic_form")), "<StylisticFormEnum.LITERAL: 'LITERAL'>") << i;
    }
}

// ------------------------------------------------------------ from the parse

TEST_F(FeatureBuilderTest, DeeplyNestedCallsBuildWithoutDeepRecursion) {
    // One function with a single parameter is enough, as each call is the argument of the one
    // around it.
    const std::string f = registered(unique("DEEP"), {"x"});
    const int depth = 1900;
    std::string query = "SELECT ";
    for (int i = 0; i < depth; ++i) query += f + "(";
    query += "1";
    for (int i = 0; i < depth; ++i) query += ")";
    AntlrActions actions = parse_actions(query, ParserOpts{});
    auto details = get_feature_details_from_antlr_actions(actions, Dict());
    // Every call becomes a feature of its own and the innermost literal 1 does not, so the count
    // equals the depth exactly.
    EXPECT_EQ(details->local_features->size(), static_cast<size_t>(depth));
}

}  // namespace
}  // namespace velmora
