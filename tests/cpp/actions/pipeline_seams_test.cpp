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
#include "support/test_support.hpp"

namespace velmora {
namespace {

using testing_support::code_of;

class PipelineSeams : public testing_support::RequestTest {};

TEST_F(PipelineSeams, APreparedStatementRunsAloneAndIsRefusedWithoutItsAction) {
    std::vector<std::string> described;
    int prepared = 0;
    // Without the prepared-statement action the request is refused.
    ActionSeams seams = installed_action_seams();
    seams.describe = [&](const ActionCall& call) { append_described(call, described); };
    seams.prepare_prepared_statement = nullptr;
    restore_action_seams(seams);

    AntlrActions actions = parse_actions("DESCRIBE a", ParserOpts{});
    Value record = Value::dict();
    record.as_dict().set(Value("action_type"), enum_value(OlvexActionType::PREPARE_PREPARED_STATEMENT));
    actions.actions.push_back(std::make_shared<AntlrAction>(record));
    ExecQueryArgs args;
    args.query = "DESCRIBE a";
    args.reference = "default";
    set_output_data_stack(Value("default"));
    EXPECT_EQ(code_of([&] { exec_query(actions, args); }), "ACTION-NOT-AVAILABLE");

    seams = {};
    seams.prepare_prepared_statement = [&](const ActionCall&) { ++prepared; };
    install_action_seams(seams);
    exec_query(actions, args);
    EXPECT_EQ(prepared, 1);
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

}  // namespace
}  // namespace velmora
