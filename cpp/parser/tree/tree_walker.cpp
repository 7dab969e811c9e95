/*
 * Drives a listener over a parse tree with an explicit stack of frames in place of recursion. The
 * first node of a class name turns that name's index into a rule name and a listener handle, kept
 * in arrays under the same index, so later nodes of the rule skip the string work. Whole walks and
 * single enter or exit calls share these arrays and the same pair of enter and exit steps.
 */
#include "parser/tree/tree_walker.hpp"

#include <algorithm>
#include <vector>

namespace velmora {

std::string rule_name_of(std::string_view class_name) {
    static constexpr std::string_view kContext = "Context";
    std::string out;
    out.reserve(class_name.size());
    size_t at = 0;
    // The search goes on after each removed piece, so a match formed by joining what is left
    // stays: "ConContexttext" gives "Context".
    for (size_t found = class_name.find(kContext); found != std::string_view::npos;
         found = class_name.find(kContext, at)) {
        out.append(class_name, at, found - at);
        at = found + kContext.size();
    }
    out.append(class_name, at);
    return out;
}

uint32_t TreeWalk::make_rule(uint32_t name) {
    if (name >= made_.size()) {
        // Sized for the whole name table, so one resize usually serves the walk; a growing tree
        // may add names later, and then the arrays grow again.
        const size_t size = std::max<size_t>(tree_.name_count(), size_t{name} + 1);
        rules_.resize(size);
        made_.resize(size, 0);
    }
    Rule& rule = rules_[name];
    rule.name = rule_name_of(tree_.name(name));
    rule.handle = listener_.rule_handle(rule.name);
    made_[name] = 1;
    return name;
}

uint32_t TreeWalk::enter_rule(const ParseNode& node, uint32_t name) {
    listener_.enterEveryRule(node);
    const uint32_t rule = rule_of(name);
    listener_.enterRuleByHandle(node, rules_[rule].name, rules_[rule].handle);
    return rule;
}

void TreeWalk::enter_frame(const ParseNode& node, const ParseTree::Node& data) {
    const uint32_t rule = enter_rule(node, data.class_name);
    // The count depends on the view: a listed leaf has no children, while a Record-view token
    // keeps its record's count.
    stack_.push_back(Frame{node, rule, 0, data.children_in(node.view())});
}

void TreeWalk::enter(const ParseNode& node) { enter_rule(node, tree_.data(node.index()).class_name); }

void TreeWalk::exit_rule(const ParseNode& node, uint32_t index) {
    const Rule& rule = rules_[index];
    listener_.exitRuleByHandle(node, rule.name, rule.handle);
    listener_.exitEveryRule(node);
}

void TreeWalk::exit(const ParseNode& node) { exit_rule(node, rule_of(tree_.data(node.index()).class_name)); }

void TreeWalk::walk(const ParseNode& start) {
    if (!start || start.is_error_child()) return;
    if (start.is_terminal_child()) {
        listener_.visitTerminal(start);
        return;
    }
    // An exception leaves frames behind: the next walk starts afresh.
    stack_.clear();
    enter_frame(start, tree_.data(start.index()));
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.next_child < top.child_count) {
            // The child as its parent lists it (ParseNode::child), read from
            // the tree's arrays directly: a walk takes every node this way.
            const uint32_t at = tree_.children_begin(top.node.index())[top.next_child++];
            const ParseTree::Node& data = tree_.data(at);
            if (data.kind == NodeKind::Error) continue;
            const ParseNode child = tree_.node(at, NodeView::Child);
            if (data.kind == NodeKind::Terminal) {
                listener_.visitTerminal(child);
                continue;
            }
            enter_frame(child, data);  // may reallocate: `top` is not used after this
            continue;
        }
        // Copied because pop_back ends the life of what `top` refers to, and the exit handlers
        // still need the node.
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
