// The JSON texts of the plan display: the query's clauses, each computed
// feature's parameters and every feature of the container, in the engine's
// one JSON layout (sorted keys, four-space indentation, ASCII only).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "shared/deferred_text.hpp"
#include "shared/value.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

// `value` as sorted_pretty_json writes it, with every feature (an object)
// written as the plain map of its fields. A container of features is written
// as the map of its names to its features. The display writes thousands of
// features per request: features and expressions are written straight from
// their fields, without the plain maps the general writer would convert them
// to first; the text is the same.
std::string plan_display_json(const Value& value);

// Makes sorted_pretty_json write every value that holds objects as
// plan_display_json does: the same text, without the plain maps.
void install_display_json_writer();

// The whole display: the query's clauses, the node lists, each stage with
// the function and parameters of every feature it computes, and the
// container's features. Null when a computed name is not a feature of the
// container (the display template then says what it makes of it).
std::optional<std::string> plan_display_text(const Value& query_attributes, const LocalFeaturesPtr& local_features,
                                             const std::vector<QueryPlanStagePtr>& plan);

// The same display, written when it is first read: the query's clauses, the
// node lists and the stages are written now, the features' parts (most of
// the text) from the features as they stand now. Null where
// plan_display_text gives none.
DeferredTextPtr deferred_plan_display(const Value& query_attributes, const LocalFeaturesPtr& local_features,
                                      const std::vector<QueryPlanStagePtr>& plan);

}  // namespace velmora
