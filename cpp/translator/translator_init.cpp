/*
 * Connects the translator to the seams through which other code reaches it. The steps that a
 * feature container runs on itself are gathered in one LocalFeaturesSteps record of forwarding
 * lambdas and handed over in a single call; the installers for inference, query plans, display and
 * rewrites then run one after another. No query is translated here.
 */
#include "translator/translator_init.hpp"

#include "shared/errors.hpp"
#include "translator/attribute_inference.hpp"
#include "translator/dependencies.hpp"
#include "translator/inference/inference_driver.hpp"
#include "translator/inference/typing_seal.hpp"
#include "translator/layering.hpp"
#include "translator/local_function_loading.hpp"
#include "translator/query/query_assembly.hpp"
#include "translator/query/plan_display.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/extension_rewrites.hpp"
#include "translator/query/transform_c.hpp"
#include "translator/query/transform_l.hpp"
#include "translator/query/transform_u.hpp"
#include "translator/rewrites/table_rewrites.hpp"
#include "translator/rewrites/external_table.hpp"
#include "translator/rewrites/passes.hpp"
#include "translator/rewrites/rewrite_variants.hpp"

namespace velmora {

void initialize_translator() {
    LocalFeaturesSteps steps;
    // The step lambdas capture nothing and work only on the container passed to them, so they stay
    // valid after this function returns.
    steps.load_features = [](LocalFeatures& lf, const std::vector<std::string>& names) {
        load_missing_features(lf, names);
    };
    steps.load_functions_in_local_function_registry = [](LocalFeatures& lf) {
        load_functions_in_local_function_registry(lf);
    };
    steps.infer_attributes = [](LocalFeatures& lf, const std::vector<std::string>& names,
                                std::optional<bool> follow) { infer_attributes(lf, names, follow); };
    steps.compute_features_per_layer = [](LocalFeatures& lf, const std::shared_ptr<Dict>& additional,
                                          std::optional<bool> follow) {
        // The layering gets a plain pointer, null when `additional` is empty; the caller's
        // shared_ptr keeps the dictionary alive during the call.
        return Value(compute_container_layers(lf, additional.get(), follow));
    };
    steps.seal_typing = [](LocalFeatures& lf) { inference::seal_typing(lf); };
    // Assign a new step above this call, while the record is still being filled.
    install_local_features_steps(steps);
    inference::initialize_inference();
    install_query_plan_steps();
    install_display_json_writer();
    install_core_rewrites();
    install_table_rewrites();
    install_transform_l_generators();
    install_transform_u_generators();
    install_transform_ac_generators();
    install_source_rewrites();
    install_variant_rewrites();
    install_extension_rewrites();
}

}  // namespace velmora
