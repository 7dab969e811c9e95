#pragma once

#include <pybind11/pybind11.h>

#include "shared/exceptions.hpp"

namespace velmora::bindings {

// The interpreter-side exception object (UserException or ApplicationException
// of velmora._engine.shared.exceptions) carrying the same fields.
pybind11::object to_py_exception(const EngineException& e);

// An engine error that host code raised, thrown again as the engine's own
// exception of the same kind, code, message, locations and extensions, so
// engine code can read it; any other host error is thrown again as it is.
[[noreturn]] void rethrow_as_engine_error(pybind11::error_already_set& e);

}  // namespace velmora::bindings
