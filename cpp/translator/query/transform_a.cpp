/*
 * Hands TRANSFORM_A's output type to the nested request it shares with TRANSFORM_C, passing a
 * mapping-part callback that ignores all its arguments and the option "transform_a".
 */
#include "translator/query/transform_a.hpp"

#include "translator/query/transform_c.hpp"

namespace velmora {

std::string compute_transform_a_olvex_mapping_part_in_with(const std::string&, LanguageEnum, const LocalFeatures&) {
    return "NOT IMPLEMENTED YET";
}

TypePtr query_transform_a_return_output_type(const std::string& feature_name, LocalFeatures& local_features) {
    return nested_transform_output_type(feature_name, local_features, compute_transform_a_olvex_mapping_part_in_with,
                                        "transform_a");
}

}  // namespace velmora
