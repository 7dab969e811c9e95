// Node flattening: the parse tree becomes the pre-order list of node records,
// each with its id, class name, path from the root, text, positions, rule
// index or token type, parent and child ids, source slice, and the values of
// its element labels and accessors.
#pragma once

#include <string>
#include <vector>

#include "native_syntax/ast_builder/parse_records.hpp"

namespace antlr4::tree {
class ParseTree;
}

namespace velmora::native_syntax {

// "Error" for an error leaf, "Terminal" for a token leaf, and for a rule node
// its context class's name without qualification and without "Context".
std::string node_class_name(const antlr4::tree::ParseTree& node);

// Appends the records of the node's whole subtree to `nodes`, the node first.
// `path_stack` holds the ids from the root down to the node's parent; it is
// left as it was found.
void buildNode(std::vector<std::string>& path_stack, std::vector<ASTNode>& nodes, antlr4::tree::ParseTree* node);

}  // namespace velmora::native_syntax
