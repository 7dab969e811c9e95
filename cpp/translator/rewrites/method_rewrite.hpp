// TRANSFORM features name how they are computed by their "method"
// parameter; the SQL writers and the later passes know one function per
// method instead. The pass turns each TRANSFORM into that function and
// drops the parameter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Method name -> function name, in the order the error message lists them.
const std::vector<std::pair<std::string, std::string>>& method_to_function();

// An empty method (or one without a value) is TRANSFORM_U; a method that is
// not a key of the table, exactly, is the UserException
// "TRANSFORM-METHOD-NOT-FOUND", and the features rewritten before it stay
// rewritten.
void method_rewrite(LocalFeatures& local_features);

}  // namespace velmora
