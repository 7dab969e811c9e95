// Parse-context strategies across the boundary: the engine's own
// (CppContexts) pass as they are; any other object that offers the four
// operations by name (the host's PythonContexts included) is called through
// an adapter.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "parser/contexts/parse_scopes.hpp"

namespace velmora::bindings {

namespace py = pybind11;

// None gives the shared default strategy of the host's parse_scopes module.
std::shared_ptr<const ParseScopes> scopes_from_py(py::handle strategy);
py::object scopes_to_py(const std::shared_ptr<const ParseScopes>& scopes);

}  // namespace velmora::bindings
