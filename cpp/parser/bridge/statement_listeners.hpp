// The listeners that turn a walked tree into action records, registered by
// the listener's area at start-up (initialize_parser) and run by both parse
// roads through `build_actions`:
//   - the statement listener (the host's CustomOlvexListener) appends one
//     action record per statement action to `state` with add_action;
//   - the debug listener (DebugListener), run first and in debug mode only,
//     writes its trace of the tree into `sink`.
// A road without a registered listener walks nothing and yields no actions.
// User errors (UserException) that a listener raises about the query leave
// the walk and reach the caller of parse_actions as its failure.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parser/contexts/parse_scopes.hpp"
#include "parser/model/debug_sinks.hpp"
#include "parser/model/listener_state.hpp"
#include "parser/tree/native_adapter.hpp"
#include "parser/tree/tree_walker.hpp"
#include "shared/log.hpp"

namespace velmora {

// What a listener is made with; the references outlive the walk.
struct ListenerContext {
    GlobalListenerState& state;
    DebugSink& sink;
    Value trace;  // the listener's trace list, empty at the start
    std::shared_ptr<const ParseScopes> scopes;
    bool debug_mode = false;
};

using ListenerFactory = std::function<std::unique_ptr<ParseTreeListener>(const ListenerContext&)>;

// `engine_values`: the listener stores only the engine's own values in the
// state (no host objects), so the state may be freed on another thread.
void set_statement_listener_factory(ListenerFactory factory, bool engine_values = true);
void set_debug_listener_factory(ListenerFactory factory);

struct WalkedActions {
    Value actions;  // list of action dicts, in the listener's order
    std::string debug_log;
    // The walk's state, when the caller asked for it and it holds only the
    // engine's own values: the caller may free it where it likes.
    std::shared_ptr<GlobalListenerState> state;
};

// The statement listener's walk of a long text, made while the text is
// parsed: each statement as soon as it is assembled (StatementFollower), the
// rest once the parse is over. Nothing of it counts before `finish`: the
// log records of the walk are held back until then, and an error of the
// walk ends the walk and waits there, so that a syntax error anywhere in the
// text still wins. Outside debug mode, for the engine's own listener, which
// reads of the root no more than its class until the root is left.
class FollowingWalk : public StatementFollower {
public:
    explicit FollowingWalk(std::shared_ptr<const ParseScopes> scopes = std::make_shared<CppContexts>());
    ~FollowingWalk() override;
    // Whether the statement listener of `debug_mode` can be walked this way.
    static bool possible(bool debug_mode);

    void child_ready(const ParseNode& root, const ParseNode& child) override;
    // Once the parse of the tree of `root` is known to be clean and followed:
    // emits the held records, walks what is left and gives what
    // build_actions would give (hand_back_state), or throws the walk's error.
    WalkedActions finish(const ParseNode& root);

private:
    void start(const ParseNode& root);

    std::shared_ptr<const ParseScopes> scopes_;
    std::unique_ptr<DebugSink> sink_;
    std::shared_ptr<GlobalListenerState> state_;
    std::unique_ptr<ParseTreeListener> listener_;
    std::unique_ptr<TreeWalk> walk_;
    std::vector<LogRecord> held_;
    std::exception_ptr failure_;
    size_t walked_ = 0;  // children of the root walked
    bool started_ = false;
};

// Walks `root` with the debug listener (debug mode only, unless
// `debug_listener` is false) and then the statement listener, sharing one
// state, one sink and `scopes`.
WalkedActions build_actions(bool debug_mode, const ParseNode& root,
                            std::shared_ptr<const ParseScopes> scopes = std::make_shared<CppContexts>(),
                            bool debug_listener = true, bool hand_back_state = false);

}  // namespace velmora
