// The correlated transform (TRANSFORM_C): the elements of an array of rows
// are declared as inputs of a small text of the language, bound to an UNNEST
// of the array, and the feature's own query runs over them as a nested
// request. That request types the result; its SQL, wrapped so that its rows
// fold back into one array of rows, is the feature's correlated subquery.
#pragma once

#include <functional>
#include <string>

#include "datamodel/expr_and_features/local_features.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {

// The text of the language that a TRANSFORM_C feature runs per element.
std::string compute_transform_c_olvex_mapping_part_in_with(const std::string& feature_name, LanguageEnum language,
                                                           const LocalFeatures& local_features);
// The array of rows a TRANSFORM_C feature yields, learnt from the nested
// request of its mapping part.
TypePtr query_transform_c_return_output_type(const std::string& feature_name, LocalFeatures& local_features);
// A whole query translated under "transform_c", its rows folded into one
// array of rows named after the reference.
std::string query_final_wrapper_transform_c(const StageParams& jinja_params, const std::string& final_query,
                                            const Value& reference);

// What the array and correlated transforms share: the mapping part is run
// as a nested request under `option`, and the response's "query_outputs"
// (name, type name) pairs become the rows' fields.
using TransformMappingPart =
    std::function<std::string(const std::string& feature_name, LanguageEnum language, const LocalFeatures&)>;
TypePtr nested_transform_output_type(const std::string& feature_name, LocalFeatures& local_features,
                                     const TransformMappingPart& mapping_part, const std::string& option);

// Installs the TRANSFORM_A and TRANSFORM_C output types into the type
// inference.
void install_transform_ac_generators();

}  // namespace velmora
