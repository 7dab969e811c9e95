/*
 * Runs rewrite passes on a feature container, choosing for each whether to call it directly or
 * through the fetch driver. install_core_rewrites puts five passes into the driver and installs
 * run_pass as the runner for container rewrites, so it has to run before
 * run_base_container_rewrites, which works through a fixed chain by way of that runner. Between
 * steps the chain writes the container to the output data. merge_feature_rewrites is independent
 * of the chain and lays one container over another.
 */
#include "translator/rewrites/passes.hpp"

#include "datamodel/expr_and_features/container_rewrites.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "shared/output_data.hpp"
#include "translator/fetch.hpp"
#include "translator/rewrites/call_rewrites.hpp"
#include "translator/rewrites/constant_evaluation.hpp"
#include "translator/rewrites/method_rewrite.hpp"
#include "translator/rewrites/rewrite_misc.hpp"

namespace velmora {

namespace {

// The passes the fetch driver does not run: they are reached only here.
bool run_base_only_pass(LocalFeatures& lf, RewritePass pass, const ContainerRewriteCall& call) {
    // The result tells run_pass whether the pass was handled here; false sends it on to the fetch
    // driver.
    switch (pass) {
        case RewritePass::METHOD_REWRITE: method_rewrite(lf); return true;
        case RewritePass::REWRITE_BIND_VALUE: rewrite_bind_value(lf); return true;
        case RewritePass::REWRITE_BOUND_FEATURE_DEFINITIONS:
            rewrite_bound_feature_definitions(lf, call.strict_mode);
            return true;
        default: return false;
    }
}

// A container's method: the base-only passes directly, every other pass
// through the fetch driver's seam, as installed there.
Value run_pass(LocalFeatures& lf, RewritePass pass, const ContainerRewriteCall& call) {
    if (run_base_only_pass(lf, pass, call)) return Value();
    FetchRewriteContext context;
    // A borrowed pointer: the context is used only during this call, while the call object still
    // owns the attributes. It is null if the call brought none.
    context.query_attributes = call.query_attributes.get();
    // The caller's language comes first, then the container's own, then DuckDB.
    context.language = call.language.value_or(lf.language().value_or(LanguageEnum::DUCKDB));
    return run_fetch_rewrite(pass, lf, context);
}

// The pass is a template argument, so the lambda captures nothing and one adapter serves every
// pass that takes only the container.
template <void (*Pass)(LocalFeatures&)>
FetchRewriteStep fetch_step() {
    return [](LocalFeatures& lf, const FetchRewriteContext&) {
        Pass(lf);
        return Value();
    };
}

void snapshot(const std::string& after, const LocalFeaturesPtr& lf) {
    add_output_data("local_features_base after " + after, Value(lf));
}

}  // namespace

void install_core_rewrites() {
    install_fetch_rewrite(RewritePass::REWRITE_EVAL_CONST, fetch_step<&rewrite_eval_const>());
    install_fetch_rewrite(RewritePass::REWRITE_ELEMENT_AT_KEY_OR_KEYS, fetch_step<&rewrite_element_at_key_or_keys>());
    install_fetch_rewrite(RewritePass::REWRITE_PREPARED_STATEMENTS, fetch_step<&rewrite_prepared_statements>());
    install_fetch_rewrite(RewritePass::REWRITE_MACROS, fetch_step<&rewrite_macros>());
    install_fetch_rewrite(RewritePass::REWRITE_UDFS, fetch_step<&rewrite_udfs>());
    install_container_rewrite_runner(&run_pass);
}

void run_base_container_rewrites(const LocalFeaturesPtr& local_features) {
    LocalFeatures& lf = *local_features;
    run_container_rewrite(lf, RewritePass::METHOD_REWRITE);
    snapshot("method_rewrite", local_features);
    run_container_rewrite(lf, RewritePass::REWRITE_EVAL_CONST);
    snapshot("rewrite_eval_const", local_features);
    run_container_rewrite(lf, RewritePass::REWRITE_ELEMENT_AT_KEY_OR_KEYS);
    run_container_rewrite(lf, RewritePass::REWRITE_BIND_VALUE);
    run_container_rewrite(lf, RewritePass::REWRITE_BOUND_FEATURE_DEFINITIONS, ContainerRewriteCall::strict(true));
    snapshot("misc rewrites", local_features);
    for (const RewritePass pass : {RewritePass::REWRITE_EXTERNAL_TABLE, RewritePass::REWRITE_BIND_COLUMNS,
                                   RewritePass::EXTERNAL_CALL_REWRITE, RewritePass::REWRITE_RELATED}) {
        run_container_rewrite(lf, pass);
        snapshot(std::string(rewrite_pass_name(pass)), local_features);
    }
}

LocalFeaturesPtr merge_feature_rewrites(const LocalFeatures& local_features,
                                        const LocalFeatures& local_features_overwrite) {
    // The union supplies the names to visit; which feature stands under a name is decided in the
    // loop, where the overwrite is asked first.
    LocalFeaturesPtr both = local_features.union_with(local_features_overwrite);
    Dict merged;
    for (const auto& [name, feature] : both->all_items()) {
        FeaturePtr chosen = local_features_overwrite.get(name);
        if (!chosen) chosen = feature;
        // The test is made on the chosen feature, so an empty one in the overwrite removes the
        // name even if the other container has a real feature there.
        if (!chosen->is_empty()) merged.set(Value(name), Value(chosen));
    }
    return std::make_shared<LocalFeatures>(merged);
}

}  // namespace velmora
