// Node ids: the text that names one parse-tree node within one parse result.
#pragma once

#include <cstdint>
#include <string>

#include "native_syntax/ast_builder/context_classes.hpp"

namespace velmora::native_syntax {

// The node's address as a standard stream writes a pointer: "0x" and
// lower-case hexadecimal digits without leading zeros. Unique while the tree
// lives; it carries no meaning beyond identity.
std::string nodeIdText(const antlr4::tree::ParseTree* node);

// The same text for an address kept after the node is gone.
std::string address_id(uintptr_t address);

// Appends the id of the address to `out`.
void append_address_id(uintptr_t address, std::string& out);

// The ids of the nodes, in order, as a compact JSON array of strings.
std::string node_id_array(const NodeList& nodes);

}  // namespace velmora::native_syntax
