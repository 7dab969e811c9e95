/*
 * Checks the table of rewrite steps used by the fetch: the order of their names, the exchange of
 * one step for another, and the refusal when a needed step is absent. install_fetch_rewrite hands
 * back the step it replaces, and run_fetch_rewrite runs a pass on a container. The table outlives
 * a test, so the tests that empty a slot put the earlier step back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "shared/exceptions.hpp"
#include "translator/fetch.hpp"

namespace velmora {
namespace {

TEST(FetchRewrites, RunInTheDriversOrder) {
    const std::vector<std::string> expected{
        "rewrite_eval_const",    "rewrite_element_at_key_or_keys", "rewrite_external_table",
        "rewrite_bind_columns",  "external_call_rewrite",          "rewrite_related",
        "rewrite_prepared_statements", "rewrite_macros",           "rewrite_udfs",
        "rewrite_variants",      "full_table_rewrite",             "agg_transform_rewrite",
        "rewrite_features_extend", "transform_u_rewrite",          "merge_join_rewrite",
        "rewrite_features_tables"};
    EXPECT_EQ(fetch_rewrite_names(), expected);
}

TEST(FetchRewrites, InstallReplacesAndAnEmptyStepRemoves) {
    // The container's own passes are no step of the driver.
    EXPECT_THROW(install_fetch_rewrite(RewritePass::METHOD_REWRITE, FetchRewriteStep{}), std::invalid_argument);
    LocalFeatures empty;
    // Running such a pass is refused as well, even on an empty container.
    EXPECT_THROW(run_fetch_rewrite(RewritePass::REWRITE_BIND_VALUE, empty, FetchRewriteContext{}), std::invalid_argument);

    int calls = 0;
    // The step holds calls by reference, so it must be out of the table before this test returns.
    FetchRewriteStep counting = [&calls](LocalFeatures&, const FetchRewriteContext&) {
        ++calls;
        return Value();
    };
    // Start from nothing installed, and put back what start-up installed.
    const FetchRewriteStep at_start = install_fetch_rewrite(RewritePass::REWRITE_RELATED, FetchRewriteStep{});
    // The slot was emptied just before, so the function handed back is empty and reads as false.
    EXPECT_FALSE(install_fetch_rewrite(RewritePass::REWRITE_RELATED, counting));
    FetchRewriteStep previous = install_fetch_rewrite(RewritePass::REWRITE_RELATED, FetchRewriteStep{});
    ASSERT_TRUE(previous);
    LocalFeatures lf;
    // Calling the returned step directly takes calls from 0 to 1, which shows it is the one
    // installed above.
    previous(lf, FetchRewriteContext{});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(install_fetch_rewrite(RewritePass::REWRITE_RELATED, FetchRewriteStep{}));  // nothing left to replace
    install_fetch_rewrite(RewritePass::REWRITE_RELATED, at_start);
}

// The passes installed at start-up, taken out one at a time: a container
// holding a feature of the function each one rewrites is then refused.
TEST(FetchRewrites, EachInstalledPassIsMissedWhereItsFunctionIs) {
    const std::vector<std::pair<RewritePass, std::string>> needs{
        {RewritePass::REWRITE_EVAL_CONST, "EVAL_CONST"},
        {RewritePass::REWRITE_ELEMENT_AT_KEY_OR_KEYS, "ELEMENTS_AT_KEY"},
        {RewritePass::REWRITE_PREPARED_STATEMENTS, "PREPARED_STATEMENT"},
        {RewritePass::REWRITE_MACROS, "POTENTIAL_MACRO_OR_UDF"},
        {RewritePass::REWRITE_UDFS, "POTENTIAL_MACRO_OR_UDF"},
    };
    for (const auto& [pass, function] : needs) {
        const std::string rewrite(rewrite_pass_name(pass));
        FetchRewriteStep installed = install_fetch_rewrite(pass, FetchRewriteStep{});
        ASSERT_TRUE(installed) << rewrite;
        LocalFeatures plain;
        plain.set("A", std::make_shared<Feature>("A", "ADD"));
        // A container that has no use for the absent step still passes: its one feature calls ADD.
        EXPECT_NO_THROW(run_fetch_rewrite(pass, plain, FetchRewriteContext{})) << rewrite;
        LocalFeatures needing;
        needing.set("X", std::make_shared<Feature>("X", function));
        try {
            run_fetch_rewrite(pass, needing, FetchRewriteContext{});
            // Reached only when nothing was thrown, so a missing refusal fails the test too.
            ADD_FAILURE() << rewrite << " let " << function << " through";
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "REWRITE-NOT-AVAILABLE");
            EXPECT_EQ(e.message(), "The rewrite " + rewrite + " is not available yet: feature X calls " + function);
        }
        // Restored before the next pair, so the macro and UDF passes, which answer to the same
        // function, are each tried with the other in place.
        install_fetch_rewrite(pass, installed);
    }
}

}  // namespace
}  // namespace velmora
