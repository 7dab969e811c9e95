/*
 * Checks how successive snapshots of local features turn into a report of what each rewrite step
 * changed. The path starts with outputs and a position index, from which
 * process_local_features_for_summary picks and orders the snapshots and compares neighbours. The
 * resulting steps then go to a text and a JSON generator. The fixture supplies the reader and
 * comparison for snapshot containers and a provider of parameter names. Further tests call the
 * formatters directly, since their layout of blanks, line breaks and placeholders is compared
 * character by character.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "context_fixture.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/rewrite_summary.hpp"

namespace velmora {
namespace {

// A container stand-in that carries its readable snapshot.
class SnapshotContainer : public testing_support::StubLocalFeatures {
public:
    explicit SnapshotContainer(Value readable) : readable(std::move(readable)) {}
    Value readable;
};

// Wraps a plain map of features as a container, the form in which snapshots are stored among the
// outputs.
Value container(Value readable) { return Value(std::make_shared<SnapshotContainer>(std::move(readable))); }

Value names(std::vector<std::string> list) {
    ValueList out;
    for (auto& n : list) out.push_back(Value(n));
    return Value::list(std::move(out));
}

// The data model's comparison, reduced to what the summaries rely on.
Value compare(const Value& previous, const Value& current) {
    // Takes names found only in current as added, names found only in previous as removed, and
    // names in both with a different printed form as modified.
    std::vector<std::string> added, removed, modified;
    for (const auto& [name, feature] : current.as_dict().items()) {
        const Value* before = previous.as_dict().get(name);
        // Comparing printed forms makes key order count: the same parameters inserted in another
        // order would be reported as modified.
        if (!before) added.push_back(name.as_str());
        else if (py_repr(*before) != py_repr(feature)) modified.push_back(name.as_str());
    }
    for (const auto& [name, feature] : previous.as_dict().items())
        if (!current.as_dict().contains(name)) removed.push_back(name.as_str());
    // The maps yield names in insertion order, so sorting keeps the report independent of how a
    // snapshot was built.
    for (auto* list : {&added, &removed, &modified}) std::sort(list->begin(), list->end());
    return make_dict({{"has_changes", Value(!added.empty() || !removed.empty() || !modified.empty())},
                      {"added", names(added)},
                      {"removed", names(removed)},
                      {"modified", names(modified)}});
}

Value identifier(const char* name, const char* type) {
    return make_dict({{"kind", Value("IDENTIFIER")}, {"value", Value(name)}, {"type", Value(type)}});
}
Value literal(Value v, const char* type) {
    return make_dict({{"kind", Value("LITERAL")}, {"value", v}, {"type", Value(type)}});
}
Value feature(const char* function, const char* type, Value params = Value()) {
    Value f = make_dict({{"function", Value(function)}, {"feature_type", Value(type)}});
    // Without parameters the key is left out altogether, as for INPUT, which the report then
    // prints with an empty body.
    if (!params.is_none()) f.as_dict().set(Value("params"), params);
    return f;
}

class RewriteSummary : public testing_support::ContextTest {
protected:
    void SetUp() override {
        // The base set-up installs services without a reader or comparison, so it must run before
        // the full set is installed below.
        ContextTest::SetUp();
        install_local_features_services(
            {[] { return Value(std::make_shared<testing_support::StubLocalFeatures>()); },
             [](const Value& c) { return dynamic_cast<SnapshotContainer&>(*c.as_object()).readable; }, &compare});
        // Functions other than these two throw, INPUT among them, so the report also runs through
        // the case where no parameter order can be had.
        set_function_positions_provider([](const std::string& name) -> Value {
            if (name == "ADD" || name == "MULTIPLY") return names({"a", "b"});
            throw std::runtime_error("unknown function");
        });
    }
    void TearDown() override {
        // The provider lives outside the fixture and would stay in force for later tests.
        set_function_positions_provider(nullptr);
        ContextTest::TearDown();
    }
};

TEST_F(RewriteSummary, FourSnapshotsGiveTheTextReport) {
    Value price = feature("INPUT", "BIGINT");
    // Here b is inserted before a, yet the report must print a first, because parameter order
    // comes from the provider.
    Value total1 = feature("ADD", "BIGINT",
                           make_dict({{"b", literal(Value(1), "BIGINT")}, {"a", identifier("PRICE", "BIGINT")}}));
    Value total2 = feature("ADD", "BIGINT",
                           make_dict({{"a", identifier("PRICE", "BIGINT")}, {"b", literal(Value(2), "BIGINT")}}));
    Value tax = feature("MULTIPLY", "DOUBLE",
                        make_dict({{"a", identifier("TOTAL", "BIGINT")}, {"b", literal(Value(0.2), "DOUBLE")}}));
    // The outputs are out of order on purpose, so the sequence of steps can come only from the
    // index. The last entry has a matching name but holds a string, so it must not become a step;
    // query_sql is left out as well.
    Value outputs = make_dict({
        {"local_features create_query", container(make_dict({{"TOTAL", total2}, {"TAX", tax}}))},
        {"local_features_parsing", container(make_dict({{"TOTAL", total1}, {"PRICE", price}}))},
        {"query_sql", Value("SELECT 1")},
        {"local_features_base", container(make_dict({{"PRICE", price}, {"TOTAL", total2}, {"TAX", tax}}))},
        {"local_features_base after rewrite_eval_const", container(make_dict({{"TOTAL", total2}, {"TAX", tax}}))},
        {"local_features_unnumbered_text", Value("not a container")},
    });
    // Positions are zero-padded text keyed by "namespace.name". The snapshots stand at 1, 3, 7 and
    // 12, with gaps that do not matter.
    Value index = make_dict({{"default.local_features_parsing", Value("001")},
                             {"default.query_sql", Value("002")},
                             {"default.local_features_base", Value("003")},
                             {"default.local_features_base after rewrite_eval_const", Value("007")},
                             {"default.local_features create_query", Value("012")}});
    auto [steps, position] = process_local_features_for_summary(outputs, index, "default");
    // The returned position is that of the last snapshot, 12, and it is where the summary files
    // are placed.
    ASSERT_EQ(position, 12);
    ASSERT_EQ(steps.items().size(), 4u);

    // From step to step TOTAL changes its literal from 1 to 2 and TAX appears, then PRICE
    // disappears, then nothing differs. Modified features are printed before added ones. Two
    // features remain at the end, listed by name, so TAX precedes TOTAL although the snapshot
    // holds them the other way round.
    const std::string expected = R"(================================================================================
LOCAL FEATURES REWRITE SUMMARY
================================================================================

### STARTING POINT: local_features_parsing
    Features (2):

    PRICE : BIGINT := INPUT(
    )

    TOTAL : BIGINT := ADD(
        a = IDENTIFIER[PRICE, BIGINT]
        b = LITERAL[1, BIGINT]
    )


### local_features_base
    Modified (1):

      TOTAL:
        BEFORE:
          TOTAL : BIGINT := ADD(
              a = IDENTIFIER[PRICE, BIGINT]
              b = LITERAL[1, BIGINT]
          )
        AFTER:
          TOTAL : BIGINT := ADD(
              a = IDENTIFIER[PRICE, BIGINT]
              b = LITERAL[2, BIGINT]
          )

    Added (1):

      TAX : DOUBLE := MULTIPLY(
          a = IDENTIFIER[TOTAL, BIGINT]
          b = LITERAL[0.2, DOUBLE]
      )


### local_features_base after rewrite_eval_const
    Removed (1):
      - PRICE


### local_features create_query
    No changes

--------------------------------------------------------------------------------
FINAL STATE AFTER ALL REWRITES
--------------------------------------------------------------------------------
Total features: 2

TAX : DOUBLE := MULTIPLY(
    a = IDENTIFIER[TOTAL, BIGINT]
    b = LITERAL[0.2, DOUBLE]
)

TOTAL : BIGINT := ADD(
    a = IDENTIFIER[PRICE, BIGINT]
    b = LITERAL[2, BIGINT]
)
)";
    EXPECT_EQ(generate_rewrite_summary_txt(steps), expected);

    Value json = generate_rewrite_summary_json(steps);
    const ValueList& json_steps = json.as_dict().get_or(Value("steps")).items();
    // The starting point has nothing before it, so all its features count as added. In JSON they
    // are a map from name to full feature, not the bare names that the comparison returns.
    EXPECT_EQ(py_repr(json_steps[0].as_dict().get_or(Value("added"))),
              py_repr(make_dict({{"PRICE", price}, {"TOTAL", total1}})));
    EXPECT_EQ(json_steps[0].as_dict().get_or(Value("is_starting_point")), Value(true));
    EXPECT_FALSE(json_steps[1].as_dict().contains(Value("is_starting_point")));
    EXPECT_EQ(py_repr(json_steps[1].as_dict().get_or(Value("modified"))),
              py_repr(make_dict({{"TOTAL", make_dict({{"before", total1}, {"after", total2}})}})));
    // Removed features stay a plain list of names, while added and modified are maps even when
    // empty.
    EXPECT_EQ(py_repr(json_steps[2]),
              "{'step_name': 'local_features_base after rewrite_eval_const', 'has_changes': True, 'added': {}, "
              "'removed': ['PRICE'], 'modified': {}}");
    EXPECT_EQ(json.as_dict().get_or(Value("final_state")).as_dict().get_or(Value("feature_count")), Value(2));
}

TEST_F(RewriteSummary, SnapshotsAreOrderedByPositionStably) {
    Value a = container(make_dict({{"X", feature("F", "INT")}}));
    // The third name has no entry in the index and is written in upper case; it must still be
    // recognised.
    Value outputs = make_dict({{"local_features second", a}, {"local_features third", a}, {"LOCAL_FEATURES first", a}});
    Value index = make_dict({{"ns.local_features second", Value("005")}, {"ns.local_features third", Value("005")}});
    auto [steps, position] = process_local_features_for_summary(outputs, index, "ns");
    EXPECT_EQ(position, 5);
    std::vector<std::string> order;
    for (const Value& s : steps.items()) order.push_back(s.as_dict().get_or(Value("step_name")).as_str());
    // The unnumbered snapshot comes first. The other two share position 5 and keep their order in
    // the outputs, which only a stable sort guarantees.
    EXPECT_EQ(order, (std::vector<std::string>{"LOCAL_FEATURES first", "local_features second", "local_features third"}));

    // Two containers are given, but "snapshot" does not have the expected name. The single one
    // left has nothing to be compared with, so there are neither steps nor a position.
    auto [none, no_position] =
        process_local_features_for_summary(make_dict({{"local_features only", a}, {"snapshot", a}}), index, "ns");
    EXPECT_TRUE(none.items().empty());
    EXPECT_FALSE(no_position);
    // A position must be text that is a whole number: "5x" is refused for its content, and the
    // number 5 in the next check for its kind.
    EXPECT_THROW(process_local_features_for_summary(outputs, make_dict({{"ns.local_features third", Value("5x")}}), "ns"),
                 ValueError);
    EXPECT_THROW(process_local_features_for_summary(outputs, make_dict({{"ns.local_features third", Value(5)}}), "ns"),
                 TypeError);
}

TEST_F(RewriteSummary, EmptyStepListsAndMissingKeys) {
    // With no steps the report shrinks to its two headings and ends right after the last rule,
    // without a line break.
    const std::string heads = std::string(80, '=') + "\nLOCAL FEATURES REWRITE SUMMARY\n" + std::string(80, '=') +
                              "\n\n" + std::string(80, '-') + "\nFINAL STATE AFTER ALL REWRITES\n" +
                              std::string(80, '-');
    EXPECT_EQ(generate_rewrite_summary_txt(Value::list()), heads);
    EXPECT_EQ(py_repr(generate_rewrite_summary_json(Value::list())), "{'steps': [], 'final_state': None}");

    // Later steps without changes print only that, whatever their lists say.
    Value steps = Value::list({make_dict({{"step_name", Value("s1")},
                                          {"has_changes", Value(true)},
                                          {"added", Value::list()},
                                          {"removed", Value::list()}}),
                               make_dict({{"step_name", Value("s2")}, {"has_changes", Value(false)},
                                          {"added", names({"X"})}, {"removed", names({"Y"})}})});
    // The second step names X and Y in its lists but has has_changes false, and the flag decides.
    const std::string text = generate_rewrite_summary_txt(steps);
    EXPECT_NE(text.find("### s2\n    No changes\n\n----"), std::string::npos) << text;
    // These hand-made steps carry no snapshot, so the text has no feature total and the JSON has
    // None as its final state.
    EXPECT_EQ(text.find("Total features"), std::string::npos);
    EXPECT_TRUE(generate_rewrite_summary_json(steps).as_dict().get_or(Value("final_state")).is_none());

    // Missing keys and wrong kinds stay apart: a step without its name or its flag raises
    // KeyError, while a value that is no list, or a step that is no map, raises TypeError.
    EXPECT_THROW(generate_rewrite_summary_txt(Value::list({make_dict({{"added", Value::list()}})})), KeyError);
    EXPECT_THROW(generate_rewrite_summary_json(Value::list({make_dict({{"step_name", Value("s")}})})), KeyError);
    EXPECT_THROW(generate_rewrite_summary_txt(Value("steps")), TypeError);
    EXPECT_THROW(generate_rewrite_summary_txt(Value::list({Value(1)})), TypeError);
}

TEST_F(RewriteSummary, NestedArraysKeepTheirInnerIndentation) {
    Value inner = make_dict({{"kind", Value("ARRAY")},
                             {"value", Value::list({literal(Value(1), "BIGINT"), literal(Value(2), "BIGINT")})},
                             {"type", Value("BIGINT")}});
    // An empty array has no elements to show its type, so it is printed on one line with the type
    // in angle brackets.
    Value empty = make_dict({{"kind", Value("ARRAY")}, {"value", Value::list()}, {"type", Value("BIGINT")}});
    Value outer = make_dict({{"kind", Value("ARRAY")}, {"value", Value::list({inner, empty})}, {"type", Value("x")}});
    Value flat = feature("FLATTEN", "ARRAY<BIGINT>", make_dict({{"array", outer}}));
    // The prefix is 6 blanks, parameters stand at 10, their multi-line values at 14 and array
    // elements at 18. A nested array is formatted one level deeper, and its later lines already
    // carry their own blanks, so its literals stand at 20 and its closing bracket at 16, left of
    // its first line at 18. The expected lines hold exactly this layout.
    const std::vector<std::string> expected{
        "      FLAT : ARRAY<BIGINT> := FLATTEN(",
        "          array =",
        "              ARRAY[",
        "                  ARRAY[",
        "                    LITERAL[1, BIGINT],",
        "                    LITERAL[2, BIGINT],",
        "                ],",
        "                  ARRAY<BIGINT>[],",
        "              ]",
        "      )",
    };
    EXPECT_EQ(format_feature_for_txt(Value("FLAT"), flat, "      "), expected);
}

TEST_F(RewriteSummary, ExpressionForms) {
    // Eighty characters are the longest literal that stays on one line; the cases below use this
    // length and one more.
    const std::string s80(80, 'x');
    struct Case {
        Value expr;
        std::string text;
    };
    // A missing kind prints as a question mark, EMPTY ignores its value, and CATALOG leaves out
    // its type. A literal of 81 characters is split into pieces of 80 and 1. A line break forces
    // the block form at any length, and one at the very end gives a last line that holds only the
    // indentation.
    const std::vector<Case> cases{
        {Value(), "None"},
        {Value("raw"), "raw"},
        {Value::list(), "[]"},
        {make_dict({{"value", Value(5)}}), "?[5]"},
        {make_dict({{"kind", Value("EMPTY")}, {"value", Value(1)}}), "EMPTY"},
        {make_dict({{"kind", Value("CATALOG")}, {"value", Value("vl")}, {"type", Value("T")}}), "CATALOG[vl]"},
        {make_dict({{"kind", Value("ARRAY")}, {"type", Value("INT")}}), "ARRAY<INT>[]"},
        {make_dict({{"kind", Value("ROW")}, {"value", Value::list()}, {"type", Value("R")}}), "ROW<R>()"},
        {literal(Value(), "T"), "LITERAL[None, T]"},
        {literal(Value(s80), "T"), "LITERAL[" + s80 + ", T]"},
        {literal(Value(s80 + "y"), "T"), "LITERAL[\n    " + s80 + "\n    y\n, T]"},
        {literal(Value("a\nb"), "T"), "LITERAL[\n    a\n    b\n, T]"},
        {literal(Value("a\n"), "T"), "LITERAL[\n    a\n    \n, T]"},
        {make_dict({{"kind", Value("ROW")}, {"value", Value::list({Value("a"), Value()})}, {"type", Value("R")}}),
         "ROW(\n    a,\n    None,\n)"},
        {Value::list({Value::list({Value("a")})}), "[\n    [\n      a,\n  ],\n]"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_expr_for_txt(c.expr), c.text) << py_repr(c.expr);
    // The second argument is a level, not a number of blanks; each level adds two, so 2 gives
    // four.
    EXPECT_EQ(format_expr_for_txt(literal(Value(1), "T"), 2), "    LITERAL[1, T]");
    // Strings, None, lists and maps are accepted as expressions. A bare number is refused both at
    // the top and inside a list; it has to come wrapped in a map such as a literal.
    EXPECT_THROW(format_expr_for_txt(Value(1)), TypeError);
    EXPECT_THROW(format_expr_for_txt(Value::list({Value(1.5)})), TypeError);
    EXPECT_THROW(format_feature_for_txt(Value(1), feature("F", "T")), TypeError);
    EXPECT_THROW(format_feature_for_txt(Value("F"), Value::list()), TypeError);
    // An empty feature still formats, with UNKNOWN for the missing type and a question mark for
    // the missing function.
    EXPECT_EQ(format_feature_for_txt(Value("F"), Value::dict()),
              (std::vector<std::string>{"F : UNKNOWN := ?(", ")"}));
}

TEST_F(RewriteSummary, ParameterOrderFollowsTheRegistryElseAscends) {
    set_function_positions_provider([](const std::string&) { return names({"b", "a", "b"}); });
    // Names from the provider come first, exactly as it gives them, so b appears twice. The
    // parameter it does not know, c, follows at the end.
    EXPECT_EQ(get_param_order_for_function("F", {"c", "a", "b"}), (std::vector<std::string>{"b", "a", "b", "c"}));
    set_function_positions_provider([](const std::string&) -> Value { throw std::runtime_error("down"); });
    // A provider that throws is absorbed, and the names are sorted instead, so a report can still
    // be made.
    EXPECT_EQ(get_param_order_for_function("F", {"c", "a", "b"}), (std::vector<std::string>{"a", "b", "c"}));
    set_function_positions_provider([](const std::string&) { return Value::list({Value(1)}); });
    // A list holding something other than strings counts as no answer and leads to the same
    // ascending order.
    EXPECT_EQ(get_param_order_for_function("F", {"b", "a"}), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace velmora
