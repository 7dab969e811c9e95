// velmora._engine.components.parser.syntax_policy: the strict-syntax findings
// of a request and their collector.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/context_backend.hpp"
#include "bindings/value_caster.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

// The host function object of the core's own reset, made when the module is
// bound and kept for the life of the process.
PyObject* own_reset = nullptr;

// None becomes a newly made list, so two objects built without the argument do not share one.
// Another type raises an error naming the argument. The elements are not checked, so a list of the
// wrong things passes.
Value list_arg(const Value& v, const char* name) {
    if (v.is_none()) return Value::list();
    if (!v.is_list()) throw TypeError(std::string(name) + " must be a list, not " + v.type_name());
    return v;
}

void bind(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    py::module_ m = submodule(parser, "syntax_policy");
    // Publishes the variable that the C++ side uses, so Python code reaches the same context state
    // and not a second copy.
    m.attr("cv_syntax_policy") = context_variable(cv_syntax_policy);

    using I = SyntaxPolicyInfringement;
    // The shared_ptr holder lets Python and a C++ collector own the same finding together.
    // Equality with an object of another type is False, not an error. Since __eq__ is defined
    // without __hash__, pybind11 marks the class unhashable, so findings cannot go into a set or
    // serve as dict keys.
    py::class_<I, Object, std::shared_ptr<I>>(m, "SyntaxPolicyInfringement")
        .def(py::init([](std::string code, std::string message, const Value& location) {
                 // Code and message are moved from the by-value parameters, and a location of None
                 // is stored as an empty list. The property setter uses the same list_arg, so
                 // assigning None later also clears it to an empty list.
                 return std::make_shared<I>(std::move(code), std::move(message), list_arg(location, "location"));
             }),
             py::arg("code"), py::arg("message"), py::arg("location") = py::none())
        .def_readwrite("code", &I::code)
        .def_readwrite("message", &I::message)
        .def_property(
            "location", [](const I& i) { return view_of(i.location); },
            [](I& i, const Value& v) { i.location = list_arg(v, "location"); })
        .def("to_dict", [](const I& i) { return from_value(i.to_dict()); })
        .def("__eq__", [](const I& a, py::handle b) { return py::isinstance<I>(b) && a.equals(b.cast<const I&>()); });

    using C = SyntaxPolicyCollector;
    py::class_<C, Object, std::shared_ptr<C>>(m, "SyntaxPolicyCollector")
        .def(py::init([](const Value& infringements) {
                 auto c = std::make_shared<C>();
                 // Replaces the list of the new collector with the given one, or with an empty
                 // list for None. The list's elements are not checked here, unlike those passed to
                 // add().
                 c->infringements = list_arg(infringements, "infringements");
                 return c;
             }),
             py::arg("infringements") = py::none())
        .def_property(
            "infringements", [](const C& c) { return view_of(c.infringements); },
            [](C& c, const Value& v) { c.infringements = list_arg(v, "infringements"); })
        // None would pass as an empty holder and be read as a finding later.
        .def("add", [](C& c, const std::shared_ptr<I>& i) { c.add(Value(i)); }, py::arg("infringement").none(false))
        .def("has_infringements", &C::has_infringements)
        .def("to_dict_list", [](const C& c) { return from_value(c.to_dict_list()); })
        .def("format_error_message", &C::format_error_message);

    m.def("init_syntax_policy_collector", &init_syntax_policy_collector);
    m.def("get_syntax_policy_collector", &get_syntax_policy_collector);
    // none(false) makes pybind11 refuse None before the lambda runs, so the pointer wrapped in the
    // Value is not empty.
    m.def("add_strict_infringement", [](const std::shared_ptr<I>& i) { add_strict_infringement(Value(i)); },
          py::arg("infringement").none(false));
    m.def("reset_syntax_policy_collector", &reset_syntax_policy_collector);
    // Must follow the def above, which creates the function object. Fetching it now means that a
    // later rebinding of the module attribute does not change what is stored, and release() keeps
    // the reference from being dropped when the temporary ends.
    own_reset = py::object(m.attr("reset_syntax_policy_collector")).release().ptr();
    m.def("is_non_strict_mode", [](const std::string& q) { return is_non_strict_mode(q); }, py::arg("query"));
    m.def("enforce_syntax_policy", [](const std::string& q) { enforce_syntax_policy(q); }, py::arg("query"));
}

}  // namespace

void bind_syntax_policy(py::module_& core) { bind(core); }

// Null until bind_syntax_policy has run. The pointer is borrowed: a caller must not decrease its
// reference count, and must take its own reference if it hands the object on to an owner.
PyObject* core_syntax_policy_reset() { return own_reset; }

}  // namespace velmora::bindings
