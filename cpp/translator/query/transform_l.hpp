// The list transform (TRANSFORM_L): an array of rows turned into a new one
// element by element. Its fields are typed in a container of their own (one
// input per element column, plus the fields), its selected fields are
// classified for the clauses of the element query, and its CTE embeds that
// query, translated over the array's elements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {

// Reads the USING query of a TRANSFORM written with METHOD LAMBDA into the
// feature's parameters: its own features as "fields" (with a feature for
// each element field the query names), its selected features as "select"
// (no aliases: a selected feature is named as its output column), and its
// other clauses. The query is read and typed by a nested request over the
// element's fields; a KEY or an IMPORT clause is refused.
void complete_transform_l_from_query(const std::string& feature_final, LocalFeatures& local_features);
// The element inputs and the field features, typed and laid out; the
// request's container is not changed.
LocalFeaturesPtr compute_local_fields_with_inferred_attributes_transform_l(const std::string& feature_final,
                                                                           const LocalFeatures& local_features);
// The five name lists of the selected fields (empty when nothing is selected).
Dict compute_explicit_fields_transform_l(const std::string& feature_final, const LocalFeatures& local_features);
// The CTE of a TRANSFORM_L layer.
std::string query_transform_l(const std::string& feature_final, const StageParams& jinja_params,
                              const LocalFeaturesPtr& local_features,
                              const std::optional<std::vector<std::string>>& features_non_affected,
                              std::optional<LanguageEnum> language);

// A list of names as a literal of type ARRAYVARCHAR.
ExprPtr new_name_list_param(const std::vector<std::string>& names);
// Whether a direct dependency of the field is an aggregate.
bool has_aggregate_dependencies(const std::string& field_name, const LocalFeatures& local_features);
// The direct dependencies of the fields, each once.
std::vector<std::string> get_direct_dependencies(const std::vector<std::string>& field_names,
                                                 const LocalFeatures& local_features);

// Installs the TRANSFORM_L operations into the type inference.
void install_transform_l_generators();

}  // namespace velmora
