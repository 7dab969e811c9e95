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
struct IndexError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ZeroDivisionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct OverflowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An operation the engine refuses as not implemented.
struct NotImplementedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Nesting deeper than the engine allows (recursive macros, deeply nested text).
struct RecursionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace velmora
