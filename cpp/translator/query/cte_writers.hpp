// The writers of the CTE kinds and of the final SELECT. Each renders one
// template with the stage's parameters (`jinja_params`, a StageParams) in
// front of which it puts values of its own, and returns the text
// of one CTE: `cte_prefix` + layer, " AS (", the body, ")", and ", " plus a
// line break unless the layer is the last one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {

// Display rule of the standard CTE: a node that the layer's WHERE uses is a
// column only when the query selects it or the next layer carries it.
bool is_node_displayed(const std::string& node_value, const std::vector<std::string>& where_values,
                       const std::vector<std::string>& select_values,
                       const std::vector<std::string>& next_layer_to_report_values);

std::string query_standard(const StageParams& jinja_params, const LocalFeaturesPtr& local_features);
std::string query_standard_array(const StageParams& jinja_params, const LocalFeaturesPtr& local_features,
                                 const std::vector<std::string>& features_non_affected);
std::string query_keys_and_inputs(const StageParams& jinja_params, const QueryPlanStagePtr& stage,
                                  const LocalFeaturesPtr& local_features);
// The SOURCE layer: the CTE around the source query of the layer's binding
// feature.
std::string query_source(const StageParams& jinja_params, const LocalFeaturesPtr& local_features);
std::string query_error(const StageParams& jinja_params);
std::string query_final(const StageParams& jinja_params, const std::vector<std::string>& options, const Value& reference);
// `text` made safe inside a SQL block comment: "*/" and "/*" broken up.
std::string inert_in_block_comment(std::string_view text);
std::string query_final_array(const StageParams& jinja_params, const std::vector<std::string>& features_non_affected);

// The features a refusal names, as the user wrote them: an expression
// written inline (which the engine names) as that expression. Sorted, each
// once.
std::vector<std::string> written_forms(const std::vector<std::string>& names, const LocalFeaturesPtr& local_features);
// Where the feature that comes first among their written forms is defined,
// for a refusal that names them all; none when no position is known.
Value location_of_written_first(const std::vector<std::string>& names, const LocalFeaturesPtr& local_features);

// The CTE of a layer that computes one aggregate feature (an aggregate
// function, or AGGREGATE over inline aggregates) grouped by its keys.
std::string query_aggregate(const std::string& feature_final, const LocalFeaturesPtr& local_features,
                            const StageParams& jinja_params, const std::vector<std::string>& features_non_affected,
                            const std::vector<std::string>& options);
// The same over the elements of the array column "intermediary_array".
std::string query_aggregate_array(const LocalFeaturesPtr& local_features, const StageParams& jinja_params,
                                  const std::vector<std::string>& features_non_affected);
// The CTE of a layer that turns an array feature into one row per element.
std::string query_unnest(const std::string& feature_final, const StageParams& jinja_params,
                         const LocalFeaturesPtr& local_features);

// The CTE of a layer that merges arrays of rows on their keys and join fields.
std::string query_array_merge_join(const std::string& feature_final, const StageParams& jinja_params,
                                   const LocalFeaturesPtr& local_features,
                                   const std::vector<std::string>& features_non_affected);

// A query written per element of an array is written for DuckDB, Trino and
// BigQuery; any other dialect is the UserException
// "TRANSFORM-NOT-IMPLEMENTED".
void check_array_mode_language(std::optional<LanguageEnum> language);

// The WHERE expression of the stage's layer, or the empty expression.
Value where_for_layer(const StageParams& jinja_params);

}  // namespace velmora
