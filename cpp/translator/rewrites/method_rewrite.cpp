#include "translator/rewrites/method_rewrite.hpp"

#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

const std::vector<std::pair<std::string, std::string>>& method_to_function() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"UNNEST", "TRANSFORM_U"},
        {"LAMBDA", "TRANSFORM_L"},
        {"CORRELATED", "TRANSFORM_C"},
        {"ARRAY", "TRANSFORM_A"},
    };
    return table;
}

namespace {

std::string function_for_method(const Expr& method) {
    if (method.is_empty() || method.get_value().is_none()) return "TRANSFORM_U";
    const std::string value = method.get_value_str();
    std::string valid;
    for (const auto& [key, function] : method_to_function()) {
        if (key == value) return function;
        valid += (valid.empty() ? "" : ", ") + key;
    }
    throw UserException("TRANSFORM-METHOD-NOT-FOUND",
                        "TRANSFORM method '" + value + "' is not recognized. Valid methods: " + valid);
}

}  // namespace

void method_rewrite(LocalFeatures& local_features) {
    // Asked of every base container: the features are copied out only when one is rewritten.
    if (!rewrites::any_feature_calls(local_features, {"TRANSFORM"})) return;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "TRANSFORM") continue;
        ExprPtr method = get_feature_param(name, "method", local_features);
        feature->function = function_for_method(*method);
        feature->params->erase(Value("method"));
        // TRANSFORM's own signature types it as an array of rows without
        // fields, which a stored definition carries: the method's function
        // types it again from its query.
        feature->feature_type = nullptr;
        feature->signature.reset();
    }
}

}  // namespace velmora
