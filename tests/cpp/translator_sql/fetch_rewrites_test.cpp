#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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
    EXPECT_THROW(install_fetch_rewrite("no_such_rewrite", FetchRewriteStep{}), std::invalid_argument);

    int calls = 0;
    FetchRewriteStep counting = [&calls](LocalFeatures&, const FetchRewriteContext&) {
        ++calls;
        return Value();
    };
    // Start from nothing installed, and put back what start-up installed.
    const FetchRewriteStep at_start = install_fetch_rewrite("rewrite_related", FetchRewriteStep{});
    EXPECT_FALSE(install_fetch_rewrite("rewrite_related", counting));
    FetchRewriteStep previous = install_fetch_rewrite("rewrite_related", FetchRewriteStep{});
    ASSERT_TRUE(previous);
    LocalFeatures lf;
    previous(lf, FetchRewriteContext{});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(install_fetch_rewrite("rewrite_related", FetchRewriteStep{}));  // nothing left to replace
    install_fetch_rewrite("rewrite_related", at_start);
}

}  // namespace
}  // namespace velmora
