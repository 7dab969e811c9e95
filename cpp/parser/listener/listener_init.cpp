/*
 * Installs two factories that build a new listener on each call from the given ListenerContext;
 * the statement listener also takes the state and trace, the debug listener only sink and scopes.
 */
#include "parser/listener/listener_init.hpp"

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/debug_listener.hpp"

namespace velmora {

void initialize_listener() {
    set_statement_listener_factory([](const ListenerContext& c) -> std::unique_ptr<ParseTreeListener> {
        return std::make_unique<CustomOlvexListener>(c.state, c.sink, c.trace, c.scopes);
    });
    set_debug_listener_factory([](const ListenerContext& c) -> std::unique_ptr<ParseTreeListener> {
        return std::make_unique<DebugListener>(c.sink, c.scopes);
    });
}

}  // namespace velmora
