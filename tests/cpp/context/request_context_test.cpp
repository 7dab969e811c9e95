/*
 * Checks the state a request keeps in context variables: output levels, base containers, the bound
 * registry store, the debug flag, the user and the database connection. Output levels form a stack
 * whose names join into a reference, and that reference selects both the base container and the
 * request switches. Other tests follow tokens, scopes and threads to show who may restore a value
 * and who sees it. The last group runs reset_context_state, which SetUp has already called once,
 * and checks its order of steps and what remains when one of them throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "context_fixture.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

using RequestContext = testing_support::ContextTest;

// A DuckDB connection stand-in that counts its closes and may fail.
class FakeConnection : public Object {
public:
    explicit FakeConnection(bool fail) : fail_(fail) {}
    std::string type_name() const override { return "DuckDBPyConnection"; }
    Value call_method(std::string_view name, const ValueList&, const Dict&) override {
        // Calls other than close go to the base class, with their arguments dropped.
        if (name != "close") return Object::call_method(name, {}, Dict());
        // Counted before the possible throw, so a failed close still shows as an attempt.
        ++closes;
        if (fail_) throw std::runtime_error("already closed");
        return Value();
    }
    int closes = 0;

private:
    bool fail_;
};

TEST_F(RequestContext, OutputLevelsNestAndJoinWithDots) {
    EXPECT_EQ(get_current_reference(), "");
    set_output_data_stack(Value("default"));
    // The optional argument is joined to the result only; the next line shows that no level was
    // pushed.
    EXPECT_EQ(get_current_reference(Value("eval_const_rewrite")), "default.eval_const_rewrite");
    EXPECT_EQ(get_current_reference(), "default");
    // Kept to show later that pushing and popping replace the stored list instead of editing it.
    Value before = get_output_data_stack();
    set_output_data_stack(Value("eval_const_rewrite"));
    EXPECT_EQ(get_current_reference(), "default.eval_const_rewrite");
    // Names are joined as they are.
    set_output_data_stack(Value("a.b"));
    EXPECT_EQ(get_current_reference(), "default.eval_const_rewrite.a.b");
    pop_output_data_stack();
    pop_output_data_stack();
    EXPECT_EQ(get_current_reference(), "default");
    // A list obtained earlier is never changed in place.
    EXPECT_EQ(before, Value::list({Value("default")}));
    pop_output_data_stack();
    pop_output_data_stack();  // empty: nothing happens
    EXPECT_EQ(get_output_data_stack(), Value::list());
}

// Each switch belongs to the whole reference: a level above or below the
// exempt one is a plain query again.
TEST_F(RequestContext, SwitchesFollowTheWholeReference) {
    struct Case {
        const char* reference;
        bool unbound, nondeterministic;
    };
    const Case cases[] = {
        {"show_create", true, false},
        {"persistence_prepared_statement.select", true, false},
        {"default.persistence_prepared_statement.persistence_prepared_statement", true, false},
        {"default.eval_const_rewrite", false, true},
        {"default.meta_evaluation", false, true},
        {"default.show_create", false, false},
        {"show_create.x", false, false},
        {"default.persistence_prepared_statement", false, false},
        {"eval_const_rewrite", false, false},
        {"default.meta_evaluation.inner", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // A near miss must not match: default.meta_evaluation is exempt, while
        // default.meta_evaluation.inner is not, and eval_const_rewrite needs default in front.
        const RequestSwitches switches = request_switches_of(c.reference);
        EXPECT_EQ(switches.unbound_features_allowed, c.unbound) << c.reference;
        EXPECT_EQ(switches.nondeterministic_functions_allowed, c.nondeterministic) << c.reference;
    }
    set_output_data_stack(Value("default"));
    set_output_data_stack(Value("meta_evaluation"));
    EXPECT_TRUE(current_request_switches().nondeterministic_functions_allowed);
    // Pushing one more level changes the reference, so the exemption ends without any explicit
    // switch-off.
    set_output_data_stack(Value("inner"));
    EXPECT_FALSE(current_request_switches().nondeterministic_functions_allowed);
}

TEST_F(RequestContext, WrongKindsAreRefusedBeforeAnythingChanges) {
    set_output_data_stack(Value("default"));
    EXPECT_THROW(set_output_data_stack(Value(1)), TypeError);
    EXPECT_THROW(get_current_reference(Value(1)), TypeError);
    EXPECT_EQ(get_current_reference(), "default");
    // Setting the variable directly goes past the check in set_output_data_stack, so the wrong
    // kind is found only when the reference is built.
    cv_output_data_stack.set(Value("default"));
    EXPECT_THROW(get_current_reference(), TypeError);
    cv_local_features_bases.set(Value::list());
    EXPECT_THROW(get_local_features_base(), TypeError);
}

TEST_F(RequestContext, BaseContainersAreKeptPerReference) {
    Value empty1 = get_local_features_base();
    Value empty2 = get_local_features_base();
    // With no base stored for the reference, every call returns a new container and does not keep
    // it. Callers that need a lasting one have to store it, as done below with
    // set_local_features_base.
    EXPECT_NE(empty1.as_object().get(), empty2.as_object().get());
    EXPECT_TRUE(is_local_features(empty1));

    set_output_data_stack(Value("default"));
    Value base = new_local_features();
    set_local_features_base(base);
    EXPECT_EQ(get_local_features_base().as_object().get(), base.as_object().get());
    set_output_data_stack(Value("eval_const_rewrite"));
    // The deeper level has no base of its own and does not inherit the one stored under default.
    EXPECT_NE(get_local_features_base().as_object().get(), base.as_object().get());
    pop_output_data_stack();
    // The base stayed under its reference while another level was on top, so popping back finds
    // the same object again.
    EXPECT_EQ(get_local_features_base().as_object().get(), base.as_object().get());
}

TEST_F(RequestContext, ScopesNestAndRestoreWhenLeftByAnError) {
    Value a("store A"), b("store B");
    {
        auto outer = registry_store_scope(a);
        try {
            // Unwinding destroys the inner scope before the handler runs, so store A is bound
            // again by the time of the check after it.
            auto inner = registry_store_scope(b);
            EXPECT_EQ(get_registry_store(), b);
            throw std::runtime_error("boom");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(get_registry_store(), a);
        // The reset leaves what a scope bound.
        reset_context_state();
        EXPECT_EQ(get_registry_store(), a);
    }
    // Leaving the outer scope restores the state from before both scopes, which is no store at
    // all.
    EXPECT_TRUE(get_registry_store().is_none());
}

TEST_F(RequestContext, TokensRestoreOnceAndOnlyInTheirContext) {
    ContextToken token = cv_debug_mode.set(Value(true));
    std::thread other([&] {
        // The token belongs to the context of the thread that called set, so another thread is
        // refused. The refusal does not use the token up, as the reset after the join still
        // succeeds.
        EXPECT_THROW(cv_debug_mode.reset(token), ValueError);
    });
    other.join();
    EXPECT_EQ(cv_debug_mode.get(), Value(true));
    cv_debug_mode.reset(token);
    EXPECT_EQ(cv_debug_mode.get(), Value(false));
    // A token works once; a second reset fails even in its own context.
    EXPECT_THROW(cv_debug_mode.reset(token), ValueError);
}

TEST_F(RequestContext, ThreadsStartFromTheDefaults) {
    set_output_data_stack(Value("default"));
    cv_debug_mode.set(Value(true));
    // The thread fills these through references, so they may be read only after the join.
    Value seen_stack, seen_debug, seen_calls;
    std::thread other([&] {
        seen_stack = get_output_data_stack();
        seen_debug = cv_debug_mode.get();
        seen_calls = cv_call_stack.get();
        set_output_data_stack(Value("other"));
    });
    other.join();
    // A new thread has no stack value at all, whereas reset_context_state leaves an empty list.
    EXPECT_TRUE(seen_stack.is_none());
    EXPECT_EQ(seen_debug, Value(false));
    // The default call stack is one list for the whole process.
    EXPECT_EQ(seen_calls.identity(), cv_call_stack.default_value().identity());
    // The level pushed in the other thread stays there.
    EXPECT_EQ(get_current_reference(), "default");
}

TEST_F(RequestContext, ResetRestoresStartingStateAndClosesConnection) {
    auto connection = std::make_shared<FakeConnection>(false);
    cv_user_context.set(Value("someone"));
    cv_local_function_registry.set(Value("registry"));
    cv_debug_mode.set(Value(true));
    cv_syntax_policy.set(Value("collector"));
    cv_duckdb_connection.set(Value(connection));
    set_output_data_stack(Value("default"));
    set_local_features_base(new_local_features());

    reset_context_state();
    EXPECT_THROW(get_current_identity_required(), ApplicationException);
    EXPECT_TRUE(cv_local_function_registry.get().is_none());
    EXPECT_EQ(cv_debug_mode.get(), Value(false));
    EXPECT_EQ(get_output_data_stack(), Value::list());
    EXPECT_EQ(cv_output_data.get(), Value::dict());
    EXPECT_EQ(cv_local_features_bases.get(), Value::dict());
    EXPECT_EQ(cv_call_stack.get(), Value::list());
    // The reset installs a new list. Handing out the default itself would let a change made in one
    // request show up in every thread that starts from that default.
    EXPECT_NE(cv_call_stack.get().identity(), cv_call_stack.default_value().identity());
    EXPECT_TRUE(cv_syntax_policy.get().is_none());
    EXPECT_EQ(connection->closes, 1);
    EXPECT_TRUE(cv_duckdb_connection.get().is_none());
    // A close that succeeds leaves no log record; the failing case is tested next.
    EXPECT_TRUE(logs.records.empty());
}

TEST_F(RequestContext, FailingCloseIsLoggedAndAbsorbed) {
    auto connection = std::make_shared<FakeConnection>(true);
    cv_duckdb_connection.set(Value(connection));
    reset_context_state();
    EXPECT_EQ(connection->closes, 1);
    // The variable is cleared even though close threw, so a later reset does not try the same
    // connection again.
    EXPECT_TRUE(cv_duckdb_connection.get().is_none());
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].logger, "velmora._engine.shared.context_state");
    EXPECT_EQ(logs.records[0].level, LogLevel::DEBUG);
    EXPECT_EQ(logs.records[0].event, "Failed to close DuckDB connection during context reset");
    EXPECT_TRUE(logs.records[0].fields.as_dict().empty());
}

TEST_F(RequestContext, ResetStopsAtTheFailingStep) {
    auto connection = std::make_shared<FakeConnection>(false);
    cv_duckdb_connection.set(Value(connection));
    cv_debug_mode.set(Value(true));

    // The strict-syntax reset cannot be obtained: nothing changes.
    auto installed =
        set_syntax_policy_reset_resolver([]() -> std::function<void()> { throw std::runtime_error("no module"); });
    // The resolver is asked before the first change, which is why the debug flag is still true.
    EXPECT_THROW(reset_context_state(), std::runtime_error);
    EXPECT_EQ(cv_debug_mode.get(), Value(true));

    // It fails when called: earlier steps are done, the connection stays.
    set_syntax_policy_reset_resolver([] { return std::function<void()>([] { throw std::runtime_error("x"); }); });
    EXPECT_THROW(reset_context_state(), std::runtime_error);
    EXPECT_EQ(cv_debug_mode.get(), Value(false));
    // The flag has been cleared but close was not called, so the syntax policy reset runs between
    // these two steps. An error there keeps the connection available for a later reset.
    EXPECT_EQ(connection->closes, 0);
    EXPECT_EQ(cv_duckdb_connection.get().as_object().get(), connection.get());
    // The earlier resolver must go back, because SetUp of each following test calls
    // reset_context_state and would meet the throwing one.
    set_syntax_policy_reset_resolver(std::move(installed));
}

TEST_F(RequestContext, RequiredIdentity) {
    // A try block is used because both the code and the message are checked, which EXPECT_THROW
    // alone does not allow.
    try {
        get_current_identity_required();
        FAIL();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "UNAUTHORIZED");
        EXPECT_EQ(e.message(), "User context is required but not set");
    }
    cv_user_context.set(Value("someone"));
    EXPECT_EQ(get_current_identity_required(), Value("someone"));
    EXPECT_EQ(get_user_context(), Value("someone"));
}

}  // namespace
}  // namespace velmora
