// Small pieces every rewrite pass shares: making a new feature from its
// parameters, the items of an array parameter, and lists printed in messages
// the way the host prints them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::rewrites {

// (parameter name, expression) pairs, in the order the feature lists them.
using Params = std::vector<std::pair<std::string, ExprPtr>>;

// A new feature checked as every definition is ("INVALID-FEATURE-DEFINITION").
FeaturePtr make_feature(const std::string& name, const std::string& function, const Params& params,
                        const Value& properties = Value());
// The item expressions of an array expression (none for the empty one or a
// missing parameter).
std::vector<ExprPtr> inner_exprs(const ExprPtr& expr, const LocalFeatures& local_features);
// Texts printed as a list: ['A', 'B'], [] when empty.
std::string printed_list(const std::vector<std::string>& items);
// A list of names as a Value list (for the dependency walks).
ValueList name_list(const std::vector<std::string>& names);
// A feature-record literal, typed FEATURE.
ExprPtr feature_record(const FeaturePtr& feature);
// Whether a held feature calls one of `functions`. Read in place, without
// the copy of the items a pass takes before it changes the container: most
// passes find nothing to do, and this is all they then cost.
bool any_feature_calls(const LocalFeatures& local_features, std::initializer_list<std::string_view> functions);
// The same for a test of the function's name.
// Each feature is looked at in place, without a count taken and dropped on
// it: every pass asks this of every feature, and most find nothing.
template <class Test>
bool any_feature_calls_where(const LocalFeatures& local_features, Test test) {
    for (const auto& item : local_features.features()->items())
        if (const Feature* feature = feature_in_value(item.second); feature && test(feature->function)) return true;
    return false;
}
// A snapshot of the container: its own mapping (a shallow copy), the same
// feature objects, and the same target language.
LocalFeaturesPtr snapshot_of(const LocalFeatures& local_features);

}  // namespace velmora::rewrites
