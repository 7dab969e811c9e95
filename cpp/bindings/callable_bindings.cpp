// Engine callables (template globals, bound methods) as interpreter callables.
#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"

namespace velmora::bindings {
namespace {

void bind(py::module_& core) {
    py::class_<Callable, Object, std::shared_ptr<Callable>>(core, "EngineCallable")
        .def_property_readonly("name", &Callable::name)
        .def("__call__", [](const Callable& fn, const py::args& args, const py::kwargs& kwargs) {
            ValueList values;
            values.reserve(args.size());
            for (auto a : args) values.push_back(to_value(a));
            // Keyword arguments cross as one dict Value, held in a local so that the dict
            // `as_dict()` refers to outlives the call. For f(1, x=2), `values` holds 1 and the
            // dict maps x to 2.
            Value kw = to_value(kwargs);
            return fn.call(values, kw.as_dict());
        });
}

}  // namespace

void bind_callable(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
