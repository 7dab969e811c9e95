// Node flattening: the parse tree and its tokens become the compact data from
// which node records are computed (ParseTreeData). The walk keeps its own
// stack, so a tree of any depth is flattened without deep recursion.
#pragma once

#include <memory>
#include <string>

#include "native_syntax/ast_builder/parse_tree_data.hpp"

namespace antlr4 {
class BufferedTokenStream;
namespace tree {
class ParseTree;
}
}  // namespace antlr4

namespace velmora::native_syntax {

// "Error" for an error leaf, "Terminal" for a token leaf, and for a rule node
// its context class's name without qualification and without "Context".
std::string node_class_name(const antlr4::tree::ParseTree& node);

// The tree under `root` (null for none) with every token of `tokens`, which
// has read the whole of `text`.
std::shared_ptr<ParseTreeData> flatten_parse(antlr4::tree::ParseTree* root, antlr4::BufferedTokenStream& tokens,
                                             std::string text);

}  // namespace velmora::native_syntax
