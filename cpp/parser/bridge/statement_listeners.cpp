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
    // The caller gets the actions only (a state handed back is only freed).
    state.set_records_end_with_listing();
    // The stores of finished statements are freed on this thread as the
    // walk goes. Freed on a parse thread, each block would go back to this
    // thread's heap under the heap's lock while the walk allocates from it:
    // the two threads would spend more time waiting on each other than
    // freeing.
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

// ---------------------------------------------------------------- FollowingWalk

bool FollowingWalk::possible(bool debug_mode) {
    return !debug_mode && statement_factory() && statement_factory_keeps_engine_values();
}

FollowingWalk::FollowingWalk(std::shared_ptr<const ParseScopes> scopes) : scopes_(std::move(scopes)) {}

// The listener goes before the state and the sink it refers to.
FollowingWalk::~FollowingWalk() {
    walk_.reset();
    listener_.reset();
}

// What build_actions makes for a walk, in its order; made on the first
// statement, so that a short text, which is never followed, costs nothing.
void FollowingWalk::start(const ParseNode& root) {
    started_ = true;
    sink_ = get_antlr_debugger(std::nullopt);
    state_ = std::make_shared<GlobalListenerState>(scopes_);
    state_->set_records_end_with_listing();
    listener_ = statement_factory()(ListenerContext{*state_, *sink_, Value::list(), scopes_, false});
    if (listener_ == nullptr) return;
    walk_ = std::make_unique<TreeWalk>(*listener_, root.tree());
    walk_->enter(root);
}

void FollowingWalk::child_ready(const ParseNode& root, const ParseNode& child) {
    if (failure_) return;
    LogHold hold(held_);
    try {
        if (!started_) start(root);
        if (walk_ != nullptr) walk_->walk(child);
        ++walked_;
    } catch (...) {
        failure_ = std::current_exception();
    }
}

WalkedActions FollowingWalk::finish(const ParseNode& root) {
    for (const LogRecord& record : held_) emit_log(record);
    held_.clear();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    if (!started_) start(root);
    if (walk_ != nullptr) {
        for (size_t i = walked_; i < root.child_count(); ++i) walk_->walk(root.child(i));
        walked_ = root.child_count();
        walk_->exit(root);
    }
    walk_.reset();
    listener_.reset();
    WalkedActions out{state_->get_actions(), sink_->get_logs(), std::move(state_)};
    return out;
}

}  // namespace velmora
