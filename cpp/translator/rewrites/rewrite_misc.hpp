// Small normalising passes over key accesses and bindings.
#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Gives every ELEMENT_AT_KEY / ELEMENTS_AT_KEY feature a "base" parameter
// naming the array its index was built on (the index feature's own "base";
// the index feature may come from the registry). Idempotent.
void rewrite_element_at_key_or_keys(LocalFeatures& local_features);

// Turns each single-value binding BIND_VALUE into a BIND_VALUES over a
// generated one-element array feature ("UNNAMED_FEATURE_" + the hash of the
// binding's name), keeping the binding's name and its bound features.
void rewrite_bind_value(LocalFeatures& local_features);

// Finds BIND_VALUES bindings over an array feature that bind an
// intermediary feature (one defined by a formula, not an INPUT or a
// binding). In strict mode the first one is the UserException
// "BOUND-FEATURE-NOT-INPUT", whose message gives the INPUT definition to
// write; otherwise each such feature becomes an INPUT of the type the array
// gives it.
void rewrite_bound_feature_definitions(LocalFeatures& local_features, bool strict_mode = false);

}  // namespace velmora
