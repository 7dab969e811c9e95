/*
 * Keeps the single process-wide runner and forwards each pass request to it. Installing and
 * fetching the runner share one mutex, but the pass itself runs outside it.
 */
#include "datamodel/expr_and_features/container_rewrites.hpp"

#include <mutex>
#include <stdexcept>

namespace velmora {

namespace {

std::mutex runner_mutex;
ContainerRewriteRunner& runner_slot() {
    static ContainerRewriteRunner runner;
    return runner;
}

// Indexed by RewritePass, so names and enumerators must be added or moved together; a name left
// out at the end would read as an empty view.
constexpr std::string_view kPassNames[REWRITE_PASS_COUNT] = {
    "method_rewrite",
    "rewrite_eval_const",
    "rewrite_element_at_key_or_keys",
    "rewrite_bind_value",
    "rewrite_bound_feature_definitions",
    "rewrite_external_table",
    "rewrite_bind_columns",
    "external_call_rewrite",
    "rewrite_related",
    "rewrite_prepared_statements",
    "rewrite_macros",
    "rewrite_udfs",
    "rewrite_variants",
    "full_table_rewrite",
    "agg_transform_rewrite",
    "rewrite_features_extend",
    "transform_u_rewrite",
    "merge_join_rewrite",
    "rewrite_features_tables",
};

}  // namespace

std::string_view rewrite_pass_name(RewritePass pass) { return kPassNames[static_cast<std::size_t>(pass)]; }

ContainerRewriteRunner install_container_rewrite_runner(ContainerRewriteRunner runner) {
    std::lock_guard lock(runner_mutex);
    // The slot is assigned right after the move, since a moved-from std::function has an
    // unspecified state.
    ContainerRewriteRunner previous = std::move(runner_slot());
    runner_slot() = std::move(runner);
    return previous;
}

Value run_container_rewrite(LocalFeatures& local_features, RewritePass pass, const ContainerRewriteCall& call) {
    // The runner is copied under the lock and called after its release, so a pass may start
    // another pass or install a runner without deadlocking on the non-recursive mutex. The copy
    // also outlives a replacement made meanwhile.
    ContainerRewriteRunner runner;
    {
        std::lock_guard lock(runner_mutex);
        runner = runner_slot();
    }
    if (!runner) throw std::logic_error("the engine has not installed the container's rewrite passes");
    return runner(local_features, pass, call);
}

}  // namespace velmora
