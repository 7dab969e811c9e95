#include "translator/feature_builder/local_registration.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 5> kBindingFunctions = {"BIND_VALUE", "BIND_VALUES", "BIND_SQL", "BIND_SQL_OR",
                                                                "BIND_COLUMNS"};

bool is_binding(const std::string& function) {
    return std::find(kBindingFunctions.begin(), kBindingFunctions.end(), function) != kBindingFunctions.end();
}

const Value& binding_or_input_functions() {
    static const Value functions = [] {
        Value out = Value::list();
        for (std::string_view f : kBindingFunctions) out.items().emplace_back(f);
        out.items().emplace_back("INPUT");
        return out;
    }();
    return functions;
}

// The names a binding feature binds (its "features" parameter), in order;
// none for any other feature.
std::optional<std::vector<std::string>> bound_names(const Feature& feature, const LocalFeatures& local_features) {
    if (!is_binding(feature.function)) return std::nullopt;
    ExprPtr features = feature.param("features");
    if (!features) return std::nullopt;
    return Codec<std::vector<std::string>>::from(features->get_inner_values(&local_features),
                                                 ArgSite{"the bound feature names"});
}

}  // namespace

void set_local_feature_or_raise_if_exists(LocalFeatures& local_features, const std::string& feature_name,
                                          const FeaturePtr& feature, bool exception_if_exists) {
    if (!feature) throw TypeError("a Feature is required");
    if (exception_if_exists) {
        std::vector<std::string> touched = bound_names(*feature, local_features).value_or(std::vector{feature_name});
        const auto stored = local_features.all_items();
        // The bindings already stored, each with what it binds, read once.
        std::vector<std::pair<const Feature*, std::vector<std::string>>> bindings;
        for (const auto& [name, f] : stored)
            if (auto names = bound_names(*f, local_features)) bindings.emplace_back(f.get(), std::move(*names));

        std::vector<std::string> checked;
        for (const std::string& n : touched) {
            if (std::find(checked.begin(), checked.end(), n) != checked.end()) continue;
            checked.push_back(n);
            Value definers = Value::list({Value(feature->function)});
            for (const auto& [name, f] : stored)
                if (name == n) definers.items().emplace_back(f->function);
            for (const auto& [binding, names] : bindings)
                if (std::find(names.begin(), names.end(), n) != names.end())
                    definers.items().emplace_back(binding->function);
            const Value remaining = subtract_arrays_ordered(definers, binding_or_input_functions());
            const Value others = subtract_arrays_all(remaining, binding_or_input_functions());
            if (definers.items().size() > 1 && !remaining.items().empty() && others.items().empty())
                throw UserException("DUPLICATE_BINDING_DEFINITION",
                                    "Feature binding \"" + n + "\" is defined multiple times in the statement.");
        }
    }
    local_features.set(feature_name, feature);
}

}  // namespace velmora
