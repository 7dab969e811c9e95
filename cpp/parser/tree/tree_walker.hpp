// Walking a parse tree with a listener, in the order of an ANTLR tree walker.
//
// For every rule node: enterEveryRule, enterRule (the host's "enter" +
// rule name), the children in order, exitRule ("exit" + rule name),
// exitEveryRule. A token child gets visitTerminal; an error child is skipped.
// The rule name is the node's class name without "Context" ("Select",
// "ArithmeticBinary"). An exception from the listener ends the walk at once;
// no exit handler runs for the nodes entered and not left.
//
// A listener with many per-rule handlers keeps them in a `RuleHandlers`
// table, built once per listener class:
//
//   class MyListener : public ParseTreeListener {
//       static const RuleHandlers<MyListener>& handlers() {
//           static const RuleHandlers<MyListener> table{
//               {"Select", &MyListener::enterSelect, &MyListener::exitSelect},
//               {"ArithmeticBinary", nullptr, &MyListener::exitArithmeticBinary},
//           };
//           return table;
//       }
//       void enterRule(const ParseNode& n, std::string_view rule) override { handlers().enter(*this, n, rule); }
//       void exitRule(const ParseNode& n, std::string_view rule) override { handlers().exit(*this, n, rule); }
//       ...
//   };
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "parser/tree/parse_tree.hpp"
#include "shared/text_hash.hpp"

namespace velmora {

class ParseTreeListener {
public:
    virtual ~ParseTreeListener() = default;
    virtual void enterEveryRule(const ParseNode& node) = 0;
    virtual void exitEveryRule(const ParseNode& node) = 0;
    virtual void visitTerminal(const ParseNode& node) = 0;
    // The rule's own handlers; a listener without them does nothing here.
    virtual void enterRule(const ParseNode& /*node*/, std::string_view /*rule_name*/) {}
    virtual void exitRule(const ParseNode& /*node*/, std::string_view /*rule_name*/) {}

    // What the listener looked up for a rule name, so that a walk looks each
    // rule up once and not once per node. The walker asks rule_handle once
    // per rule name and walk, and hands the answer back with every node of
    // that rule; by default the handle is unused and the rule name is
    // looked up again.
    using RuleHandle = const void*;
    virtual RuleHandle rule_handle(std::string_view /*rule_name*/) { return nullptr; }
    virtual void enterRuleByHandle(const ParseNode& node, std::string_view rule_name, RuleHandle) { enterRule(node, rule_name); }
    virtual void exitRuleByHandle(const ParseNode& node, std::string_view rule_name, RuleHandle) { exitRule(node, rule_name); }
};

// Handlers of one listener class by rule name.
template <class Listener>
class RuleHandlers {
public:
    using Handler = void (Listener::*)(const ParseNode&);

    RuleHandlers(std::initializer_list<std::tuple<std::string_view, Handler, Handler>> entries) {
        for (const auto& [rule, enter, exit] : entries) table_.emplace(std::string(rule), std::pair(enter, exit));
    }
    void enter(Listener& listener, const ParseNode& node, std::string_view rule) const {
        if (auto it = table_.find(rule); it != table_.end() && it->second.first) (listener.*(it->second.first))(node);
    }
    void exit(Listener& listener, const ParseNode& node, std::string_view rule) const {
        if (auto it = table_.find(rule); it != table_.end() && it->second.second) (listener.*(it->second.second))(node);
    }

private:
    TextHashMap<std::pair<Handler, Handler>> table_;
};

// The rule name of a node: its class name with every "Context" removed.
std::string rule_name_of(std::string_view class_name);

// A walk given in pieces, for a tree read while it grows: the root entered,
// each of its children walked once its subtree is complete, the root left.
// The listener hears what one walk_tree over the finished tree would tell it.
class TreeWalk {
public:
    TreeWalk(ParseTreeListener& listener, const ParseTree& tree) : listener_(listener), tree_(tree) {}
    // enterEveryRule and the rule's enter handler of a rule node.
    void enter(const ParseNode& node);
    // The rule's exit handler and exitEveryRule of a node entered before.
    void exit(const ParseNode& node);
    // `node` as walk_tree walks it.
    void walk(const ParseNode& node);

private:
    struct Rule {
        std::string name;
        ParseTreeListener::RuleHandle handle = nullptr;
    };
    // A rule node entered and not yet left. Its subtree is complete while it
    // is walked, so its children are counted once, on entering it.
    struct Frame {
        ParseNode node;
        uint32_t rule;
        uint32_t next_child = 0;
        uint32_t child_count = 0;
    };
    // The rule of class name `name` (a name index of the tree), made on its
    // first node.
    uint32_t rule_of(uint32_t name) {
        if (name < made_.size() && made_[name]) return name;
        return make_rule(name);
    }
    uint32_t make_rule(uint32_t name);
    // enterEveryRule and the enter handler; the rule's index.
    uint32_t enter_rule(const ParseNode& node, uint32_t name);
    // The exit handler and exitEveryRule of a node of rule `index`.
    void exit_rule(const ParseNode& node, uint32_t index);
    void enter_frame(const ParseNode& node, const ParseTree::Node& data);

    ParseTreeListener& listener_;
    const ParseTree& tree_;
    // The rule name and the listener's handle of each class name of the
    // tree, made on its first node.
    std::vector<Rule> rules_;
    std::vector<uint8_t> made_;  // per name index: whether rules_ holds its rule
    std::vector<Frame> stack_;
};

// Walks from `node` with its own view: a Record-view node is walked as a rule
// node whatever its record's kind (the host's TreeNode), a Child-view token is
// visited and a Child-view error leaf skipped. Iterative: the depth of the
// tree never reaches the call stack.
void walk_tree(ParseTreeListener& listener, const ParseNode& node);

}  // namespace velmora
