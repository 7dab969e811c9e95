#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Whether the container holds a feature that names the features it is
// computed from instead of reading them: a VARIANT (its base and
// replacements), a MACRO or a PREPARED_STATEMENT (their base and inputs).
// The dependency walk follows those names only when told to follow feature
// literals; a request's base container must then be loaded and typed that
// way, else such a feature is typed before the features it takes its type
// from ("OUTPUT-TYPE-UNKNOWN", or a macro call typed before the macro's body).
bool holds_feature_references(const LocalFeatures& local_features);

}  // namespace velmora
