/*
 * Turns parse nodes into engine values and answers the attribute names that can be asked of them.
 * node_value chooses the class from the node's view and kind, after looking for an object the tree
 * still remembers; node_of leads from a value back to its node. A TreeNodeObject reads its node
 * anew at each request, while a leaf object copies its text and class name when it is made.
 * Objects share ownership of the tree, and the tree holds them weakly.
 */
#include "parser/tree/node_objects.hpp"

#include "shared/printed.hpp"

namespace velmora {

namespace {

Value token_value(TokenPosition p) { return Value(std::make_shared<TokenObject>(p.line, p.column)); }

// Works because open and build both create the tree with make_shared; shared_from_this needs a
// shared owner.
std::shared_ptr<const ParseTree> owner_of(const ParseNode& node) { return node.tree().shared_from_this(); }

}  // namespace

std::string TokenObject::repr() const {
    return "Token(line=" + std::to_string(line_) + ", column=" + std::to_string(column_) + ")";
}

bool TokenObject::get_attr(std::string_view name, Value& out) const {
    if (name == "line") out = Value(line_);
    else if (name == "column") out = Value(column_);
    else return false;
    return true;
}

std::string TreeNodeObject::repr() const {
    ParseNode n = node();
    return "<TreeNode " + std::string(n.class_name()) + " " + n.id() + ">";
}

bool TreeNodeObject::get_attr(std::string_view name, Value& out) const {
    ParseNode n = node();
    if (name == "text") {
        out = Value(n.text());
    } else if (name == "class_name") {
        out = Value(n.class_name());
    } else if (name == "hash") {
        out = Value(n.id());
    } else if (name == "start" || name == "stop") {
        std::optional<TokenPosition> p = name == "start" ? n.start() : n.stop();
        out = p ? token_value(*p) : Value();
    } else if (name == "parentCtx") {
        out = node_value(n.parent());
    } else {
        return false;
    }
    return true;
}

LeafNodeObject::LeafNodeObject(std::string text, std::string class_name)
    : text_(std::move(text)), class_name_(std::move(class_name)) {}

// The parent's value is made here and not on request. This does not climb to the root: a
// TreeNodeObject makes its own parent's value when "parentCtx" is asked for.
LeafNodeObject::LeafNodeObject(const ParseNode& node)
    : text_(node.text()),
      class_name_(node.class_name()),
      parent_(node_value(node.parent())),
      tree_(owner_of(node)),
      index_(node.index()) {}

std::string LeafNodeObject::repr() const { return "<" + type_name() + " " + py_repr_string(text_) + ">"; }

bool LeafNodeObject::get_attr(std::string_view name, Value& out) const {
    if (name == "text") out = Value(text_);
    else if (name == "class_name") out = Value(class_name_);
    else if (name == "parentCtx") out = parent_;
    else return false;
    return true;
}

TerminalNodeObject::TerminalNodeObject(std::string text, std::string class_name, std::optional<TokenPosition> symbol)
    : LeafNodeObject(std::move(text), std::move(class_name)), symbol_(symbol.value_or(TokenPosition{})) {}

// A leaf without a start gets a default TokenPosition, so "symbol" answers with a token and not
// with None.
TerminalNodeObject::TerminalNodeObject(const ParseNode& node)
    : LeafNodeObject(node), symbol_(node.start().value_or(TokenPosition{})) {}

bool TerminalNodeObject::get_attr(std::string_view name, Value& out) const {
    if (name != "symbol") return LeafNodeObject::get_attr(name, out);
    out = token_value(symbol_);
    return true;
}

Value node_value(const ParseNode& node) {
    if (!node) return Value();
    const ParseTree& tree = node.tree();
    // A rule node reached as a child uses the Record slot too, so both ways to it give the same
    // object.
    const NodeView view = node.is_terminal_child() || node.is_error_child() ? NodeView::Child : NodeView::Record;
    if (auto cached = tree.cached_object(node.index(), view)) return Value(cached);
    std::shared_ptr<Object> made;
    if (node.is_terminal_child()) made = std::make_shared<TerminalNodeObject>(node);
    else if (node.is_error_child()) made = std::make_shared<ErrorNodeObject>(node);
    else made = std::make_shared<TreeNodeObject>(owner_of(node), node.index());
    tree.cache_object(node.index(), view, made);
    return Value(made);
}

ParseNode node_of(const Value& value) {
    if (!value.is_object()) return ParseNode();
    const Object* o = value.as_object().get();
    // A TreeNodeObject leads back to the Record view, a leaf to the Child view.
    if (auto* t = dynamic_cast<const TreeNodeObject*>(o)) return t->node();
    if (auto* leaf = dynamic_cast<const LeafNodeObject*>(o)) return leaf->node();
    return ParseNode();
}

}  // namespace velmora
