#pragma once

#include <pybind11/pybind11.h>

#include "shared/exceptions.hpp"

namespace velmora::bindings {

// The interpreter-side exception object (UserException or ApplicationException
// of velmora._engine.shared.exceptions) carrying the same fields.
pybind11::object to_py_exception(const EngineException& e);

}  // namespace velmora::bindings
