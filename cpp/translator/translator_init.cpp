#include "translator/translator_init.hpp"

#include "shared/errors.hpp"
#include "translator/attribute_inference.hpp"
#include "translator/dependencies.hpp"
#include "translator/layering.hpp"
#include "translator/local_function_loading.hpp"
#include "translator/query/query_assembly.hpp"

namespace velmora {

namespace {

std::vector<std::string> setting_names(const Value& setting, const char* what) {
    if (setting.is_none()) return {};
    if (!setting.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + setting.type_name());
    std::vector<std::string> out;
    for (const Value& v : setting.items()) {
        if (!v.is_text()) throw TypeError(std::string(what) + " must hold str, not " + v.type_name());
        out.push_back(v.as_str());
    }
    return out;
}

}  // namespace

void initialize_translator() {
    LocalFeaturesSteps steps;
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
        return Value(compute_features_per_layer(setting_names(lf.final_nodes, "final_nodes"), lf,
                                                setting_names(lf.intermediary_nodes, "intermediary_nodes"),
                                                setting_names(lf.isolated_features, "isolated_features"),
                                                additional.get(), follow));
    };
    install_local_features_steps(steps);
    install_query_plan_steps();
}

}  // namespace velmora
