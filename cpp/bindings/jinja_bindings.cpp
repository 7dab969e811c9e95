// The shared template environment as the interpreter-side jinja module uses
// it: compiled templates, template caches, globals and template errors.
#include <pybind11/stl.h>

#include <chrono>
#include <optional>

#include "bindings/binding_registry.hpp"
#include "bindings/context_backend.hpp"
#include "bindings/template_params.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/jinja.hpp"
#include "shared/text.hpp"

namespace velmora::bindings {

ParamLookup params_of(const py::dict& kwargs) {
    // The map itself, not a hold on it: a lookup that holds only a pointer is
    // kept inside the function object, where one holding a reference would
    // be put on the heap at every rendering.
    PyObject* map = kwargs.ptr();
    return [map](const std::string& name, Value& out) {
        HostLock gil;
        PyObject* found = PyDict_GetItemWithError(map, interned_text(name).ptr());
        if (!found) {
            if (PyErr_Occurred()) throw py::error_already_set();
            return false;
        }
        out = to_value(found);
        return true;
    };
}

namespace {

using CompiledPtr = std::shared_ptr<CompiledTemplate>;

CompiledPtr mutable_ptr(std::shared_ptr<const CompiledTemplate> p) { return std::const_pointer_cast<CompiledTemplate>(p); }

py::object jinja_module() { return py::module_::import("velmora._engine.shared.jinja"); }

void translate(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const TemplateSyntaxError& e) {
        py::object exc = jinja_module().attr("TemplateSyntaxError")(e.message(), e.lineno());
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
    } catch (const UndefinedError& e) {
        PyErr_SetObject(jinja_module().attr("UndefinedError").ptr(), py::str(e.what()).ptr());
    } catch (const TemplateNotFound& e) {
        PyErr_SetObject(jinja_module().attr("TemplateNotFound").ptr(), py::str(e.what()).ptr());
    } catch (const SecurityError& e) {
        PyErr_SetObject(jinja_module().attr("SecurityError").ptr(), py::str(e.what()).ptr());
    } catch (const TemplateRuntimeError& e) {
        PyErr_SetObject(jinja_module().attr("TemplateRuntimeError").ptr(), py::str(e.what()).ptr());
    }
}

// What a renderer made by `renderer` renders: a compiled template and its
// source text, kept as the host's own text (read only when a rendering fails).
struct RenderTarget {
    std::shared_ptr<const CompiledTemplate> compiled;
    py::object source;
};

constexpr const char* kRenderTargetName = "velmora.render_target";

void drop_render_target(PyObject* capsule) {
    delete static_cast<RenderTarget*>(PyCapsule_GetPointer(capsule, kRenderTargetName));
}

// The renderer's call. A builtin function of this calling convention gets the
// caller's keyword dict as it is, where a function taking **kwargs (or a
// vectorcall entry) would receive its items spread out and put them in a new
// dict, one insertion per parameter, at every rendering.
PyObject* render_target_call(PyObject* capsule, PyObject* args, PyObject* kwargs) {
    if (PyTuple_GET_SIZE(args) != 0) {
        PyErr_Format(PyExc_TypeError, "TemplateCompiled.render() takes 1 positional argument but %zd were given",
                     PyTuple_GET_SIZE(args) + 1);
        return nullptr;
    }
    try {
        const auto* target = static_cast<const RenderTarget*>(PyCapsule_GetPointer(capsule, kRenderTargetName));
        if (!target) return nullptr;
        Py_ssize_t size = 0;
        const char* source = PyUnicode_AsUTF8AndSize(target->source.ptr(), &size);
        if (!source) return nullptr;
        const py::dict params =
            kwargs ? py::reinterpret_borrow<py::dict>(kwargs) : py::dict();
        // The host text is made while the rendering still holds its values
        // (see render_to). Its failure is raised once the rendering is over,
        // as a failure after it.
        PyObject* text = nullptr;
        std::optional<py::error_already_set> failed;
        render_template_logged(*target->compiled, std::string_view(source, static_cast<size_t>(size)),
                               params_of(params), [&](std::string_view out) {
                                   text = new_host_text(out);
                                   if (!text) failed.emplace();
                               });
        if (failed) {
            failed->restore();
            return nullptr;
        }
        return text;
    } catch (py::error_already_set& e) {
        e.restore();
        return nullptr;
    } catch (...) {
        py::detail::try_translate_exceptions();
        return nullptr;
    }
}

PyMethodDef render_target_def = {"render", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&render_target_call)),
                                 METH_VARARGS | METH_KEYWORDS,
                                 "Renders the template with the keyword arguments as its parameters."};

void bind(py::module_& core) {
    py::register_exception_translator(&translate);
    py::module_ m = submodule(core, "jinja");

    py::class_<CompiledTemplate, Object, CompiledPtr>(m, "CompiledTemplate")
        // Rendered holding the interpreter lock, as the engine's own requests
        // render: a template reads host values and calls host functions all
        // along, and taking the lock back for each of them costs more than
        // the rendering of most templates.
        .def("render", [](const CompiledTemplate& t, const py::kwargs& kwargs) {
            return t.render(params_of(kwargs), jinja_globals());
        });

    py::class_<TemplateCache, Object, std::shared_ptr<TemplateCache>>(m, "TemplateCache")
        .def(py::init<>())
        .def("__len__", &TemplateCache::size)
        .def("__contains__", [](const TemplateCache& c, const std::string& key) { return c.find(key) != nullptr; })
        .def("__getitem__",
             [](const TemplateCache& c, const std::string& key) {
                 auto hit = c.find(key);
                 if (!hit) throw KeyError(key);
                 return mutable_ptr(hit);
             })
        .def("__setitem__", [](TemplateCache& c, const std::string& key, CompiledPtr t) { c.store(key, std::move(t)); })
        .def("get",
             [](const TemplateCache& c, const std::string& key, py::object fallback) -> py::object {
                 auto hit = c.find(key);
                 return hit ? py::cast(mutable_ptr(hit)) : fallback;
             },
             py::arg("key"), py::arg("default") = py::none())
        .def("keys", &TemplateCache::keys)
        .def("__iter__", [](const TemplateCache& c) { return py::iter(py::cast(c.keys())); });

    m.attr("template_cache") = context_variable(template_cache_var());
    m.def("compile", [](const std::string& source) { return mutable_ptr(CompiledTemplate::compile(source)); },
          py::arg("source"));
    m.def("compiled_for", [](std::string_view source) { return mutable_ptr(compiled_for(source)); },
          py::arg("source"));
    // A callable rendering `compiled` with its keyword arguments, what
    // TemplateCompiled.render is.
    m.def(
        "renderer",
        [](CompiledPtr compiled, py::str source) {
            auto target = std::make_unique<RenderTarget>(RenderTarget{std::move(compiled), std::move(source)});
            py::capsule holder(target.get(), kRenderTargetName, &drop_render_target);
            target.release();
            PyObject* fn = PyCFunction_New(&render_target_def, holder.ptr());
            if (!fn) throw py::error_already_set();
            return py::reinterpret_steal<py::object>(fn);
        },
        py::arg("compiled"), py::arg("source"));
    m.def(
        "get_data_type_string",
        [](const Value& type_, const Value& language) { return get_data_type_string(type_, language); },
        py::arg("type_"), py::arg("language"));
    // Seconds per rendering with the parameters already engine values: the
    // cost a native caller pays. Engine requests hold the interpreter lock
    // while they render, so this does too. For the benchmark script.
    m.def(
        "_time_renders",
        [](const CompiledTemplate& t, const py::dict& params, int count) {
            Value values = to_value(params);
            const Dict& dict = values.as_dict();
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) t.render(dict, jinja_globals());
            std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            return elapsed.count() / count;
        },
        py::arg("compiled"), py::arg("params"), py::arg("count"));
    m.def("global_names", [] {
        std::vector<std::string> names;
        for (const auto& item : jinja_globals().items()) names.push_back(item.first);
        return names;
    });
    m.def("get_global", [](const std::string& name) -> py::object {
        Value v;
        if (!jinja_globals().find(name, v)) throw KeyError(name);
        return from_value(v);
    });
    m.def("set_global", [](const std::string& name, const Value& value) { jinja_globals().set(name, value); });
}

}  // namespace

void bind_jinja(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
