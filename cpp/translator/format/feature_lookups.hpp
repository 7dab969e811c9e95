// What the formatter asks of the request's features: the engine's feature
// lookup (the request's container first, then the registry store bound to
// the request, through the request's lookup cache), over the one container
// that a formatting run prints.
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::format {

class FeatureLookup {
public:
    explicit FeatureLookup(LocalFeaturesPtr local_features);

    const LocalFeaturesPtr& local_features() const { return local_features_; }

    // A key of the container, or a stored feature.
    bool is_feature(const std::string& name) const;
    // The container's own feature, else the stored one; UserException
    // "FEATURE-NOT-FOUND" (or "FUNCTION-NOT-FOUND") for neither.
    FeaturePtr get_feature(const std::string& name) const;
    // The feature's parameter; ApplicationException "PARAM-NOT-FOUND".
    ExprPtr get_feature_param(const std::string& feature_name, const std::string& param_name) const;
    // The item expressions of an array-shaped value (get_inner_exprs_universal).
    ValueList get_inner_exprs_universal(const Value& expr) const;

private:
    LocalFeaturesPtr local_features_;
};

// The parameter of a feature already at hand; "PARAM-NOT-FOUND" when absent.
ExprPtr feature_param(const Feature& feature, const std::string& param_name);

// The item expressions of an array-shaped value, `local_features` None (the
// registry alone) or a container.
ValueList inner_exprs(const Value& expr, const Value& local_features);

}  // namespace velmora::format
