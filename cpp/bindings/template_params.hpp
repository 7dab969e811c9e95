// Template parameters handed over by the interpreter.
#pragma once

#include <pybind11/pybind11.h>

#include "shared/template/compiled_template.hpp"

namespace velmora::bindings {

namespace py = pybind11;

// Parameters are converted when the template first reads them, so a large
// parameter map costs only what the template uses. Safe to call without the
// interpreter lock held. The lookup reads `kwargs` without holding it: the
// map must outlive it (every caller renders with it at once).
ParamLookup params_of(const py::dict& kwargs);

}  // namespace velmora::bindings
