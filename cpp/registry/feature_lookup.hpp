// What a feature name denotes for the request: a feature of the request's
// container, matched exactly, else a feature of the registry store bound to
// the request. A name that the container holds only in another letter case
// is refused rather than looked up in the registry.
//
// The stored features come through the request's lookup cache
// (lookup_cache.hpp): one round trip to the store per stored feature and
// request.
#pragma once

#include <string>
#include <string_view>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// The text of a feature name; ApplicationException
// "INVALID-FEATURE-NAME-NOT-STRING" for any other value.
std::string feature_name_text(const Value& feature_name);
// "INVALID-FEATURE-NAME-EMPTY" for the empty name,
// "INVALID-FEATURE-NAME-NOT-VALID" for a name `is_valid_name` refuses.
void check_feature_name(std::string_view feature_name);

// The held feature, or null. A held name equal to `feature_name` only when
// both are upper-cased is the ApplicationException
// "FEATURE-NOT-STRICTLY-FOUND-IN-LOCAL-FEATURES". No name check.
FeaturePtr get_feature_from_local_features(std::string_view feature_name, const LocalFeatures& local_features);
// The stored feature, or null (also when no store is bound).
FeaturePtr get_feature_from_registry(const std::string& feature_name);

// The checked lookup: the container first, then the registry; null when
// neither holds the name.
FeaturePtr get_feature_or_none(std::string_view feature_name, const LocalFeatures& local_features);
// The lookup that must succeed: an unknown name is the UserException
// "FEATURE-NOT-FOUND", or "FUNCTION-NOT-FOUND" with near function names when
// the request calls it as a function.
FeaturePtr get_feature(std::string_view feature_name, const LocalFeatures& local_features);
// The same lookup when the caller already holds what the container holds
// under the name (`held`, may be null): the name is still checked.
FeaturePtr get_feature(std::string_view feature_name, FeaturePtr held, const LocalFeatures& local_features);
// A plain test: held by the container (exactly), else what the store says.
bool is_feature(std::string_view feature_name, const LocalFeatures& local_features);

// The function that computes the feature.
std::string get_feature_function(std::string_view feature_name, const LocalFeatures& local_features);
// The feature's argument expression for `param_name` (the feature's own
// object); ApplicationException "PARAM-NOT-FOUND" when it has none.
ExprPtr get_feature_param(std::string_view feature_name, std::string_view param_name,
                          const LocalFeatures& local_features);
// The same for a feature already looked up under `feature_name`: what
// get_feature_param gives while the container holds `feature` under it.
ExprPtr get_param_of_feature(const Feature& feature, std::string_view feature_name, std::string_view param_name);
// The type of that argument (get_expr_type).
TypePtr get_feature_param_type(std::string_view feature_name, std::string_view param_name,
                               const LocalFeatures& local_features);

}  // namespace velmora
