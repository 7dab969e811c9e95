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
Value run_base_only_pass(LocalFeatures& lf, const std::string& name, const ContainerRewriteCall& call, bool& found) {
    found = true;
    if (name == "method_rewrite") method_rewrite(lf);
    else if (name == "rewrite_bind_value") rewrite_bind_value(lf);
    else if (name == "rewrite_bound_feature_definitions") rewrite_bound_feature_definitions(lf, call.strict_mode);
    else found = false;
    return Value();
}

// A container's method: the base-only passes directly, every other pass
// through the fetch driver's seam, as installed there.
Value run_pass(LocalFeatures& lf, const std::string& name, const ContainerRewriteCall& call) {
    bool found = false;
    Value result = run_base_only_pass(lf, name, call, found);
    if (found) return result;
    FetchRewriteContext context;
    context.query_attributes = call.query_attributes.get();
    context.language = call.language.value_or(lf.language().value_or(LanguageEnum::DUCKDB));
    return run_fetch_rewrite(name, lf, context);
}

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
    install_fetch_rewrite("rewrite_eval_const", fetch_step<&rewrite_eval_const>());
    install_fetch_rewrite("rewrite_element_at_key_or_keys", fetch_step<&rewrite_element_at_key_or_keys>());
    install_fetch_rewrite("rewrite_prepared_statements", fetch_step<&rewrite_prepared_statements>());
    install_fetch_rewrite("rewrite_macros", fetch_step<&rewrite_macros>());
    install_fetch_rewrite("rewrite_udfs", fetch_step<&rewrite_udfs>());
    install_container_rewrite_runner(&run_pass);
}

void run_base_container_rewrites(const LocalFeaturesPtr& local_features) {
    LocalFeatures& lf = *local_features;
    run_container_rewrite(lf, "method_rewrite");
    snapshot("method_rewrite", local_features);
    run_container_rewrite(lf, "rewrite_eval_const");
    snapshot("rewrite_eval_const", local_features);
    run_container_rewrite(lf, "rewrite_element_at_key_or_keys");
    run_container_rewrite(lf, "rewrite_bind_value");
    run_container_rewrite(lf, "rewrite_bound_feature_definitions", ContainerRewriteCall::strict(true));
    snapshot("misc rewrites", local_features);
    for (const char* name : {"rewrite_external_table", "rewrite_bind_columns", "external_call_rewrite", "rewrite_related"}) {
        run_container_rewrite(lf, name);
        snapshot(name, local_features);
    }
}

LocalFeaturesPtr merge_feature_rewrites(const LocalFeatures& local_features,
                                        const LocalFeatures& local_features_overwrite) {
    LocalFeaturesPtr both = local_features.union_with(local_features_overwrite);
    Dict merged;
    for (const auto& [name, feature] : both->all_items()) {
        FeaturePtr chosen = local_features_overwrite.get(name);
        if (!chosen) chosen = feature;
        if (!chosen->is_empty()) merged.set(Value(name), Value(chosen));
    }
    return std::make_shared<LocalFeatures>(merged);
}

}  // namespace velmora
