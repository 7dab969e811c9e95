// The optional property clause of a call, as positional parameters.
#pragma once

#include <string>
#include <vector>

#include "parser/listener/custom_listener.hpp"

namespace velmora {

// No clause: an empty list. A clause: one entry per possible property, in
// `possible` order, the key of its value or None; a name given twice keeps
// its last value; a name not in `possible` is the user error
// "SOURCE-FUNCTION-INVALID-PROPERTIES".
Value properties_as_params(CustomOlvexListener& l, const ParseNode& ctx, const std::vector<std::string>& possible);

}  // namespace velmora
