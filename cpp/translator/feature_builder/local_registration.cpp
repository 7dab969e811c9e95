#include "translator/feature_builder/local_registration.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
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

LocalRegistrar::LocalRegistrar(LocalFeatures& local_features) : local_features_(local_features) {
    for (const auto& [name, f] : local_features_.features()->items())
        if (FeaturePtr feature = feature_of_value(f)) index(*feature, +1);
}

void LocalRegistrar::index(const Feature& feature, int change) {
    auto names = bound_names(feature, local_features_);
    if (!names) return;
    for (const std::string& n : *names) {
        auto& counts = binders_[n];
        if ((counts[feature.function] += change) == 0) counts.erase(feature.function);
    }
}

void LocalRegistrar::set(const std::string& feature_name, const FeaturePtr& feature, bool exception_if_exists) {
    if (!feature) throw TypeError("a Feature is required");
    auto check = [&](const std::string& n, const FeaturePtr& stored) {
        const auto it = binders_.empty() ? binders_.end() : binders_.find(n);
        // A name defined once is no duplicate, whatever defines it: the
        // definers are listed only when there are more.
        int defined = 1 + (stored ? 1 : 0);
        if (it != binders_.end())
            for (const auto& [function, count] : it->second) defined += std::max(count, 0);
        if (defined <= 1) return;
        Value definers = Value::list({Value(feature->function)});
        if (stored) definers.items().emplace_back(stored->function);
        // Only how many of each function define the name matters, not their order.
        if (it != binders_.end())
            for (const auto& [function, count] : it->second)
                for (int i = 0; i < count; ++i) definers.items().emplace_back(function);
        const Value remaining = subtract_arrays_ordered(definers, binding_or_input_functions());
        const Value others = subtract_arrays_all(remaining, binding_or_input_functions());
        if (definers.items().size() > 1 && !remaining.items().empty() && others.items().empty())
            throw UserException("DUPLICATE_BINDING_DEFINITION",
                                "Feature binding \"" + n + "\" is defined multiple times in the statement.");
    };
    // What the name holds now, looked up once for the check and the index.
    const FeaturePtr replaced = local_features_.get(feature_name);
    if (exception_if_exists) {
        // A feature that binds none touches its own name only: checked
        // without a list of the one name.
        if (const std::optional<std::vector<std::string>> bound = bound_names(*feature, local_features_)) {
            std::vector<std::string_view> checked;
            for (const std::string& n : *bound) {
                if (std::find(checked.begin(), checked.end(), n) != checked.end()) continue;
                checked.push_back(n);
                check(n, local_features_.get(n));
            }
        } else {
            check(feature_name, replaced);
        }
    }
    if (replaced) index(*replaced, -1);
    local_features_.set(feature_name, feature);
    index(*feature, +1);
}

void set_local_feature_or_raise_if_exists(LocalFeatures& local_features, const std::string& feature_name,
                                          const FeaturePtr& feature, bool exception_if_exists) {
    LocalRegistrar(local_features).set(feature_name, feature, exception_if_exists);
}

}  // namespace velmora
