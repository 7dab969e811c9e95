// Small pieces the extension, related-feature and external-call rewrites
// share: parameter maps for new features, inner expressions of a parameter,
// and lists printed in messages the way the host prints them.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::rewrites {

// (parameter name, expression) pairs as a feature's parameter map, in order.
Dict params_of(std::initializer_list<std::pair<std::string, ExprPtr>> params);
// A new feature made through create_feature_or_raise.
FeaturePtr new_feature(const std::string& name, const std::string& function, const Dict& params,
                       const Value& properties = Value());
// The item expressions of an array expression (none for the empty one).
std::vector<ExprPtr> inner_exprs(const ExprPtr& expr, const LocalFeatures& local_features);
// Texts printed as a list: ['A', 'B'], [] when empty.
std::string printed_list(const std::vector<std::string>& items);
// A snapshot of the container: its own mapping (a shallow copy), the same
// feature objects, and the same target language.
LocalFeaturesPtr snapshot_of(const LocalFeatures& local_features);

}  // namespace velmora::rewrites
