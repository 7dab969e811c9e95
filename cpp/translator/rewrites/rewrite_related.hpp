// RELATED(add VIA base) computes `add`, which reads exactly one input, for
// the key value that `base` gives. The rewrite replaces every RELATED feature
// N by three features the rest of the pipeline knows: a one-field row
// holding the base value, an EXTEND of that row computing `add` with its input
// bound to the field, and N itself as an EXTRACT of the computed field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Rewrites the container in place.
void rewrite_related(LocalFeatures& local_features);

// The features upstream of `feature_name` whose function is INPUT or
// INPUT_TRANSFORM_L, in the order the dependency walk meets them.
std::vector<std::string> get_input_features(const std::string& feature_name, LocalFeatures& local_features);

// The first item of the group-by of the first aggregate among the feature and
// its upstream features whose group-by is a non-empty array; null when none.
ExprPtr find_group_by_in_dependencies(const std::string& feature_name, LocalFeatures& local_features);

}  // namespace velmora
