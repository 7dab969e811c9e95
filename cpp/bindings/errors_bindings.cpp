// Engine exceptions surface in the interpreter as the exception classes of
// velmora._engine.shared.exceptions; code-less failures as the built-in kinds.
#include "bindings/errors_bindings.hpp"

#include <exception>

#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {

namespace {

// The interpreter's exception object for an error raised as the cause of
// another (std::throw_with_nested).
py::object cause_object(std::exception_ptr p) {
    // Rethrowing is the way to recover the concrete type behind an exception_ptr. The handlers run
    // from specific to general: error_already_set derives from std::exception, so placed after
    // that clause it would be reduced to a RuntimeError.
    try {
        std::rethrow_exception(p);
    } catch (py::error_already_set& e) {
        // A host exception comes back as the very object that was raised, with its own type and
        // attributes.
        return e.value();
    } catch (const EngineException& e) {
        // Calls back into to_py_exception, which attaches that error's own cause in turn. For A
        // caused by B caused by C, the host can follow `__cause__` from A to B to C.
        return to_py_exception(e);
    } catch (const std::exception& e) {
        return py::module_::import("builtins").attr("RuntimeError")(e.what());
    } catch (...) {
        return py::module_::import("builtins").attr("RuntimeError")("unknown error");
    }
}

}  // namespace

// The result is built but not raised; translate sets it as the current error. The host class is
// fetched by the text of e.kind(), so each kind has to match a class name in the exceptions
// module. A cause is attached only if the exception carries a nested part and that part is not
// null, since std::throw_with_nested outside a handler stores a null pointer.
py::object to_py_exception(const EngineException& e) {
    py::module_ mod = py::module_::import("velmora._engine.shared.exceptions");
    py::object cls = mod.attr(e.kind());
    // The arguments are positional, so the host constructors must keep the order code, message,
    // location, extensions.
    py::object exc = cls(e.code(), e.message(), from_value(e.location()), from_value(e.extensions()));
    // An error raised with a cause keeps it, as `raise ... from cause` does.
    if (auto* nested = dynamic_cast<const std::nested_exception*>(&e); nested && nested->nested_ptr())
        exc.attr("__cause__") = cause_object(nested->nested_ptr());
    return exc;
}

void rethrow_as_engine_error(py::error_already_set& e) {
    py::module_ exceptions = py::module_::import("velmora._engine.shared.exceptions");
    for (const char* kind : {"UserException", "ApplicationException"}) {
        // The match follows the interpreter's `except` rules, so a subclass of UserException is
        // caught too and is thrown again as a plain UserException.
        if (!e.matches(exceptions.attr(kind))) continue;
        py::object error = e.value();
        std::string code = py::str(error.attr("code"));
        std::string message = py::str(error.attr("message"));
        Value location = to_value(error.attr("location"));
        Value extensions = to_value(error.attr("extensions"));
        // The string_view makes this a comparison of text; comparing the bare pointers would
        // compare addresses.
        if (std::string_view(kind) == "UserException") throw UserException(code, message, location, extensions);
        throw ApplicationException(code, message, location, extensions);
    }
    // A bare throw passes on the exception being handled, so this function has to be called from
    // inside a catch block. With no active exception it would end the process through
    // std::terminate.
    throw;
}

namespace {

// Sets the interpreter's error state from an engine exception. There is no catch-all: a type that
// matches no clause leaves this function, and pybind11 offers it to the next translator. A null
// pointer sets nothing.
void translate(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const EngineException& e) {
        py::object exc = to_py_exception(e);
        // The error is set with the finished object and its exact type, so the fields and
        // `__cause__` arrive intact. PyErr_SetObject takes its own references, so `exc` may be
        // released afterwards.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
    } catch (const TypeError& e) {
        PyErr_SetString(PyExc_TypeError, e.what());
    } catch (const KeyError& e) {
        PyErr_SetObject(PyExc_KeyError, py::str(e.what()).ptr());
    } catch (const ValueError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const AttributeError& e) {
        PyErr_SetString(PyExc_AttributeError, e.what());
    } catch (const IndexError& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
    } catch (const ZeroDivisionError& e) {
        PyErr_SetString(PyExc_ZeroDivisionError, e.what());
    } catch (const OverflowError& e) {
        PyErr_SetString(PyExc_OverflowError, e.what());
    } catch (const RecursionError& e) {
        PyErr_SetString(PyExc_RecursionError, e.what());
    } catch (const NotImplementedError& e) {
        PyErr_SetString(PyExc_NotImplementedError, e.what());
    }
}

void bind(py::module_& core) {
    // pybind11 tries the most recently registered translator first, so this one is asked before
    // pybind11's built-in translations.
    py::register_exception_translator(&translate);
    // Base of every engine object that crosses into the interpreter.
    py::class_<Object, std::shared_ptr<Object>>(core, "EngineObject")
        .def("__repr__", &Object::repr)
        .def("__str__", &Object::str);
}

}  // namespace

// Has to run before bind_events and before any other binding that names Object as a base, because
// pybind11 refuses to create a class whose base type is not registered yet.
void bind_errors(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
