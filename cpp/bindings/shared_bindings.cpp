#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/errors_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/deferred_text.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {
namespace {

void bind(py::module_& core) {
    py::module_ m = submodule(core, "shared");
    py::class_<DeferredText, Object, std::shared_ptr<DeferredText>>(m, "DeferredText")
        .def("text", &DeferredText::text, "The text, written on the first call.")
        .def_property_readonly("written", &DeferredText::written);
    // The value crosses as the host holds an engine map or list in a level
    // of outputs: a view of the very value, which the host may change.
    py::class_<DeferredValue, Object, std::shared_ptr<DeferredValue>>(m, "DeferredValue")
        .def("value", [](const DeferredValue& d) { return held_output_form(d.value()); }, "The value, written on the first call.")
        .def_property_readonly("written", &DeferredValue::written);
    m.def("write_pending_texts", &write_pending_texts,
          "Writes every deferred output not yet written, before the host may change what it reads.");
    m.def("set_output_deferral", &set_output_deferral, py::arg("enabled"),
          "Whether outputs may be written when first read; returns the setting replaced.");
    m.def("printed_form", [](const Value& v) { return py_repr(v); }, py::arg("value"),
          "The value's printed form, as embedded in messages.");
    m.def(
        "invalid_argument_count",
        [](const std::string& function_name, int64_t expected, int64_t actual, const Value& location,
           const std::optional<std::string>& feature_name) {
            return to_py_exception(invalid_argument_count(function_name, expected, actual, location, feature_name));
        },
        py::arg("function_name"), py::arg("expected"), py::arg("actual"), py::arg("location") = py::none(),
        py::arg("feature_name") = py::none());
    // Raises the engine error described, so callers can see a C++ raise.
    m.def("_raise_user_exception", [](const std::string& code, const std::string& message, const Value& location,
                                       const Value& extensions) {
        throw UserException(code, message, location, extensions);
    });
}

}  // namespace

void bind_shared(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
