// The USE statements of a request set properties (the namespaces the query
// uses, their aliases) for the whole request.
#pragma once

#include "parser/model/antlr_actions.hpp"

namespace velmora {

// A new map of the "properties" of every USE statement, in statement order;
// a name set twice keeps the later value, in the place it was first set.
// Values are shared, not copied.
Value use_global_properties(const AntlrActions& actions);

}  // namespace velmora
