// The seam between type inference and the query-kind generators. A few
// functions are typed by a nested computation that the generators run: the
// fields of a list transform (TRANSFORM_L) are inferred in a container of
// their own, EXTEND's row is the base's fields and the added features, and
// the correlated, unnest and array transforms learn their columns from a
// nested request. The generators install these operations at start-up; the
// inference looks each one up when it needs it, so a generator may itself run
// the inference again on a copy of the container.
#pragma once

#include <functional>
#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::inference {

struct NestedTypeGenerators {
    // The field features of a TRANSFORM_L feature, inferred and laid out in
    // a container of their own; given a deep copy of the request's container.
    std::function<LocalFeaturesPtr(const std::string& feature_name, const LocalFeaturesPtr& local_features)>
        compute_local_fields_with_inferred_attributes_transform_l;
    // The parts of a TRANSFORM_L feature written as its USING query (its
    // field features, selected names and clauses) set into its parameters.
    std::function<void(const std::string& feature_name, LocalFeatures& local_features)>
        complete_transform_l_from_query;
    // The explicit field lists of a TRANSFORM_L feature, parameter name ->
    // expression, merged into its parameters.
    std::function<Dict(const std::string& feature_name, LocalFeatures& local_features)>
        compute_explicit_fields_transform_l;
    // The row (or array of rows) an EXTEND feature yields.
    std::function<TypePtr(const std::string& feature_name, LocalFeatures& local_features)> compute_extend_output_type;
    // The array of rows a correlated, unnest or array transform yields.
    std::function<TypePtr(const std::string& feature_name, LocalFeatures& local_features)>
        query_transform_c_return_output_type;
    std::function<TypePtr(const std::string& feature_name, LocalFeatures& local_features)>
        query_transform_u_return_output_type;
    std::function<TypePtr(const std::string& feature_name, LocalFeatures& local_features)>
        query_transform_a_return_output_type;
};

// Replaces the installed operations (an empty one is uninstalled); returns
// the set installed before, so that a caller can put it back.
NestedTypeGenerators install_nested_type_generators(const NestedTypeGenerators& generators);
// The installed operations. Calling one that no generator has installed is
// the ApplicationException "QUERY-KIND-GENERATOR-NOT-INSTALLED".
NestedTypeGenerators nested_type_generators();

LocalFeaturesPtr compute_local_fields_with_inferred_attributes_transform_l(const std::string& feature_name,
                                                                           const LocalFeaturesPtr& local_features);
void complete_transform_l_from_query(const std::string& feature_name, LocalFeatures& local_features);
Dict compute_explicit_fields_transform_l(const std::string& feature_name, LocalFeatures& local_features);
TypePtr compute_extend_output_type(const std::string& feature_name, LocalFeatures& local_features);
TypePtr query_transform_c_return_output_type(const std::string& feature_name, LocalFeatures& local_features);
TypePtr query_transform_u_return_output_type(const std::string& feature_name, LocalFeatures& local_features);
TypePtr query_transform_a_return_output_type(const std::string& feature_name, LocalFeatures& local_features);

}  // namespace velmora::inference
