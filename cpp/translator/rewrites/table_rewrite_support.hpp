// Small helpers of the table rewrites: making a feature from ordered
// parameters, and the names an expression lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::rewrite_support {

using Params = std::vector<std::pair<std::string, ExprPtr>>;

// create_feature_or_raise with the parameters in the given order.
FeaturePtr make_feature(const std::string& name, const std::string& function, const Params& params);
// The parameter's expression, or null when the feature has none.
ExprPtr param_or_null(const Feature& feature, std::string_view name);
// The elements of an array expression (an empty list for the empty one).
std::vector<ExprPtr> inner_exprs(const Expr& expr, const LocalFeatures& local_features);
// A list of names as a Value list (for the dependency walks).
ValueList name_list(const std::vector<std::string>& names);
// A feature-record literal, typed FEATURE.
ExprPtr feature_record(const FeaturePtr& feature);

}  // namespace velmora::rewrite_support
