// Format-before-execution: a host request is run in its formatted form, once,
// and the re-run never touches the process-wide settings that other requests
// read. The formatter and the answering action are stand-ins installed in
// their seams (the FORMAT and DESCRIBE actions are other parts of the engine).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "actions/actions_fixture.hpp"
#include "shared/format_settings.hpp"
#include "support/test_support.hpp"

namespace velmora {
namespace {

class FormatBeforeExec : public testing_support::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        ActionSeams seams;
        seams.get_formatted_query = [this](const AntlrActions&, const GetFeatureDetailsFromAntlrActionsOutput&, int64_t,
                                           bool, const std::vector<std::string>&, bool) -> std::optional<std::string> {
            ++formatter_calls;
            enabled_seen_while_formatting = format_before_exec()->enabled.load();
            return formatted;
        };
        seams.describe = [this](const ActionCall& call) {
            append_described(call, described);
            enabled_seen_while_running = format_before_exec()->enabled.load();
            if (fail_in_action) throw UserException("ACTION-FAILED", "the action failed");
        };
        install_action_seams(seams);
        format_before_exec()->enabled = true;
    }
    void TearDown() override {
        format_before_exec()->enabled = false;
        RequestTest::TearDown();
    }

    std::optional<std::string> formatted = "DESCRIBE formatted_name";
    int formatter_calls = 0;
    bool enabled_seen_while_formatting = false;
    bool enabled_seen_while_running = false;
    bool fail_in_action = false;
    std::vector<std::string> described;
};

TEST_F(FormatBeforeExec, RunsTheFormattedTextOnceAndKeepsTheSettingsAsTheHostSetThem) {
    run("DESCRIBE original_name");
    EXPECT_EQ(formatter_calls, 1);  // the re-run does not format again
    EXPECT_EQ(described, (std::vector<std::string>{"FORMATTED_NAME"}));
    EXPECT_TRUE(enabled_seen_while_running);  // other requests may still format meanwhile
    EXPECT_TRUE(format_before_exec()->enabled.load());
    const Dict& level = outputs().as_dict();
    EXPECT_EQ(level.get_or(Value("format_before_exec_original")), Value("DESCRIBE original_name"));
    EXPECT_EQ(level.get_or(Value("format_before_exec_formatted")), Value("DESCRIBE formatted_name"));
}

TEST_F(FormatBeforeExec, WithoutAFormattedTextTheQueryRunsAsWritten) {
    formatted.reset();
    run("DESCRIBE original_name");
    EXPECT_EQ(formatter_calls, 1);
    EXPECT_EQ(described, (std::vector<std::string>{"ORIGINAL_NAME"}));
    EXPECT_FALSE(outputs().as_dict().contains(Value("format_before_exec_original")));
}

TEST_F(FormatBeforeExec, OnlyTheHostsOwnRequestIsFormatted) {
    run("DESCRIBE original_name", "nested");
    EXPECT_EQ(formatter_calls, 0);
    EXPECT_EQ(described, (std::vector<std::string>{"ORIGINAL_NAME"}));
}

TEST_F(FormatBeforeExec, AFailingReRunLeavesFormattingOnForTheNextRequest) {
    fail_in_action = true;
    EXPECT_EQ(testing_support::code_of([&] { run("DESCRIBE original_name"); }), "ACTION-FAILED");
    fail_in_action = false;
    fresh_context();
    run("DESCRIBE second");
    EXPECT_EQ(formatter_calls, 2);  // the failed re-run did not leave the request state behind
}

TEST_F(FormatBeforeExec, AReRunInOneThreadDoesNotStopAnotherThreadFromFormatting) {
    // Thread A's action runs while its re-run is in progress; thread B formats
    // its own request meanwhile.
    std::vector<std::string> b_described;
    int b_formatter_calls_before = 0;
    ActionSeams seams;
    seams.describe = [&](const ActionCall& call) {
        append_described(call, described);
        if (described.size() == 1) {
            b_formatter_calls_before = formatter_calls;
            std::thread other([&] {
                cv_user_context.set(Value(std::make_shared<testing_support::Caller>()));
                run("DESCRIBE from_thread_b");
            });
            other.join();
        }
    };
    install_action_seams(seams);
    run("DESCRIBE from_thread_a");
    EXPECT_EQ(formatter_calls, b_formatter_calls_before + 1);  // thread B formatted its request
    EXPECT_EQ(described, (std::vector<std::string>{"FORMATTED_NAME", "FORMATTED_NAME"}));
}

}  // namespace
}  // namespace velmora
