// The SELECT action: every SELECT statement of a request becomes the clauses
// of one query (the selection, the hidden features its WHERE and ORDER BY
// need, LIMIT, OFFSET), optionally widened to the whole upstream chain of the
// selection (SELECT TRACE), and is translated by the fetch driver on a
// container of its own over the request's base container: the whole base
// for a request of one SELECT; with several, the features the statement
// defines or selects, what they read and the bindings of what they read.
// The SQL, inputs and outputs go to the output data of the current level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "parser/model/antlr_actions.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

void select_features(const AntlrActions& actions, LanguageEnum language,
                     const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                     const std::optional<std::vector<std::string>>& options, bool debug_mode,
                     const std::optional<std::string>& reference,
                     const std::optional<std::vector<std::string>>& features_non_affected,
                     const Value& transform_funcs);

// The names with every "*" replaced, at its place, by the INPUT features of
// the container, in its order (the option "transform_u").
std::vector<std::string> with_inputs_for_star(const std::vector<std::string>& names, const LocalFeatures& lf);

// The traced selection: the named features of the selection's upstream chain
// (the selection included), upstream layers first, by name within a layer.
// "TRACE-UNSUPPORTED-GRANULARITY" when the chain aggregates or unnests.
std::vector<std::string> expand_trace_features(const std::vector<std::string>& features_to_select,
                                               LocalFeatures& local_features);

}  // namespace velmora
