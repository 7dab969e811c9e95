#include "parser/bridge/statement_listeners.hpp"

#include "parser/tree/native_adapter.hpp"

namespace velmora {

namespace {

ListenerFactory& statement_factory() {
    static ListenerFactory factory;
    return factory;
}

bool& statement_factory_keeps_engine_values() {
    static bool engine_values = true;
    return engine_values;
}

ListenerFactory& debug_factory() {
    static ListenerFactory factory;
    return factory;
}

}  // namespace

void set_statement_listener_factory(ListenerFactory factory, bool engine_values) {
    statement_factory() = std::move(factory);
    statement_factory_keeps_engine_values() = engine_values;
}

void set_debug_listener_factory(ListenerFactory factory) { debug_factory() = std::move(factory); }

WalkedActions build_actions(bool debug_mode, const ParseNode& root, std::shared_ptr<const ParseScopes> scopes,
                            bool debug_listener, bool hand_back_state) {
    std::unique_ptr<DebugSink> sink = get_antlr_debugger(debug_mode ? std::optional<std::string>("VAR") : std::nullopt);
    auto held = std::make_shared<GlobalListenerState>(scopes);
    GlobalListenerState& state = *held;
    // A state that the caller frees where it likes holds no host values:
    // the stores of its finished statements are freed on a parse thread.
    if (hand_back_state && statement_factory_keeps_engine_values()) {
        state.set_store_disposal([](std::vector<Value> stores) {
            run_on_parse_thread_detached([stores = std::move(stores)]() mutable { stores.clear(); });
        });
    }
    Value trace = Value::list();
    if (debug_mode && debug_listener && debug_factory()) {
        std::unique_ptr<ParseTreeListener> tracer =
            debug_factory()(ListenerContext{state, *sink, Value::list(), scopes, debug_mode});
        if (tracer) walk_tree(*tracer, root);
    }
    if (statement_factory()) {
        std::unique_ptr<ParseTreeListener> listener =
            statement_factory()(ListenerContext{state, *sink, trace, scopes, debug_mode});
        if (listener) walk_tree(*listener, root);
    }
    WalkedActions out{state.get_actions(), sink->get_logs(), nullptr};
    if (hand_back_state && statement_factory_keeps_engine_values()) out.state = std::move(held);
    return out;
}

}  // namespace velmora
