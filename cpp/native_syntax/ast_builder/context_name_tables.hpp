// The two name tables of node flattening, keyed by a rule node's class name:
// the element labels and the accessors that node records carry per class.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora::native_syntax {

using ContextNameTable = std::map<std::string, std::vector<std::string>>;

// Classes with at least one element label, each with its label names in
// declaration order.
const ContextNameTable& contextAttributeNames();

// Classes with at least one accessor (list accessors of tokens left out),
// each with its accessor names in declaration order.
const ContextNameTable& contextMethodNames();

}  // namespace velmora::native_syntax
