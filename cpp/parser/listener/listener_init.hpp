#pragma once

namespace velmora {

// Registers the statement listener and the debug trace listener with the
// bridge, so that both parse roads walk their trees with them.
void initialize_listener();

}  // namespace velmora
