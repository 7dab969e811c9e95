// Each area contributes its bindings to the one extension module `_core`
// by defining a registrar; the module runs them in order at import.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::bindings {

namespace py = pybind11;
using BindFn = void (*)(py::module_& core);

struct BindingRegistrar {
    // Lower `order` binds first; areas whose classes others refer to go early.
    BindingRegistrar(int order, const char* name, BindFn fn);
};

void run_registered_bindings(py::module_& core);

// The submodule `name` of `parent`, created on first use.
py::module_ submodule(py::module_& parent, const char* name);

}  // namespace velmora::bindings
