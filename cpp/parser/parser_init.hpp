#pragma once

namespace velmora {

// Lets the request context's reset drop the strict-syntax collector.
void initialize_parser();

}  // namespace velmora
