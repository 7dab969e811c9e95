// The function catalogue's table as `_core.catalogue`: which modules declare
// entries, their builders in source order, and the declaration of one entry.
// The host's catalogue modules call `build` from their builders
// (velmora._engine.components.translator.functions._declared).
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/functions/catalogue.hpp"
#include "translator/functions/catalogue/aggregate_templates.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::bindings {
namespace {

using catalogue::Declaration;
using catalogue::FormatterRef;

std::string text_argument(const char* function, const char* name, const py::handle& v) {
    if (!py::isinstance<py::str>(v))
        throw py::type_error(std::string(function) + "() argument '" + name + "' must be str, not " +
                             std::string(py::str(py::type::of(v).attr("__name__"))));
    return v.cast<std::string>();
}

// The formatting function the entry names, from the host's resolver:
// resolve(name, args, keywords), with args None for a plain function.
py::object formatter_of(const FormatterRef& ref, const py::object& resolve) {
    py::object args = py::none();
    py::dict keywords;
    if (ref.factory) {
        py::list items;
        for (const Value& arg : ref.args) items.append(from_value(arg));
        args = py::tuple(items);
        for (const auto& [key, value] : ref.keywords) keywords[py::str(key)] = from_value(value);
    }
    return resolve(py::str(ref.name), args, keywords);
}

py::object build(const std::string& module, const std::string& builder, const py::object& resolve) {
    Declaration declared = catalogue::build_declaration(module, builder);
    if (declared.op) {
        declared.op->validate();
        return py::cast(declared.op);
    }
    if (declared.formatter) {
        py::object fn = formatter_of(*declared.formatter, resolve);
        if (!PyCallable_Check(fn.ptr()))
            throw py::type_error("the formatting function " + declared.formatter->name + " of " + builder +
                                 "() must be callable");
        declared.function->formatting_function = to_value(fn);
    }
    declared.function->validate();
    return py::cast(declared.function);
}

}  // namespace

void bind_catalogue(py::module_& core) {
    py::module_ m = submodule(core, "catalogue");
    m.def("modules", [] {
        std::vector<std::string> names;
        for (const auto& module : catalogue::catalogue_modules()) names.push_back(module.name());
        return names;
    });
    m.def(
        "builders",
        [](const std::string& module) {
            std::vector<std::string> names;
            if (const auto* held = catalogue::catalogue_module(module))
                for (const auto& entry : held->entries()) names.push_back(entry.builder);
            return names;
        },
        py::arg("module"));
    m.def("build", &build, py::arg("module"), py::arg("builder"), py::arg("resolve"));
    m.def(
        "display_source_sql",
        [](const std::string& function, const std::vector<std::string>& params) {
            return catalogue::display_source_sql(function, params);
        },
        py::arg("function"), py::arg("params"));
    m.def(
        "generate_unbounded_railroad",
        [](const py::object& function_name, const py::object& value_name) {
            return catalogue::generate_unbounded_railroad(
                text_argument("generate_unbounded_railroad", "function_name", function_name),
                text_argument("generate_unbounded_railroad", "value_name", value_name));
        },
        py::arg("function_name"), py::arg("value_name"));
    m.def(
        "generate_aggregation_templates",
        [](const py::object& function, const Value& language) {
            return catalogue::generate_aggregation_templates(
                text_argument("generate_aggregation_templates", "function", function),
                arg<ExactMember<LanguageEnum>>(language, "language"));
        },
        py::arg("function"), py::arg("language"));
    m.def(
        "generate_all_aggregation_templates",
        [](const py::object& function) {
            Value out = Value::dict();
            for (auto& [language, text] : catalogue::generate_all_aggregation_templates(
                     text_argument("generate_all_aggregation_templates", "function", function)))
                out.as_dict().set(enum_value(language), Value(std::move(text)));
            return out;
        },
        py::arg("function"));
    m.def(
        "generate_aggregation_railroad",
        [](const py::object& name) {
            return catalogue::generate_aggregation_railroad(
                text_argument("generate_aggregation_railroad", "function_name", name));
        },
        py::arg("function_name"));
    m.def(
        "generate_aggregation_railroad_two_args",
        [](const py::object& name) {
            return catalogue::generate_aggregation_railroad_two_args(
                text_argument("generate_aggregation_railroad_two_args", "function_name", name));
        },
        py::arg("function_name"));
    m.def("generate_aggregation_railroad_approx_percentile",
          [] { return catalogue::generate_aggregation_railroad_approx_percentile(); });
}

}  // namespace velmora::bindings
