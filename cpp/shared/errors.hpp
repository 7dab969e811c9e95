// Failures without an engine error code. They surface in the host as its
// own error kinds of the same names (TypeError, KeyError, ValueError, ...).
#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A lookup by name or key missed in a fixed table; `what()` is the key.
struct KeyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct AttributeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace velmora
