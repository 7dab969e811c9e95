#pragma once

namespace velmora {

// Lends the shared request machinery what it needs of the data model: how to
// make, snapshot and compare feature containers.
void initialize_datamodel();

}  // namespace velmora
