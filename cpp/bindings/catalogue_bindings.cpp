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
#include "translator/functions/catalogue/window_templates.hpp"

namespace velmora::bindings {
namespace {

using catalogue::Declaration;
using catalogue::FormatterRef;

// Arguments checked here are declared as py::object, so that a wrong type reaches this test
// instead of failing in pybind11's own overload matching with its longer message.
// generate_positions(3), for example, raises "generate_positions() argument 'function' must be
// str, not int". Subclasses of str pass. `function` and `name` serve only the message, so they
// have to be kept in step with the bound names by hand.
std::string text_argument(const char* function, const char* name, const py::handle& v) {
    if (!py::isinstance<py::str>(v))
        throw py::type_error(std::string(function) + "() argument '" + name + "' must be str, not " +
                             std::string(py::str(py::type::of(v).attr("__name__"))));
    return v.cast<std::string>();
}

// The formatting function the entry names, from the host's resolver:
// resolve(name, args, keywords), with args None for a plain function.
py::object formatter_of(const FormatterRef& ref, const py::object& resolve) {
    // None and an empty tuple mean different things to the resolver: None says the name is the
    // formatter itself, a tuple says it is a factory to be called. A factory without arguments
    // therefore still sends (), and only a plain function leaves this None. The keywords are a
    // dict in both cases, empty for a plain function.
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

// None becomes nullopt, while an empty str stays a present, empty text, so the generator can tell
// "not given" from "given as empty". Anything else is refused as in text_argument, with "str or
// None" in the message.
std::optional<std::string> optional_text_argument(const char* function, const char* name, const py::handle& v) {
    if (v.is_none()) return std::nullopt;
    if (!py::isinstance<py::str>(v))
        throw py::type_error(std::string(function) + "() argument '" + name + "' must be str or None, not " +
                             std::string(py::str(py::type::of(v).attr("__name__"))));
    return v.cast<std::string>();
}

// The window generators, named as the host's window module binds them.
void bind_window_generators(py::module_& m) {
    namespace w = catalogue::window;
    m.def(
        "generate_window_function_template",
        [](const py::object& function, const Value& language) {
            return w::generate_window_function_template(
                text_argument("generate_window_function_template", "function", function),
                arg<ExactMember<LanguageEnum>>(language, "language"));
        },
        py::arg("function"), py::arg("language"));
    m.def(
        "generate_window_function_templates",
        [](const py::object& function) {
            // The result is assembled by hand because the keys have to go through enum_value. The
            // texts are moved out of the sequence being walked, which leaves its strings emptied,
            // so the generator has to hand over a result that nobody else reads afterwards.
            Value out = Value::dict();
            for (auto& [language, text] : w::generate_window_function_templates(
                     text_argument("generate_window_function_templates", "function", function)))
                out.as_dict().set(enum_value(language), Value(std::move(text)));
            return out;
        },
        py::arg("function"));
    m.def(
        "generate_regr_window_templates_bigquery",
        [](const py::object& function) {
            return w::generate_regr_window_templates_bigquery(
                text_argument("generate_regr_window_templates_bigquery", "function", function));
        },
        py::arg("function"));
    m.def(
        "generate_window_function_railroad",
        [](const py::object& name) {
            // The name in the message is the keyword given to py::arg, not the lambda's own
            // parameter, so that the caller sees the argument under the name it can pass.
            return w::generate_window_function_railroad(
                text_argument("generate_window_function_railroad", "function_name", name));
        },
        py::arg("function_name"));
    m.def(
        "generate_doc_signatures",
        [](const py::object& function, const py::object& return_type, const py::object& return_comment,
           const py::object& expressions_comment) {
            // One name serves the four checks below. C++ leaves the order in which call arguments
            // are evaluated open, so when two of them have a wrong type, which one the error names
            // is not fixed.
            const char* name = "generate_doc_signatures";
            return w::generate_doc_signatures(text_argument(name, "function", function),
                                              optional_text_argument(name, "return_type", return_type),
                                              optional_text_argument(name, "return_comment", return_comment),
                                              optional_text_argument(name, "expressions_comment", expressions_comment));
        },
        py::arg("function"), py::arg("return_type") = py::none(), py::arg("return_comment") = py::none(),
        py::arg("expressions_comment") = py::none());
    m.def(
        "generate_positions",
        [](const py::object& function) {
            return w::generate_positions(text_argument("generate_positions", "function", function));
        },
        py::arg("function"));
    m.def("generate_evaluation_mode", [] {
        Value out = Value::list();
        for (EvaluationModeEnum mode : w::generate_evaluation_mode()) out.items().push_back(enum_value(mode));
        return out;
    });
    m.def(
        "get_window_display_name",
        [](const py::object& function) {
            return w::get_window_display_name(text_argument("get_window_display_name", "function", function));
        },
        py::arg("function"));
}

// Builds one entry and returns it validated, as either an operator or a function. An operator is
// finished as declared; a function may still need its formatter from the host, which is what
// `resolve` is for. When `op` is empty, `function` has to be set, since it is used without a test.
py::object build(const std::string& module, const std::string& builder, const py::object& resolve) {
    Declaration declared = catalogue::build_declaration(module, builder);
    // `op` decides first: for an operator the resolver is not called, and a formatter in the
    // declaration would be ignored.
    if (declared.op) {
        declared.op->validate();
        return py::cast(declared.op);
    }
    if (declared.formatter) {
        py::object fn = formatter_of(*declared.formatter, resolve);
        // Tested before the result is stored, so that a resolver returning None, say, is reported
        // here with both the formatter's and the builder's name, and not when the function is
        // first used to format something.
        if (!PyCallable_Check(fn.ptr()))
            throw py::type_error("the formatting function " + declared.formatter->name + " of " + builder +
                                 "() must be callable");
        declared.function->formatting_function = to_value(fn);
    }
    // Validation comes after the formatter is filled in, so it sees the entry in the state in
    // which the host receives it.
    declared.function->validate();
    return py::cast(declared.function);
}

}  // namespace

void bind_catalogue(py::module_& core) {
    py::module_ m = submodule(core, "catalogue");
    m.def("modules", [] {
        // A fresh list of names is made on each call, so the host may change what it gets without
        // touching the table.
        std::vector<std::string> names;
        for (const auto& module : catalogue::catalogue_modules()) names.push_back(module.name());
        return names;
    });
    m.def(
        "builders",
        [](const std::string& module) {
            std::vector<std::string> names;
            // A module name the table does not hold gives an empty list, not an error, so a caller
            // can ask about a module without first looking it up in `modules`.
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
            // As with the window templates, the texts are moved out of the generator's result.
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
    // The window generators land in the same flat module as the functions above. pybind11 treats a
    // second `def` of a taken name as an overload and tries the earlier one first, so a new name
    // has to differ from those already bound here.
    bind_window_generators(m);
}

}  // namespace velmora::bindings
