// The request's base container: the features of the text, cloned, completed
// from the registry, rewritten by the base chain and typed, then stored under
// the current reference for every SELECT (and prepared statement) to clone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translator/feature_builder/feature_details.hpp"
#include "translator/fetch.hpp"

namespace velmora {

// The base chain is the rewrite passes' own (run_base_container_rewrites):
// the container of the request is rewritten once, before any SELECT clones it.
// The names the request selects: the selected features of the text, then the
// star forms, "*" standing for every INPUT feature with the option
// "transform_u"; listings expanded through nested requests.
std::vector<std::string> names_to_select(const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                                         const std::vector<std::string>& options);

// Builds, rewrites, types and stores the base container of the current
// reference, writing its snapshots as outputs.
void prepare_local_features_base(const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                                 LanguageEnum language, const std::vector<std::string>& options,
                                 const Value& const_values);

}  // namespace velmora
