// Node flattening: the parse tree and its tokens become the compact data from
// which node records are computed (ParseTreeData). The walk keeps its own
// stack, so a tree of any depth is flattened without deep recursion.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "native_syntax/ast_builder/parse_tree_data.hpp"

namespace antlr4 {
class BufferedTokenStream;
class ParserRuleContext;
class Token;
namespace tree {
class ParseTree;
}
}  // namespace antlr4

namespace velmora::native_syntax {

// "Error" for an error leaf, "Terminal" for a token leaf, and for a rule node
// its context class's name without qualification and without "Context".
std::string node_class_name(const antlr4::tree::ParseTree& node);

// Where a parser lists the children of the rule nodes it made, when it keeps
// them outside the nodes' own lists (GuardedParser). A node whose children it
// does not hold answers with its own list.
class ChildSource {
public:
    virtual ~ChildSource() = default;
    virtual std::span<antlr4::tree::ParseTree* const> children(antlr4::ParserRuleContext* node) const = 0;
};

// Flattens trees into one ParseTreeData, node by node in pre-order: a tree
// may be added in parts (a rule node, then its children one by one), so that
// the parts can be freed as they are added.
class TreeFlattener {
public:
    // `tokens` holds every token of `text`.
    TreeFlattener(antlr4::BufferedTokenStream& tokens, std::string text);
    ~TreeFlattener();

    // Adds the node and its whole subtree, as a child of the node at
    // `parent` (ParseTreeData::kNone for a root), and returns its entry.
    uint32_t add_tree(antlr4::tree::ParseTree* node, uint32_t parent);
    // Adds a rule node without its children, which follow through add_tree;
    // close_node then gives it its tokens and ends its subtree. The node's
    // class must have no labels.
    uint32_t open_node(antlr4::ParserRuleContext* context, uint32_t parent);
    void close_node(uint32_t entry, const antlr4::Token* start, const antlr4::Token* stop);

    // Reads the children of rule nodes from `source` from now on (null: from
    // each node's own list); the source must outlive the nodes added.
    void read_children_from(const ChildSource* source);

    // The tokens read so far: those of the stream first, by token index.
    const std::vector<ParseTreeData::Token>& tokens() const;
    // Forgets the nodes added so far, to start again.
    void discard_nodes();
    // The data flattened so far; valid until the next call that adds nodes.
    const ParseTreeData& partial() const;

    std::shared_ptr<ParseTreeData> finish();

private:
    class State;
    std::unique_ptr<State> state_;
};

// The tree under `root` (null for none) with every token of `tokens`, which
// has read the whole of `text`.
std::shared_ptr<ParseTreeData> flatten_parse(antlr4::tree::ParseTree* root, antlr4::BufferedTokenStream& tokens,
                                             std::string text);

}  // namespace velmora::native_syntax
