#pragma once

namespace velmora {

// Lends the feature container the steps it runs on itself: loading
// features through the registry lookup, loading user-defined functions,
// the type inference (through its seam, attribute_inference.hpp) and the
// layering.
void initialize_translator();

}  // namespace velmora
