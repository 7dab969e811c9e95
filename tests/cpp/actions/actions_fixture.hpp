// Shared set-up of the request-road tests: a clean context of this thread
// with a caller, the installed action seams put back after each test, and one
// request through the entry.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "actions/action_seams.hpp"
#include "actions/orchestrator.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"

namespace velmora::testing_support {

// The caller's identity as the host binds it.
class Caller : public Object {
public:
    std::string type_name() const override { return "IdentityScope"; }
    bool get_attr(std::string_view name, Value& out) const override {
        if (name != "id" && name != "project_id") return false;
        out = Value("tester");
        return true;
    }
};

class RequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_context();
        saved_seams_ = installed_action_seams();
    }
    void TearDown() override { restore_action_seams(saved_seams_); }

    static void fresh_context() {
        reset_context_state();
        cv_output_data_stack.set(Value());
        cv_output_data.set(Value());
        cv_user_context.set(Value(std::make_shared<Caller>()));
    }

    static Value run(const std::string& query, const std::string& reference = "default") {
        QueryRequest request;
        request.query = query;
        request.language = LanguageEnum::DUCKDB;
        request.reference = reference;
        return query_vl_helper(request);
    }

    static Value outputs(const std::string& level = "default") {
        return read_output_data().as_dict().get_or(Value(level));
    }

    // The names a DESCRIBE statement lists, upper-cased by the parse.
    static void append_described(const ActionCall& call, std::vector<std::string>& into) {
        for (const auto& action : call.actions.actions)
            for (const Value& name : action->get(Value("entities"), Value::list()).items()) into.push_back(name.as_str());
    }

private:
    ActionSeams saved_seams_;
};

}  // namespace velmora::testing_support
