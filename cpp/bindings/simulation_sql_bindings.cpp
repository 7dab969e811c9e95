// The simulation catalogue module's template globals (hash01,
// generate_sql_uniform, generate_sql_normal) as engine callables, which the
// host module installs in the shared template environment at import.
#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "translator/functions/simulation_sql.hpp"

namespace velmora::bindings {

void bind_simulation_sql(py::module_& core) {
    py::module_ m = submodule(core, "simulation_sql");
    m.def("template_global", [](const std::string& name) { return from_value(simulation_global(name)); },
          py::arg("name"));
}

}  // namespace velmora::bindings
