// The rewrite passes as the engine runs them: each pass takes a request's
// feature container and changes it in place, picking its features by their
// exact upper-case function name. Two fixed chains run them: the base chain
// on a request's base container (before any SELECT is translated) and the
// fetch-time chain of the fetch driver on each SELECT's copy of it.
//
// A container reaches every pass through its method of the same name
// (run_container_rewrite); the passes of other groups are reached
// through the fetch driver's seam, where their groups install them.
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Installs the passes of this group into the fetch driver's seam and makes
// every container method run its pass. Called once by initialize_translator.
void install_core_rewrites();

// The base chain, in order: method_rewrite, rewrite_eval_const,
// rewrite_element_at_key_or_keys, rewrite_bind_value,
// rewrite_bound_feature_definitions (strict), rewrite_external_table,
// rewrite_bind_columns, external_call_rewrite, rewrite_related. After the
// passes that the request shows, the container is written to the output
// data as "local_features_base after <pass>" ("... after misc rewrites"
// once the three small passes have run). A pass that is not installed yet
// refuses a container that needs it ("REWRITE-NOT-AVAILABLE").
void run_base_container_rewrites(const LocalFeaturesPtr& local_features);

// A new container: `local_features` with the features of
// `local_features_overwrite` put over it (replacing those of the same name,
// adding the others); a name whose resulting feature is empty (function
// EMPTY) is left out. Neither argument changes.
LocalFeaturesPtr merge_feature_rewrites(const LocalFeatures& local_features,
                                        const LocalFeatures& local_features_overwrite);

}  // namespace velmora
