// What several rewrite passes build their new features from.
#pragma once

#include <string>

#include "datamodel/expr_and_features/feature.hpp"

namespace velmora {

// A new feature checked as every definition is ("INVALID-FEATURE-DEFINITION").
// `params` is a dict of parameter name -> expression.
FeaturePtr make_feature(const std::string& name, const std::string& function, const Value& params);

// An identifier of a feature, typed FEATURE (the "base" of a VARIANT).
ExprPtr feature_identifier(const std::string& name);
// An array of expressions typed ARRAY<FEATURE> (the "origin" and
// "replacement" of a VARIANT).
ExprPtr feature_array(ValueList items);

}  // namespace velmora
