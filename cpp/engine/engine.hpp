// Start-up of the engine core. A lower layer that must call up (the request
// context making feature containers, the context reset dropping the
// strict-syntax findings) exposes a hook; this is the one place that fills
// those hooks, in layer order. The extension module calls it when it loads,
// the C++ test programs before their first test.
#pragma once

namespace velmora {

// Idempotent and thread-safe.
void initialize_engine();

}  // namespace velmora
