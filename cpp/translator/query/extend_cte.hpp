// EXTEND widens a base row (or array of rows) by features computed for each
// of its rows. Its output type is the base fields followed by the added
// fields. Its CTE does not write those computations itself: it builds a small
// feature graph in which the base fields stand for features (the bindings),
// has the fetch driver translate it into a nested query, and packs the
// nested query's results back into the EXTEND feature's row or rows. Without
// aggregation the previous layer is unpacked into the nested graph's binding
// source; with aggregation the nested query aggregates on its own and is
// joined on the bindings to the base row, or to each element of the base
// array, which are then regrouped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/types.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {

// How deeply the typing of an EXTEND feature may need the typing of another
// EXTEND; deeper is the UserException "EXTEND-NESTED-TOO-DEEPLY".
constexpr size_t kMaxExtendNesting = 32;

// The fields of the base row, renamed by the field-name rule and numbered
// from 1.
RowFields extract_base_fields_from_base_row_feature(const std::string& base, const LocalFeatures& local_features);

// The row (or array of rows) an EXTEND feature yields.
TypePtr compute_extend_output_type(const std::string& feature_final, LocalFeatures& local_features);

// The template text for a step ("features_overwrite" or "final"), a mode and
// a dialect; KeyError for a pair not registered.
std::string get_template_extend(const std::string& step, const std::string& mode, LanguageEnum language);

// The part of `local_features` that the nested computation of one added
// feature needs: the feature, what it reads (through nested extensions too)
// and the bindings that feed them, less the bindings of features the writer
// supplies itself.
LocalFeaturesPtr get_local_features_dependencies_extend(const std::string& feature_name, LocalFeatures& local_features,
                                                        const std::vector<std::string>& features_with_internal_bindings);

// The CTE of a layer of kind EXTEND_ROW or EXTEND_ARRAY_OF_ROWS.
std::string query_extend(const std::string& feature_final, const LocalFeaturesPtr& local_features,
                         const StageParams& jinja_params,
                         const std::optional<std::vector<std::string>>& features_non_affected,
                         std::optional<LanguageEnum> language);

}  // namespace velmora
