/*
 * Checks how named outputs are stored per namespace and how each stored name enters the numbering
 * list under metadata. The current output levels choose the namespace, and the add mode decides
 * what happens when a name is already there. Each test reads the stored map back, often as printed
 * text, so that the order of keys is checked along with the values.
 */
#include <gtest/gtest.h>

#include <deque>

#include "context_fixture.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"

namespace velmora {
namespace {

using OutputData = testing_support::ContextTest;

// Reads the list of "namespace.name" entries that add_output_data extends; an entry's place in it
// is the output's position.
Value numbering() {
    return get_output_data().as_dict().get_or(Value("metadata")).as_dict().get_or(Value("numbering"));
}

Value outputs_of(const std::string& ns) { return get_output_data().as_dict().get_or(Value(ns)); }

TEST_F(OutputData, WithoutLevelsOutputsGoToUnknown) {
    add_output_data("query_sql", Value("SELECT 1"));
    // The reference itself stays empty; only the storing step puts "unknown" in its place.
    EXPECT_EQ(get_current_reference(), "");
    EXPECT_EQ(py_repr(get_output_data()),
              "{'unknown': {'query_sql': 'SELECT 1'}, 'metadata': {'numbering': ['unknown.query_sql']}}");
}

TEST_F(OutputData, CreateRenamesAClashWithALowerCaseHashSuffix) {
    set_output_data_stack(Value("default"));
    add_output_data("query_sql", Value("first"));
    add_output_data("query_sql", Value("second"));
    const Dict& outputs = outputs_of("default").as_dict();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs.get_or(Value("query_sql")), Value("first"));
    // The map keeps insertion order, so the second item is the renamed one.
    const std::string renamed = outputs.items()[1].first.as_str();
    // The suffix has eight characters from digits and lower-case letters without 0, i, l and o.
    EXPECT_TRUE(Regex("^query_sql_[1-9a-hjkmnp-z]{8}$").match(renamed)) << renamed;
    EXPECT_EQ(numbering(), Value::list({Value("default.query_sql"), Value("default." + renamed)}));
}

TEST_F(OutputData, CreateDrawsAgainRatherThanOverwrite) {
    // The third add clashes and draws 7 twice, both times meeting the taken name, before 8 gives a
    // free one. The two earlier adds draw nothing, so the queue must end up empty.
    std::deque<int64_t> draws{7, 7, 8};
    set_output_suffix_draw([&] {
        int64_t d = draws.front();
        draws.pop_front();
        return d;
    });
    set_output_data_stack(Value("default"));
    add_output_data("query_sql", Value("original"));
    add_output_data("query_sql" + output_clash_suffix(7), Value("taken"));
    add_output_data("query_sql", Value("new"));
    // The installed draw refers to the local queue and must be removed before that queue goes
    // away.
    set_output_suffix_draw(nullptr);

    EXPECT_TRUE(draws.empty());
    const Dict& outputs = outputs_of("default").as_dict();
    EXPECT_EQ(outputs.get_or(Value("query_sql")), Value("original"));
    EXPECT_EQ(outputs.get_or(Value("query_sql" + output_clash_suffix(7))), Value("taken"));
    EXPECT_EQ(outputs.get_or(Value("query_sql" + output_clash_suffix(8))), Value("new"));
}

TEST_F(OutputData, OverwriteReplacesLogsAndNumbersEveryCall) {
    set_output_data_stack(Value("default"));
    add_output_data("fresh", Value(1), AddOutputMode::OVERWRITE);
    // Overwriting a name that does not exist yet is an ordinary add and logs nothing.
    EXPECT_TRUE(logs.records.empty());
    add_output_data("query_sql", Value("a"));
    add_output_data("query_sql", Value("b"), AddOutputMode::OVERWRITE);
    EXPECT_EQ(outputs_of("default").as_dict().get_or(Value("query_sql")), Value("b"));
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].level, LogLevel::DEBUG);
    EXPECT_EQ(logs.records[0].event, "duplicate_output_name overwrites");
    EXPECT_EQ(py_repr(logs.records[0].fields), "{'output_name': 'query_sql', 'namespace': 'default'}");
    // Numbering grows on each overwrite as well, so query_sql stands at positions 2 and 3.
    EXPECT_EQ(numbering(),
              Value::list({Value("default.fresh"), Value("default.query_sql"), Value("default.query_sql")}));
}

TEST_F(OutputData, AppendBuildsOneListAndRefusesOtherValues) {
    set_output_data_stack(Value("default"));
    // The first append creates the list, and later ones extend it without a new numbering entry.
    // That is why rows and warnings each appear once in the numbering below.
    add_output_data("rows", Value(1), AddOutputMode::APPEND);
    add_output_data("rows", Value(2), AddOutputMode::APPEND);
    add_output_warning(make_dict({{"message", Value("w1")}}));
    add_output_warning(make_dict({{"message", Value("w2")}}));
    add_output_data("query_sql", Value("text"));
    const std::string before = py_repr(get_output_data());
    EXPECT_EQ(before,
              "{'default': {'rows': [1, 2], 'warnings': [{'message': 'w1'}, {'message': 'w2'}], 'query_sql': 'text'}, "
              "'metadata': {'numbering': ['default.rows', 'default.warnings', 'default.query_sql']}}");
    try {
        add_output_data("query_sql", Value(3), AddOutputMode::APPEND);
        FAIL();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "OUTPUT-NOT-A-LIST");
        EXPECT_EQ(e.message(), "Output query_sql in namespace default is not a list");
    }
    // The refused append must leave both the outputs and the numbering as they were.
    EXPECT_EQ(py_repr(get_output_data()), before);
    EXPECT_THROW(add_output_warning(Value("not a map")), TypeError);
}

TEST_F(OutputData, DebugModeStoresDeepCopies) {
    Value rows = Value::list({Value::list({Value(1)})});
    add_output_data("plain", rows);
    cv_debug_mode.set(Value(true));
    add_output_data("snapshot", rows);
    // The change reaches the inner list that "plain" still shares with rows, but not the copy made
    // under debug mode.
    rows.items()[0].items().push_back(Value(2));
    EXPECT_EQ(py_repr(outputs_of("unknown")), "{'plain': [[1, 2]], 'snapshot': [[1]]}");
    // The debug flag must be a real boolean; the number 1 is refused rather than taken as true.
    cv_debug_mode.set(Value(1));
    EXPECT_THROW(add_output_data("x", Value()), TypeError);
}

TEST_F(OutputData, TokensCountOutputsOverNamespaces) {
    EXPECT_EQ(get_computations_tokens(), 0);
    Value fresh = get_output_data();
    fresh.as_dict().set(Value("stray"), Value::dict());
    EXPECT_EQ(get_computations_tokens(), 0);  // the fresh map is not stored

    set_output_data_stack(Value("default"));
    add_output_data("a", Value(1));
    add_output_data("b", Value(2));
    set_output_data_stack(Value("eval_const_rewrite"));
    add_output_data("a", Value(3));
    // Two outputs in default and one in default.eval_const_rewrite make 3; the numbering under
    // metadata is not counted.
    EXPECT_EQ(get_computations_tokens(), 3);
    // A namespace key that is not a string makes the count fail instead of being skipped.
    get_output_data().as_dict().set(Value(5), Value::dict());
    EXPECT_THROW(get_computations_tokens(), TypeError);
}

TEST(OutputNames, LocalFeaturesOutputsAreToldByName) {
    EXPECT_TRUE(is_local_features_output("local_features_parsing"));
    EXPECT_TRUE(is_local_features_output("local_features_base after rewrite_eval_const"));
    EXPECT_TRUE(is_local_features_output("LOCAL_FEATURES_FINAL"));
    EXPECT_FALSE(is_local_features_output("query_sql"));
}

}  // namespace
}  // namespace velmora
