#include "parser/tree/tree_walker.hpp"

#include <vector>

namespace velmora {

std::string rule_name_of(std::string_view class_name) {
    static constexpr std::string_view kContext = "Context";
    std::string out;
    out.reserve(class_name.size());
    size_t at = 0;
    for (size_t found = class_name.find(kContext); found != std::string_view::npos;
         found = class_name.find(kContext, at)) {
        out.append(class_name, at, found - at);
        at = found + kContext.size();
    }
    out.append(class_name, at);
    return out;
}

uint32_t TreeWalk::rule_of(const ParseNode& node) {
    const uint32_t name = tree_.data(node.index()).class_name;
    if (name >= rules_.size()) rules_.resize(tree_.name_count());
    Rule& rule = rules_[name];
    if (!rule.made) {
        rule.name = rule_name_of(node.class_name());
        rule.handle = listener_.rule_handle(rule.name);
        rule.made = true;
    }
    return name;
}

uint32_t TreeWalk::enter_rule(const ParseNode& node) {
    listener_.enterEveryRule(node);
    const uint32_t rule = rule_of(node);
    listener_.enterRuleByHandle(node, rules_[rule].name, rules_[rule].handle);
    return rule;
}

void TreeWalk::enter_frame(const ParseNode& node) {
    const uint32_t rule = enter_rule(node);
    stack_.push_back(Frame{node, rule, 0, static_cast<uint32_t>(node.child_count())});
}

void TreeWalk::enter(const ParseNode& node) { enter_rule(node); }

void TreeWalk::exit_rule(const ParseNode& node, uint32_t index) {
    const Rule& rule = rules_[index];
    listener_.exitRuleByHandle(node, rule.name, rule.handle);
    listener_.exitEveryRule(node);
}

void TreeWalk::exit(const ParseNode& node) { exit_rule(node, rule_of(node)); }

void TreeWalk::walk(const ParseNode& start) {
    if (!start || start.is_error_child()) return;
    if (start.is_terminal_child()) {
        listener_.visitTerminal(start);
        return;
    }
    // An exception leaves frames behind: the next walk starts afresh.
    stack_.clear();
    enter_frame(start);
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.next_child < top.child_count) {
            // The child as its parent lists it (ParseNode::child), read from
            // the tree's arrays directly: a walk takes every node this way.
            const uint32_t at = tree_.children_begin(top.node.index())[top.next_child++];
            const NodeKind kind = tree_.data(at).kind;
            if (kind == NodeKind::Error) continue;
            const ParseNode child = tree_.node(at, NodeView::Child);
            if (kind == NodeKind::Terminal) {
                listener_.visitTerminal(child);
                continue;
            }
            enter_frame(child);  // may reallocate: `top` is not used after this
            continue;
        }
        const Frame done = top;
        stack_.pop_back();
        exit_rule(done.node, done.rule);
    }
}

void walk_tree(ParseTreeListener& listener, const ParseNode& start) {
    if (!start) return;
    TreeWalk(listener, start.tree()).walk(start);
}

}  // namespace velmora
