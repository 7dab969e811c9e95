// The aggregation keys by which the writers of unnest transforms and array
// merge joins group unnested rows back to one result per input row.
#include <algorithm>
#include <array>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "translator/dependencies.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/rewrites/table_rewrites.hpp"

namespace velmora {

namespace {

// The functions after which a value is no constant: its rows come from
// outside the query.
bool is_source_function(std::string_view function) {
    // Names are compared exactly, so a new function that reads outside rows has to be added here;
    // until then is_constant_context takes it for a constant.
    static constexpr std::array<std::string_view, 14> sources{
        "INPUT",          "UNNEST",           "BIND_VALUES",        "BIND_SQL",           "BIND_SQL_OR",
        "BIND_COLUMNS",   "EXTERNAL_SQL",     "EXTERNAL_COLUMNS",   "EXTERNAL_SQL_QUERY", "EXTERNAL_VIEW_QUERY",
        "EXTERNAL_VIEW",  "EXTERNAL_VIEW_EXTRACT", "EXTERNAL_WITH_BINDINGS", "EXTERNAL_REDIS"};
    return std::find(sources.begin(), sources.end(), function) != sources.end();
}

std::vector<std::string> upstream_of(const std::string& feature_name, LocalFeatures& local_features) {
    return get_upstream_dependencies(rewrites::name_list({feature_name}), local_features, nullptr, true);
}

// The member may not hold a list yet, so one is put in place before items are appended. Names
// already present are appended again, not filtered.
void append_intermediary(LocalFeatures& local_features, const std::vector<std::string>& names) {
    if (!local_features.intermediary_nodes.is_sequence()) local_features.intermediary_nodes = Value::list();
    for (const auto& name : names) local_features.intermediary_nodes.items().push_back(Value(name));
}

// Writes into the parameter map of the feature itself, replacing earlier keys, so the change is
// seen wherever that feature object is shared.
void set_keys(Feature& feature, const std::vector<std::string>& names) {
    feature.params->set(Value("feature_keys"), Value(feature_names_to_expr(names)));
}

}  // namespace

std::vector<std::string> get_input_features_from_dependencies(const std::string& feature_name,
                                                              LocalFeatures& local_features) {
    // The feature itself comes first, so one that is an INPUT is reported as its own input, ahead
    // of those found upstream.
    std::vector<std::string> candidates{feature_name};
    for (auto& name : upstream_of(feature_name, local_features)) candidates.push_back(std::move(name));
    std::vector<std::string> inputs;
    for (const auto& name : candidates)
        if (get_feature_function(name, local_features) == "INPUT") inputs.push_back(name);
    return inputs;
}

// One source is enough to decide: a feature computed from literals alone is constant, while one
// with an UNNEST or BIND_VALUES anywhere upstream is not.
bool is_constant_context(const std::string& feature_name, LocalFeatures& local_features) {
    for (const auto& name : upstream_of(feature_name, local_features))
        if (is_source_function(get_feature_function(name, local_features))) return false;
    return !is_source_function(get_feature_function(feature_name, local_features));
}

// Keys are looked for in a fixed order: an explicit BY, then the INPUT features the transform
// depends on, then no key at all if its FROM is constant. A transform that fits none of these is
// refused, since its unnested rows could not be assigned to an input row.
void transform_u_rewrite(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"TRANSFORM_U"})) return;
    // The items hold the same feature objects as the container, so setting keys on them needs no
    // store back.
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "TRANSFORM_U") continue;
        ExprPtr by = get_feature_param(name, "by", local_features);
        if (!is_empty_expr_universal(*by, local_features)) {
            const std::string key = by->get_value_feature_name();
            set_keys(*feature, {key});
            append_intermediary(local_features, {key});
            continue;
        }
        // Without BY, a transform that reads the inputs U and V gets both as keys, and both names
        // join the intermediary nodes.
        const std::vector<std::string> inputs = get_input_features_from_dependencies(name, local_features);
        if (!inputs.empty()) {
            set_keys(*feature, inputs);
            append_intermediary(local_features, inputs);
            continue;
        }
        // Reached only when no INPUT was found. A constant FROM does not vary by row, so an empty
        // key list is enough; the test for a non-empty FROM comes first because its identifier is
        // read next.
        ExprPtr from = get_feature_param(name, "from", local_features);
        if (from->is_not_empty() && is_constant_context(from->get_value_identifier(), local_features)) {
            set_keys(*feature, {});
            continue;
        }
        throw UserException("TRANSFORM-MISSING-AGGREGATION-KEY",
                            "No clear key was found in the dependency chain of the TRANSFORM function. Please "
                            "specify the key explicitly using the BY clause.");
    }
}

// Unlike transform_u_rewrite, this has no explicit key to prefer and refuses nothing: a join that
// depends on no INPUT gets an empty key list.
void merge_join_rewrite(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"ARRAY_MERGE_JOIN_FN"})) return;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "ARRAY_MERGE_JOIN_FN") continue;
        const std::vector<std::string> inputs = get_input_features_from_dependencies(name, local_features);
        set_keys(*feature, inputs);
        append_intermediary(local_features, inputs);
    }
}

}  // namespace velmora
