// The array transform (TRANSFORM_A). Its mapping part is a fixed placeholder
// that is no query of the language, so asking for its output type always
// ends in the failure of the nested request.
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

std::string compute_transform_a_olvex_mapping_part_in_with(const std::string& feature_name, LanguageEnum language,
                                                           const LocalFeatures& local_features);
TypePtr query_transform_a_return_output_type(const std::string& feature_name, LocalFeatures& local_features);

}  // namespace velmora
