// Shared set-up of the request-context tests: a clean context, a stand-in
// feature container and a log sink that keeps the records.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "shared/local_features_services.hpp"
#include "shared/log.hpp"
#include "shared/request_context.hpp"

namespace velmora::testing_support {

// A feature container stand-in: the shared code only holds containers.
class StubLocalFeatures : public Object {
public:
    std::string type_name() const override { return "LocalFeatures"; }
};

struct CapturedLogs {
    std::vector<LogRecord> records;
};

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_local_features_services({[] { return Value(std::make_shared<StubLocalFeatures>()); }, nullptr, nullptr});
        // Every test starts from a clean context of this thread.
        reset_context_state();
        cv_output_data_stack.set(Value());
        cv_output_data.set(Value());
        cv_local_features_bases.set(Value());
        previous_sink_ = set_log_sink([this](const LogRecord& r) { logs.records.push_back(r); });
    }
    void TearDown() override { set_log_sink(previous_sink_); }

    CapturedLogs logs;

private:
    LogSink previous_sink_;
};

}  // namespace velmora::testing_support
