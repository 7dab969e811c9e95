#pragma once

namespace velmora {

// Lends the query assembly the runner of nested requests (the template
// global `qvlh` with a query text).
void initialize_actions();

}  // namespace velmora
