// The pipeline with the actions that other parts of the engine supply: the
// prepared-statement action runs alone, the EXPLAIN answer is one JSON row
// of the host's level, the USE properties reach the feature builder, and the
// base-only rewrites are installed by name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "actions/actions_fixture.hpp"
#include "actions/base_container.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/query_text.hpp"
#include "support/test_support.hpp"

namespace velmora {
namespace {

using testing_support::code_of;

// Each test starts from the fixture's fresh context and gets its action seams put back, so a test
// may replace them freely.
class PipelineSeams : public testing_support::RequestTest {};

TEST_F(PipelineSeams, APreparedStatementRunsAloneAndIsRefusedWithoutItsAction) {
    std::vector<std::string> described;
    int prepared = 0;
    // Without the prepared-statement action the request is refused.
    ActionSeams seams = installed_action_seams();
    seams.describe = [&](const ActionCall& call) { append_described(call, described); };
    // Installing seams leaves the empty members of the record as they were, so an action can't be
    // removed that way; restoring the whole record with this member null does remove it.
    seams.prepare_prepared_statement = nullptr;
    restore_action_seams(seams);

    // The parsed DESCRIBE stays first in the list and the prepared-statement record is appended by
    // hand, so the test shows that the latter wins although it comes second.
    AntlrActions actions = parse_actions("DESCRIBE a", ParserOpts{});
    Value record = Value::dict();
    record.as_dict().set(Value("action_type"), enum_value(OlvexActionType::PREPARE_PREPARED_STATEMENT));
    actions.actions.push_back(std::make_shared<AntlrAction>(record));
    ExecQueryArgs args;
    args.query = "DESCRIBE a";
    args.reference = "default";
    // exec_query is called directly here, without the request entry that `run` uses, so the test
    // opens the output level itself, under the same name as args.reference.
    set_output_data_stack(Value("default"));
    EXPECT_EQ(code_of([&] { exec_query(actions, args); }), "ACTION-NOT-AVAILABLE");

    seams = {};
    seams.prepare_prepared_statement = [&](const ActionCall&) { ++prepared; };
    install_action_seams(seams);
    exec_query(actions, args);
    EXPECT_EQ(prepared, 1);
    // The list is never cleared, so this covers the refused call too: DESCRIBE ran neither before
    // the refusal nor beside the prepared statement.
    EXPECT_TRUE(described.empty());  // no other action runs
}

TEST_F(PipelineSeams, TheExplainAnswerIsOneJsonRowOfTheHostsLevel) {
    Value rows, columns;
    ActionSeams seams;
    seams.describe = [](const ActionCall&) { add_output_data("entities", Value::list({Value("A\xc3\xa9")})); };
    seams.generate_query_sql_to_return_static_data = [&](const Value& r, const Value& c, LanguageEnum) {
        rows = r;
        columns = c;
        return std::string("SELECT 'static'");
    };
    install_action_seams(seams);
    run("EXPLAIN DESCRIBE a");

    ASSERT_TRUE(rows.is_list());
    ASSERT_EQ(rows.items().size(), 1u);
    // Both query fields are null in the row because it is written before the answer's own SQL and
    // columns are stored in the level; the checks below find them filled. The caller object
    // appears under "user" as its type name.
    EXPECT_EQ(rows.items()[0].as_dict().get_or(Value("OUTPUT")),
              Value("{\"query_sql\": null, \"query_outputs\": null, \"entities\": [\"A\\u00e9\"], \"user\": \"IdentityScope\"}"));
    EXPECT_EQ(columns, Value::list({Value::tuple({Value("OUTPUT"), Value("VARCHAR")})}));
    const Dict& level = outputs().as_dict();
    EXPECT_EQ(level.get_or(Value("query_sql")), Value("SELECT 'static'"));
    EXPECT_EQ(level.get_or(Value("query_outputs")), columns);
    EXPECT_TRUE(level.contains(Value("used_global_properties")));
}

TEST_F(PipelineSeams, TheUsePropertiesGetTheQueryAndReachTheActions) {
    Value seen;
    ActionSeams seams;
    // The step returns only namespace_used. The "query" key checked below is therefore added by
    // the pipeline, and it holds the whole request text, USE statement included.
    seams.use_global_properties = [](const AntlrActions&) {
        Value properties = Value::dict();
        properties.as_dict().set(Value("namespace_used"), Value("VL.T"));
        return properties;
    };
    seams.describe = [&](const ActionCall& call) { seen = call.global_properties; };
    install_action_seams(seams);
    run("USE VL.T; DESCRIBE a");
    ASSERT_TRUE(seen.is_dict());
    EXPECT_EQ(seen.as_dict().get_or(Value("namespace_used")), Value("VL.T"));
    EXPECT_EQ(seen.as_dict().get_or(Value("query")), Value("USE VL.T; DESCRIBE a"));
}

TEST_F(PipelineSeams, AnInstalledMetaprogrammingStepGetsTheRawTextAndItsReplacementIsParsed) {
    const MetaprogrammingSeam saved = installed_metaprogramming();
    std::vector<std::string> tested, replaced, described;
    MetaprogrammingSeam meta;
    meta.query_has_metaprogramming = [&](std::string_view query) {
        tested.emplace_back(query);
        return false;
    };
    meta.replace_metaprogramming_instructions = [&](const std::string& query) -> std::pair<std::string, Value> {
        replaced.push_back(query);
        // Only the FORMAT request keeps its text; any other becomes "describe b", so a described
        // name B proves that the replacement was parsed.
        return {query == "format describe a" ? query : std::string("describe b"), Value::dict()};
    };
    install_metaprogramming(meta);
    ActionSeams seams;
    seams.describe = [&](const ActionCall& call) { append_described(call, described); };
    seams.format_features = [](const ActionCall&) {};
    install_action_seams(seams);
    try {
        // The replaced text is the one parsed, not the cleaned text of the request's own.
        run("describe a");
        EXPECT_EQ(described, std::vector<std::string>{"B"});
        // The FORMAT check hands the host's step the text as written.
        run("format describe a");
    } catch (...) {
        install_metaprogramming(saved);
        throw;
    }
    install_metaprogramming(saved);
    // The plain request goes straight to the replacement; just the FORMAT request is first asked
    // whether it has metaprogramming. Both steps see the lower-case text as written.
    EXPECT_EQ(tested, std::vector<std::string>{"format describe a"});
    EXPECT_EQ(replaced, (std::vector<std::string>{"describe a", "format describe a"}));

    // The built-in steps read the cleaned text they are given as they would
    // read the text they clean themselves.
    for (const std::string query : {"select 1 as x", "const c := 1 select c as x", "select @LITERAL ('x') as x",
                                    "select 'const' as x"}) {
        SCOPED_TRACE(query);
        const std::string cleaned = clean_query(query);
        EXPECT_EQ(query_has_metaprogramming(saved, query, cleaned), saved.query_has_metaprogramming(query));
        const auto direct = [&] { return saved.replace_metaprogramming_instructions(query).first; };
        const auto given = [&] {
            return replace_metaprogramming_instructions(saved, query, cleaned, LanguageEnum::DUCKDB).text;
        };
        // Error codes are compared first, so a query that fails must fail alike on both roads; the
        // texts are compared only when the direct road gives an empty code, meaning nothing was
        // thrown.
        EXPECT_EQ(code_of(given), code_of(direct));
        if (code_of(direct).empty()) EXPECT_EQ(given(), direct());
    }
}

}  // namespace
}  // namespace velmora
