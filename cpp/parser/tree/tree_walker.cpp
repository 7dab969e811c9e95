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

void walk_tree(ParseTreeListener& listener, const ParseNode& start) {
    if (!start || start.is_error_child()) return;
    if (start.is_terminal_child()) {
        listener.visitTerminal(start);
        return;
    }
    struct Rule {
        std::string name;
        ParseTreeListener::RuleHandle handle = nullptr;
        bool made = false;
    };
    struct Frame {
        ParseNode node;
        const Rule* rule;
        size_t next_child = 0;
    };
    // The rule name and the listener's handle of each class name of the
    // tree, made on its first node.
    const ParseTree& tree = start.tree();
    std::vector<Rule> rules(tree.name_count());
    std::vector<Frame> stack;
    auto enter = [&](const ParseNode& node) {
        listener.enterEveryRule(node);
        Rule& rule = rules[tree.data(node.index()).class_name];
        if (!rule.made) {
            rule.name = rule_name_of(node.class_name());
            rule.handle = listener.rule_handle(rule.name);
            rule.made = true;
        }
        listener.enterRuleByHandle(node, rule.name, rule.handle);
        stack.push_back(Frame{node, &rule, 0});
    };
    enter(start);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child < top.node.child_count()) {
            ParseNode child = top.node.child(top.next_child++);
            if (child.is_error_child()) continue;
            if (child.is_terminal_child()) {
                listener.visitTerminal(child);
                continue;
            }
            enter(child);  // may reallocate: `top` is not used after this
            continue;
        }
        const Frame done = top;
        stack.pop_back();
        listener.exitRuleByHandle(done.node, done.rule->name, done.rule->handle);
        listener.exitEveryRule(done.node);
    }
}

}  // namespace velmora
