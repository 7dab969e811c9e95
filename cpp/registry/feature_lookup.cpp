/*
 * Resolves a feature name in a fixed order: check the name, search the request's container, then
 * the registry store. get_feature_or_none keeps that order, get_feature turns a miss into an error
 * for the user, and the helpers for functions, parameters and parameter types build on
 * get_feature. Malformed names and missing parameters raise ApplicationException, while a name
 * found nowhere raises UserException. Typing a parameter hands over to get_expr_type, which calls
 * back into get_feature for identifiers.
 */
#include "registry/feature_lookup.hpp"

#include "registry/expression_types.hpp"
#include "registry/function_suggestions.hpp"
#include "registry/lookup_cache.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

namespace {

// Wraps the names in a list Value so that py_repr can print them as one list in the error
// messages.
Value names_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    out.items().reserve(names.size());
    for (const auto& n : names) out.items().emplace_back(n);
    return out;
}

// "'A', 'B'": names each in its printed form.
std::string quoted_names(const std::vector<std::string>& names, size_t limit) {
    // The separator goes before each name but the first, so names A, B and C with a limit of 2
    // give 'A', 'B' with nothing trailing.
    std::string out;
    for (size_t i = 0; i < names.size() && i < limit; ++i) {
        if (i) out += ", ";
        out += "'" + names[i] + "'";
    }
    return out;
}

// Both paths end in a throw, as [[noreturn]] promises; get_feature relies on that and has no
// return after calling this.
[[noreturn]] void refuse_unknown(std::string_view feature_name, const LocalFeatures& local_features) {
    // When is_call is set, function_name equals feature_name, since the test matches on exact
    // text. The name is then reported as a missing function rather than a missing feature.
    auto [is_call, function_name] = is_potential_function_call_error(feature_name, local_features);
    if (is_call && function_name && !function_name->empty()) {
        const std::string& fn = *function_name;
        std::string message;
        std::vector<std::string> suggestions = suggest_similar_function_names(fn, local_features);
        if (!suggestions.empty()) {
            message = "Function '" + fn + "' not found. Did you mean one of: " +
                      quoted_names(suggestions, suggestions.size()) + "?";
        } else {
            // Nothing scored high enough, so the message falls back to available names. They
            // arrive sorted, which makes these the first five in text order, not the five closest.
            std::vector<std::string> available = get_all_available_function_names(local_features);
            message = available.empty()
                          ? "Function '" + fn + "' not found. No functions are currently available."
                          : "Function '" + fn + "' not found. Available functions include: " +
                                quoted_names(available, 5) + "...";
        }
        throw UserException("FUNCTION-NOT-FOUND", message);
    }
    throw UserException("FEATURE-NOT-FOUND", "Feature feature_name=" + py_repr_string(feature_name) +
                                                 " not found in available features " +
                                                 py_repr(names_value(local_features.available_features_named())) +
                                                 " or in the registry.");
}

}  // namespace

std::string feature_name_text(const Value& feature_name) {
    if (!feature_name.is_text())
        throw ApplicationException("INVALID-FEATURE-NAME-NOT-STRING",
                                   "get_feature: feature_name=" + py_repr(feature_name) + " must be a string.");
    return feature_name.as_str();
}

void check_feature_name(std::string_view feature_name) {
    // The empty name is tested first so that it gets its own error code, whatever is_valid_name
    // would say of it.
    if (feature_name.empty()) throw ApplicationException("INVALID-FEATURE-NAME-EMPTY", "get_feature: Empty feature name.");
    if (!is_valid_name(feature_name))
        throw ApplicationException("INVALID-FEATURE-NAME-NOT-VALID",
                                   "get_feature: Feature name " + std::string(feature_name) + " is not valid.");
}

FeaturePtr get_feature_from_local_features(std::string_view feature_name, const LocalFeatures& local_features) {
    // The exact match comes first, so a held name is found even when the container also holds it
    // in another letter case.
    if (FeaturePtr held = local_features.get(feature_name)) return held;
    // With Price held and PRICE asked for, returning null would let the caller go on to the
    // registry and perhaps find a different feature under nearly the same name. The exception
    // stops the lookup before that.
    if (local_features.holds_ignoring_case(feature_name))
        throw ApplicationException("FEATURE-NOT-STRICTLY-FOUND-IN-LOCAL-FEATURES",
                                   "feature_name=" + py_repr_string(feature_name) +
                                       " was not strictly found in local_features " +
                                       py_repr(names_value(local_features.keys())) +
                                       " but found if we consider it case-insensitive!");
    return nullptr;
}

FeaturePtr get_feature_from_registry(const std::string& feature_name) { return fetch_stored_feature(feature_name); }

FeaturePtr get_feature_or_none(std::string_view feature_name, const LocalFeatures& local_features) {
    // The check runs before both lookups, so a malformed name throws even if the container holds
    // it.
    check_feature_name(feature_name);
    if (FeaturePtr local = get_feature_from_local_features(feature_name, local_features)) return local;
    return get_feature_from_registry(std::string(feature_name));
}

FeaturePtr get_feature(std::string_view feature_name, const LocalFeatures& local_features) {
    if (FeaturePtr found = get_feature_or_none(feature_name, local_features)) return found;
    refuse_unknown(feature_name, local_features);
}

FeaturePtr get_feature(std::string_view feature_name, FeaturePtr held, const LocalFeatures& local_features) {
    // The ordinary lookup checks the name itself, so both paths check it once.
    if (!held) return get_feature(feature_name, local_features);
    check_feature_name(feature_name);
    // held is returned as given, without comparing it with the container; the caller must pass
    // what the container holds under this very name.
    return held;
}

bool is_feature(std::string_view feature_name, const LocalFeatures& local_features) {
    // Neither the name check nor the letter case test runs here. A name held only in another case
    // goes on to the store, where get_feature would throw.
    if (local_features.contains(feature_name)) return true;
    return is_stored_feature(std::string(feature_name));
}

std::string get_feature_function(std::string_view feature_name, const LocalFeatures& local_features) {
    return get_feature(feature_name, local_features)->function;
}

// The parameter is looked up in feature itself; feature_name serves only the error texts.
ExprPtr get_param_of_feature(const Feature& feature, std::string_view feature_name, std::string_view param_name) {
    if (const Value* param = feature.params->get_text(param_name)) {
        // Inference reads parameters many times per feature: the text naming
        // the parameter is written only when it is not an expression.
        if (ExprPtr expr = expr_of_value(*param)) return expr;
        return require_expr(*param, "the parameter " + py_repr_string(param_name) + " of " + py_repr_string(feature_name));
    }
    // The keys are collected only on this failing path, to show in the message which parameters
    // the feature does have.
    ValueList keys;
    keys.reserve(feature.params->size());
    for (const auto& item : feature.params->items()) keys.push_back(item.first);
    throw ApplicationException("PARAM-NOT-FOUND", "get_feature_param: param_name=" + py_repr_string(param_name) +
                                                      " of feature_name=" + py_repr_string(feature_name) +
                                                      " not found in feature.params.keys()=dict_keys(" +
                                                      py_repr(Value::list(std::move(keys))) + ")");
}

ExprPtr get_feature_param(std::string_view feature_name, std::string_view param_name,
                          const LocalFeatures& local_features) {
    // The temporary pointer from get_feature lives until the end of the full expression, so the
    // reference passed on stays valid during the call.
    return get_param_of_feature(*get_feature(feature_name, local_features), feature_name, param_name);
}

TypePtr get_feature_param_type(std::string_view feature_name, std::string_view param_name,
                               const LocalFeatures& local_features) {
    // The feature may come from the registry, but an argument that is an identifier is typed
    // against the container alone: if its name is not held there, the result is UNKNOWN.
    return get_expr_type(*get_feature_param(feature_name, param_name, local_features), local_features);
}

}  // namespace velmora
