/*
 * Answers the formatter's questions about features by forwarding to the engine's lookup functions
 * with one container of local features. FeatureLookup keeps that container for its lifetime, while
 * the free functions take a feature or a container value from the caller. Parameter reads end in
 * feature_param, which turns a missing or wrongly typed parameter into an exception, so callers
 * get no null from it.
 */
#include "translator/format/feature_lookups.hpp"

#include "datamodel/expr_and_features/value_forms.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora::format {

ExprPtr feature_param(const Feature& feature, const std::string& param_name) {
    if (ExprPtr e = feature.param(param_name)) return e;
    // Reached when param() gave no expression. A key that is present but holds another type is a
    // TypeError, kept apart from the absent key reported below.
    if (const Value* held = feature.params->get(Value(param_name))) {
        // A parameter held as something else than an expression.
        throw TypeError("parameter " + py_repr_string(param_name) + " of feature " + py_repr_string(feature.name) +
                        " must be an Expr, not " + held->type_name());
    }
    Value keys = Value::list();
    for (const auto& item : feature.params->items()) keys.items().push_back(item.first);
    throw ApplicationException("PARAM-NOT-FOUND", "get_feature_param: param_name=" + py_repr_string(param_name) +
                                                      " of feature_name=" + py_repr_string(feature.name) +
                                                      " not found in feature.params.keys()=dict_keys(" +
                                                      py_repr(keys) + ")");
}

// A null container becomes an empty one, so the methods below can dereference local_features_
// without a check.
FeatureLookup::FeatureLookup(LocalFeaturesPtr local_features)
    : local_features_(local_features ? std::move(local_features) : std::make_shared<LocalFeatures>()) {}

// The velmora:: qualifier matters: unqualified, the name would find this member itself.
bool FeatureLookup::is_feature(const std::string& name) const { return velmora::is_feature(name, *local_features_); }

FeaturePtr FeatureLookup::get_feature(const std::string& name) const {
    return velmora::get_feature(name, *local_features_);
}

ExprPtr FeatureLookup::get_feature_param(const std::string& feature_name, const std::string& param_name) const {
    return feature_param(*get_feature(feature_name), param_name);
}

ValueList FeatureLookup::get_inner_exprs_universal(const Value& expr) const {
    return velmora::get_inner_exprs_universal(expr, local_features_.get()).items();
}

ValueList inner_exprs(const Value& expr, const Value& local_features) {
    if (local_features.is_none()) return velmora::get_inner_exprs_universal(expr, nullptr).items();
    LocalFeaturesPtr held = local_features_of_value(local_features);
    // A value that is neither None nor a container is refused here, before the null pointer could
    // pass for "registry alone".
    if (!held) throw TypeError("local_features must be a LocalFeatures or None, not " + local_features.type_name());
    return velmora::get_inner_exprs_universal(expr, held.get()).items();
}

}  // namespace velmora::format
