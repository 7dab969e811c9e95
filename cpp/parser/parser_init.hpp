#pragma once

namespace velmora {

// Lets the request context's reset drop the strict-syntax collector,
// and registers the statement and debug listeners with the bridge.
void initialize_parser();

}  // namespace velmora
