// The inference of a request's features: the named features are taken in
// dependency order (layer, then name), the request's user-defined functions
// are registered first, list transforms get their fields from a nested
// computation, and every feature receives its type and signature text (when
// it had none), its restrictions and the types of its feature references.
#pragma once

#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::inference {

// Types the named features of the container in place; `follow_feature_literals`
// says whether FEATURE literals count as dependencies for the order.
void compute_local_features_with_inferred_attributes(const std::vector<std::string>& feature_names,
                                                     LocalFeatures& local_features, bool follow_feature_literals);

// The restrictions declared for the feature's function and for the
// functions of its direct dependencies, each once.
std::vector<RestrictionEnum> infer_feature_restrictions(const std::string& feature_name,
                                                        const LocalFeatures& local_features);

// Gives each identifier argument of unknown type the type of the feature it
// names; returns the feature.
FeaturePtr set_expr_types(const std::string& feature_name, const LocalFeatures& local_features);

// How deeply inference may run inside itself (a list transform's fields are
// inferred by a nested run); deeper is the UserException
// "INFERENCE-NESTED-TOO-DEEPLY".
constexpr int kMaxInferenceNesting = 64;

// Installs the driver behind the containers' attribute inference.
void initialize_inference();

}  // namespace velmora::inference
