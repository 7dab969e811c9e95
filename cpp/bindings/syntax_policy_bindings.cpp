// velmora._engine.components.parser.syntax_policy: the strict-syntax collector.
#include "bindings/binding_registry.hpp"
#include "bindings/context_backend.hpp"
#include "parser/syntax_policy.hpp"

namespace velmora::bindings {
namespace {

void bind(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    py::module_ m = submodule(parser, "syntax_policy");
    m.attr("cv_syntax_policy") = context_variable(cv_syntax_policy);
    m.def("reset_syntax_policy_collector", &reset_syntax_policy_collector);
}

}  // namespace

void bind_syntax_policy(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
