// Parse nodes as engine values, for records that hold a node (a literal's
// "value") and for the host, which sees them as the bridge's TreeNode,
// TerminalNode, ErrorNode and Token. They are made only when a value is
// asked for, one object per node and view while someone holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "parser/tree/parse_tree.hpp"
#include "shared/value.hpp"

namespace velmora {

// A line and a column, where the host expects a token.
class TokenObject : public Object {
public:
    TokenObject(int64_t line, int64_t column) : line_(line), column_(column) {}
    int64_t line() const { return line_; }
    int64_t column() const { return column_; }
    std::string type_name() const override { return "Token"; }
    std::string repr() const override;
    bool get_attr(std::string_view name, Value& out) const override;

private:
    int64_t line_;
    int64_t column_;
};

// A node of a tree in the Record view.
class TreeNodeObject : public Object {
public:
    TreeNodeObject(std::shared_ptr<const ParseTree> tree, uint32_t index) : tree_(std::move(tree)), index_(index) {}
    ParseNode node() const { return tree_->node(index_); }
    const std::shared_ptr<const ParseTree>& tree() const { return tree_; }
    std::string type_name() const override { return "TreeNode"; }
    std::string repr() const override;
    bool get_attr(std::string_view name, Value& out) const override;

private:
    std::shared_ptr<const ParseTree> tree_;
    uint32_t index_;
};

// A token or error leaf as its parent lists it, or one the host made from
// its text and class name.
class LeafNodeObject : public Object {
public:
    const std::string& text() const { return text_; }
    const std::string& class_name() const { return class_name_; }
    const Value& parent() const { return parent_; }
    void set_parent(Value parent) { parent_ = std::move(parent); }
    // The tree node behind the object, absent for one the host made.
    ParseNode node() const { return tree_ ? tree_->node(index_, NodeView::Child) : ParseNode(); }
    std::string repr() const override;
    bool get_attr(std::string_view name, Value& out) const override;

protected:
    LeafNodeObject(std::string text, std::string class_name);
    explicit LeafNodeObject(const ParseNode& node);

private:
    std::string text_;
    std::string class_name_;
    Value parent_;
    std::shared_ptr<const ParseTree> tree_;
    uint32_t index_ = kNoNode;
};

class TerminalNodeObject : public LeafNodeObject {
public:
    TerminalNodeObject(std::string text, std::string class_name, std::optional<TokenPosition> symbol);
    explicit TerminalNodeObject(const ParseNode& node);
    TokenPosition symbol() const { return symbol_; }
    std::string type_name() const override { return "TerminalNode"; }
    bool get_attr(std::string_view name, Value& out) const override;

private:
    TokenPosition symbol_;
};

// An error leaf has no symbol and no position.
class ErrorNodeObject : public LeafNodeObject {
public:
    ErrorNodeObject(std::string text, std::string class_name) : LeafNodeObject(std::move(text), std::move(class_name)) {}
    explicit ErrorNodeObject(const ParseNode& node) : LeafNodeObject(node) {}
    std::string type_name() const override { return "ErrorNode"; }
};

// The value of a node: a TreeNode in the Record view, a TerminalNode or
// ErrorNode for a leaf in the Child view; None for an absent node.
Value node_value(const ParseNode& node);

// The tree node that a value stands for; absent for anything else (a
// TerminalNode the host made included).
ParseNode node_of(const Value& value);

}  // namespace velmora
