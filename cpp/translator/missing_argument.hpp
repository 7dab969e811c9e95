// A call that leaves out an argument the engine cannot do without. The call
// extraction fills a missing trailing argument with an empty expression;
// the steps that read such an argument as a feature's name or as a type
// would otherwise fail as if the engine were at fault, and say nowhere
// where the call was written.
#pragma once

#include <string_view>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Refuses, as the argument-count error of the call that defines
// `feature_name` and at that call, a call that left `param` out: it needs
// every argument up to that one.
void require_argument(std::string_view feature_name, std::string_view param, const LocalFeatures& local_features);

}  // namespace velmora
