// Storing a built feature in the request's container, refusing a statement
// that binds one input feature twice.
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Stores `feature` under `feature_name`, replacing what is stored there.
// With the test on, every feature the new one touches (the features a
// binding function binds, else its own name) is checked first: when
// everything that defines or binds it (the new feature, stored definitions
// of it, stored bindings of it) is an input or a binding, and one of these
// occurs twice, the UserException "DUPLICATE_BINDING_DEFINITION" names it
// and nothing is stored.
void set_local_feature_or_raise_if_exists(LocalFeatures& local_features, const std::string& feature_name,
                                          const FeaturePtr& feature, bool exception_if_exists = true);

}  // namespace velmora
