// Where in the query text a feature, or one of its parameters, was defined:
// read from the positions the feature builder keeps in the feature's meta
// ("position_info", and "param_positions" in parameter order). Errors about
// a definition carry these lists.
#pragma once

#include <string_view>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// The locations of the feature's definition; none when the container does
// not hold it or its positions are unknown.
Value feature_name_to_location(std::string_view feature_name, const LocalFeatures* local_features);
// The locations of one parameter's argument, else those of the feature.
Value param_name_to_location(std::string_view feature_name, std::string_view param_name,
                             const LocalFeatures* local_features);

}  // namespace velmora
