// What the statement listener codes against. Include this one header.
//
// The road: parse_actions (parser/bridge/native_parse.hpp) cleans the text,
// runs the native parser, builds a ParseTree over its records and calls
// build_actions, which walks the tree with the registered listeners; the
// interpreter-side road converts the runtime's tree into the same kind of
// ParseTree and calls build_actions too. A listener therefore sees one kind
// of tree whichever road made it; only the strategy differs.
//
// 1. Register the listener once, from initialize_parser() (engine start-up):
//
//      set_statement_listener_factory([](const ListenerContext& c) {
//          return std::make_unique<CustomOlvexListener>(c.state, c.sink, c.trace, c.scopes);
//      });
//      set_debug_listener_factory(...);   // DebugListener, debug mode only
//
//    Until then (and in the host's tests) a host class can stand in:
//    _core.components.parser.syntax_bridge.set_host_statement_listener(cls).
//
// 2. Derive from ParseTreeListener (parser/tree/tree_walker.hpp):
//    enterEveryRule / exitEveryRule / visitTerminal, and the per-rule
//    handlers through enterRule/exitRule with a RuleHandlers table keyed by
//    rule name ("Select", "ArithmeticBinary", ...).
//
// 3. Read nodes through ParseNode (parser/tree/parse_tree.hpp):
//    node.get("expression"), node.get_list("namedQuery"), node.has("left"),
//    node.children(), node.start()->line, node.input_stream(). Read hashes,
//    texts and class names through the state (state.get_hash(node),
//    state.get_text(node), state.get_class_name(node)): they go through the
//    walk's strategy, which is what makes both roads give the same hashes.
//
// 4. Record through GlobalListenerState (parser/model/listener_state.hpp):
//    set_value / get_value / drop_value by AntlrSetValue context and node
//    hash, get_hash_and_log for literals, display_feature for parameters,
//    add_action(record, query_num) per statement action. Records are dict
//    Values; "action_type" is an OlvexActionType member
//    (enum_value(OlvexActionType::SELECT_FEATURES)). A node stored in a
//    record is node_value(node) (parser/tree/node_objects.hpp).
//
// 5. Report a fault in the query by throwing UserException; it ends the walk
//    and becomes the Failure of parse_actions. Anything else propagates.
//
// The constant-evaluation rewrite walks a formula the same way: parse it
// with run_native_parse(text, "expression", false), take tree()->root(),
// make a GlobalListenerState with CppContexts and walk it with walk_tree.
#pragma once

#include "parser/bridge/statement_listeners.hpp"
#include "parser/contexts/parse_scopes.hpp"
#include "parser/model/antlr_actions.hpp"
#include "parser/model/debug_sinks.hpp"
#include "parser/model/listener_state.hpp"
#include "parser/tree/native_adapter.hpp"
#include "parser/tree/node_objects.hpp"
#include "parser/tree/parse_tree.hpp"
#include "parser/tree/tree_walker.hpp"
