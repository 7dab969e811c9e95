// The statement listener's per-rule handlers, one table for the whole
// listener. Each construct has one enter and/or one exit handler, a free
// function of the listener and the node; a family file (operators,
// predicates, calls, statements ...) adds its handlers with one function:
//
//   void add_operator_handlers(ListenerHandlerTable& table) {
//       table.add_exit("ArithmeticBinary", &exit_arithmetic_binary);
//       table.add_enter("QuerySpecification", &enter_query_specification);
//   }
//
// and handler_families.cpp calls every family's function once, when the
// table is first asked for. A rule that two families both claim in the same
// direction is an engine fault, found when the table is built.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parser/tree/parse_tree.hpp"
#include "shared/text_hash.hpp"

namespace velmora {

class CustomOlvexListener;

using RuleHandler = void (*)(CustomOlvexListener& listener, const ParseNode& ctx);

class ListenerHandlerTable {
public:
    // The rule name is the node's context name ("ArithmeticBinary", "Select").
    void add_enter(std::string_view rule, RuleHandler handler);
    void add_exit(std::string_view rule, RuleHandler handler);
    // Replaces what the table holds for the rule (tests put stand-ins in).
    void replace_enter(std::string_view rule, RuleHandler handler);
    void replace_exit(std::string_view rule, RuleHandler handler);

    // Null when the listener does nothing for the rule.
    RuleHandler enter(std::string_view rule) const;
    RuleHandler exit(std::string_view rule) const;
    bool handles(std::string_view rule) const;

    struct Entry {
        RuleHandler enter = nullptr;
        RuleHandler exit = nullptr;
    };
    // The rule's entry, or null. An entry stays where it is while the
    // table lives, and shows later replacements.
    const Entry* find(std::string_view rule) const;

private:
    TextHashMap<Entry> entries_;
};

// The table of every family, built on first use.
const ListenerHandlerTable& listener_handlers();

}  // namespace velmora
