// The rewrites that give aggregations, transforms, merge joins and the
// features read from outside rows the explicit form their CTE writers expect.
// Each takes the SELECT's container and changes it in place; the fetch driver
// runs them through its rewrite seam (install_table_rewrites).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "translator/rewrites/rewrite_features_extend.hpp"  // feature_to_feature_ref

namespace velmora {

// ---------------------------------------------------------------- full table
// The 8-character hash of a group-by's item names, sorted and joined by ", ".
std::string group_by_to_group_by_ref(const ExprPtr& group_by, const LocalFeatures& local_features);
// Aggregates sharing a group-by become one AGGREGATE feature, each read back
// by position through an EXTRACT feature under its own name.
void full_table_rewrite(LocalFeatures& local_features);

// ---------------------------------------------------------------- aggregation transform
// Every aggregate takes the SELECT's GROUP BY and WHERE; a placeholder
// aggregate is added when there is none. Returns the final nodes.
std::vector<std::string> agg_transform_rewrite(LocalFeatures& local_features, const QueryAttributes& query_attributes);
// Repeats removed (first kept).
std::vector<std::string> sanitize_nodes(const std::vector<std::string>& feature_names);

// ---------------------------------------------------------------- unnest keys
// The feature and its upstream features whose function is INPUT.
std::vector<std::string> get_input_features_from_dependencies(const std::string& feature_name,
                                                              LocalFeatures& local_features);
// Whether nothing upstream of the feature (nor the feature) reads outside rows.
bool is_constant_context(const std::string& feature_name, LocalFeatures& local_features);
void transform_u_rewrite(LocalFeatures& local_features);
void merge_join_rewrite(LocalFeatures& local_features);

// ---------------------------------------------------------------- feature tables
// One EXTRACT_FROM_TABLE feature per name, reading it from the table;
// `overwrite_types` gives a type (or its text) per name to use instead of
// the feature's own.
LocalFeaturesPtr get_local_input_features_from_feature_names(const std::string& feature_table_name,
                                                             const std::vector<std::string>& feature_names,
                                                             LocalFeatures& local_features,
                                                             const Dict* overwrite_params = nullptr);
// A value as the BIND_COLUMNS template writes it: an expression's value as
// text, anything else printed.
std::string jexpr_for_bind_columns(const Value& value);
// The features read from outside rows, gathered into one table feature.
void rewrite_features_tables(LocalFeatures& local_features, LanguageEnum language);

// Installs the rewrites above into the fetch driver.
void install_table_rewrites();

}  // namespace velmora
