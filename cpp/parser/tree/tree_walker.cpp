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
    struct Frame {
        ParseNode node;
        std::string_view rule;
        size_t next_child = 0;
    };
    // The rule name of each class name of the tree, made on its first node.
    const ParseTree& tree = start.tree();
    std::vector<std::string> rule_names(tree.name_count());
    std::vector<bool> named(tree.name_count(), false);
    std::vector<Frame> stack;
    auto enter = [&](const ParseNode& node) {
        listener.enterEveryRule(node);
        const uint32_t name = tree.data(node.index()).class_name;
        if (!named[name]) {
            rule_names[name] = rule_name_of(node.class_name());
            named[name] = true;
        }
        const std::string_view rule = rule_names[name];
        listener.enterRule(node, rule);
        stack.push_back(Frame{node, rule, 0});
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
        listener.exitRule(done.node, done.rule);
        listener.exitEveryRule(done.node);
    }
}

}  // namespace velmora
