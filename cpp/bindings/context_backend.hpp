// The engine's context variables as the interpreter sees them. Bindings live
// in interpreter context variables, so every thread and every asynchronous
// task has its own, exactly as the host's own context variables behave.
#pragma once

#include <optional>

#include <pybind11/pybind11.h>

#include "shared/context_var.hpp"

namespace velmora::bindings {

namespace py = pybind11;

// An interpreter object held as it is: lists and dicts are not copied, so the
// host gets back the very object it handed over.
Value host_object(py::handle obj);

// The interpreter face of an engine variable: name, get, set and reset, with
// the tokens of the host's context variables.
py::object context_variable(const ContextVar& var);

// A scope that binds one variable for a `with` block and restores the earlier
// binding when the block is left, also by an error. Entered once.
class ContextScope {
public:
    ContextScope(const ContextVar& var, Value value) : var_(&var), value_(std::move(value)) {}
    void enter();
    void exit();

private:
    const ContextVar* var_;
    Value value_;
    std::optional<ContextToken> token_;
    bool entered_ = false;
};

}  // namespace velmora::bindings
