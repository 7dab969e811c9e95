// velmora._engine.shared.layout_settings: the format-before-execution record
// with fields that refuse values of the wrong kind.
#include "bindings/binding_registry.hpp"
#include "shared/errors.hpp"
#include "shared/format_settings.hpp"

namespace velmora::bindings {
namespace {

// The bare `__name__` of the value's type, without its module, for the refusals below:
// as_bool("enabled", 1) throws "enabled must be of type bool, not int".
std::string kind_of(py::handle value) { return py::type::handle_of(value).attr("__name__").cast<std::string>(); }

bool as_bool(const char* field, py::handle value) {
    // Nothing is coerced by truthiness: 0, 1, None and "" are refused alike.
    if (!PyBool_Check(value.ptr()))
        throw TypeError(std::string(field) + " must be of type bool, not " + kind_of(value));
    // Python has exactly one True and one False, so once the type is known, comparing pointers is
    // enough.
    return value.ptr() == Py_True;
}

// A truth value is no line width, although the host counts bool as int.
int64_t as_int(const char* field, py::handle value) {
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
        throw TypeError(std::string(field) + " must be of type int, not " + kind_of(value));
    int overflow = 0;
    // Out of range, this returns -1 and sets the flag without raising. A plain -1 is also a valid
    // result, so the flag has to decide.
    long long width = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow) {
        // The error must be set first, because error_already_set picks up the pending Python error
        // when it is constructed.
        PyErr_SetString(PyExc_OverflowError, (std::string(field) + " does not fit in 64 bits").c_str());
        throw py::error_already_set();
    }
    return width;
}

using Settings = FormatBeforeExecSettings;

// The field is a template argument, so each use gets its own accessors. The setter keeps the
// `name` pointer, not a copy, so callers must pass text that outlives the class, such as a
// literal.
template <std::atomic<bool> Settings::*Field>
void bool_field(py::class_<Settings, std::shared_ptr<Settings>>& cls, const char* name) {
    cls.def_property(
        name, [](const Settings& s) { return (s.*Field).load(); },
        [name](Settings& s, py::object value) { (s.*Field).store(as_bool(name, value)); });
}

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ m = submodule(shared, "layout_settings");
    py::class_<Settings, std::shared_ptr<Settings>> cls(m, "FormatBeforeExecSettings");
    // Parameters are plain objects so that the checks above decide, not pybind11's own
    // conversions. With several bad arguments, which one is reported is unspecified, as C++ does
    // not order the evaluation of call arguments.
    cls.def(py::init([](py::object enabled, py::object width, py::object escaped, py::object logging, py::object fix) {
                return std::make_shared<Settings>(as_bool("enabled", enabled), as_int("width", width),
                                                  as_bool("escaped", escaped), as_bool("logging", logging),
                                                  as_bool("fix", fix));
            }),
            py::arg("enabled") = false, py::arg("width") = 80, py::arg("escaped") = false, py::arg("logging") = false,
            py::arg("fix") = false);
    bool_field<&Settings::enabled>(cls, "enabled");
    cls.def_property(
        "width", [](const Settings& s) { return s.width.load(); },
        [](Settings& s, py::object value) { s.width.store(as_int("width", value)); });
    bool_field<&Settings::escaped>(cls, "escaped");
    bool_field<&Settings::logging>(cls, "logging");
    bool_field<&Settings::fix>(cls, "fix");
    // Each field is loaded separately, so a write from another thread can show up between two of
    // them.
    cls.def("__repr__", [](const Settings& s) {
        auto b = [](bool v) { return v ? "True" : "False"; };
        return std::string("FormatBeforeExecSettings(enabled=") + b(s.enabled) + ", width=" +
               std::to_string(s.width.load()) + ", escaped=" + b(s.escaped) + ", logging=" + b(s.logging) +
               ", fix=" + b(s.fix) + ")";
    });
    // Comes after the class is registered, since pybind11 can cast only types it already knows.
    m.attr("FORMAT_BEFORE_EXEC") = format_before_exec();
}

}  // namespace

void bind_layout_settings(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
