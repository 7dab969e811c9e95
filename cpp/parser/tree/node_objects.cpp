#include "parser/tree/node_objects.hpp"

#include "shared/printed.hpp"

namespace velmora {

namespace {

Value token_value(TokenPosition p) { return Value(std::make_shared<TokenObject>(p.line, p.column)); }

std::shared_ptr<const ParseTree> owner_of(const ParseNode& node) { return node.tree().shared_from_this(); }

}  // namespace

std::string TokenObject::repr() const {
    return "Token(line=" + std::to_string(line_) + ", column=" + std::to_string(column_) + ")";
}

const MemberTable& TokenObject::member_table() {
    static const MemberTable table(MemberTableBuilder<TokenObject>("Token")
                                       .attribute("line", &TokenObject::line)
                                       .attribute("column", &TokenObject::column));
    return table;
}

std::string TreeNodeObject::repr() const {
    ParseNode n = node();
    return "<TreeNode " + std::string(n.class_name()) + " " + n.id() + ">";
}

const MemberTable& TreeNodeObject::member_table() {
    auto position = [](std::optional<TokenPosition> p) { return p ? token_value(*p) : Value(); };
    static const MemberTable table(
        MemberTableBuilder<TreeNodeObject>("TreeNode")
            .attribute("text", [](const TreeNodeObject& o) { return o.node().text(); })
            .attribute("class_name", [](const TreeNodeObject& o) { return std::string(o.node().class_name()); })
            .attribute("hash", [](const TreeNodeObject& o) { return o.node().id(); })
            .attribute("start", [position](const TreeNodeObject& o) { return position(o.node().start()); })
            .attribute("stop", [position](const TreeNodeObject& o) { return position(o.node().stop()); })
            .attribute("parentCtx", [](const TreeNodeObject& o) { return node_value(o.node().parent()); }));
    return table;
}

LeafNodeObject::LeafNodeObject(std::string text, std::string class_name)
    : text_(std::move(text)), class_name_(std::move(class_name)) {}

LeafNodeObject::LeafNodeObject(const ParseNode& node)
    : text_(node.text()),
      class_name_(node.class_name()),
      parent_(node_value(node.parent())),
      tree_(owner_of(node)),
      index_(node.index()) {}

std::string LeafNodeObject::repr() const { return "<" + type_name() + " " + py_repr_string(text_) + ">"; }

const MemberTable& LeafNodeObject::member_table() {
    static const MemberTable table(MemberTableBuilder<LeafNodeObject>("LeafNode")
                                       .attribute("text", &LeafNodeObject::text)
                                       .attribute("class_name", &LeafNodeObject::class_name)
                                       .attribute("parentCtx", &LeafNodeObject::parent));
    return table;
}

TerminalNodeObject::TerminalNodeObject(std::string text, std::string class_name, std::optional<TokenPosition> symbol)
    : LeafNodeObject(std::move(text), std::move(class_name)), symbol_(symbol.value_or(TokenPosition{})) {}

TerminalNodeObject::TerminalNodeObject(const ParseNode& node)
    : LeafNodeObject(node), symbol_(node.start().value_or(TokenPosition{})) {}

const MemberTable& TerminalNodeObject::member_table() {
    static const MemberTable table(
        MemberTableBuilder<TerminalNodeObject>("TerminalNode", &LeafNodeObject::member_table())
            .attribute("symbol", [](const TerminalNodeObject& o) { return token_value(o.symbol()); }));
    return table;
}

const MemberTable& ErrorNodeObject::member_table() {
    static const MemberTable table(MemberTableBuilder<ErrorNodeObject>("ErrorNode", &LeafNodeObject::member_table()));
    return table;
}

Value node_value(const ParseNode& node) {
    if (!node) return Value();
    const ParseTree& tree = node.tree();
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
    if (auto* t = dynamic_cast<const TreeNodeObject*>(o)) return t->node();
    if (auto* leaf = dynamic_cast<const LeafNodeObject*>(o)) return leaf->node();
    return ParseNode();
}

}  // namespace velmora
