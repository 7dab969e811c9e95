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

// The base chain, in the order it runs. Most of its rewrites are shared with
// the fetch driver and run as installed there (install_fetch_rewrite); the
// three that only the base chain runs ("method_rewrite", "rewrite_bind_value",
// "rewrite_bound_feature_definitions", the last in strict mode) are installed
// here. Until a rewrite is installed, a container holding a feature that
// needs it is refused with "REWRITE-NOT-AVAILABLE".
const std::vector<std::string>& base_rewrite_names();
// Installs (or, with an empty step, removes) a base-only rewrite; returns
// the step it replaces. Another name is a std::invalid_argument.
FetchRewriteStep install_base_rewrite(std::string_view name, FetchRewriteStep step);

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
