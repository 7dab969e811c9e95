// Routes the core's log records to the host's structured loggers: a record
// goes to the `logger` attribute of the module it names, so tests and hosts
// that configure that logger see it.
#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "shared/log.hpp"

namespace velmora::bindings {
namespace {

const char* method_for(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "debug";
        case LogLevel::INFO: return "info";
        case LogLevel::WARNING: return "warning";
        case LogLevel::ERROR: return "error";
    }
    return "info";
}

// What it takes to see, without assembling a logger, that a structlog lazy
// proxy drops a level: its wrapper class (its own, else the configured one)
// has the no-op in that level's place. Read once; null when this structlog
// lays itself out otherwise, and every record then takes the full road.
struct LazyProxyLayout {
    PyObject* proxy_type = nullptr;
    PyObject* config = nullptr;
    PyObject* nop = nullptr;
};

const LazyProxyLayout& lazy_proxy_layout() {
    // Kept for the life of the process, like the modules they come from.
    static const LazyProxyLayout layout = [] {
        LazyProxyLayout out;
        try {
            py::module_ config = py::module_::import("structlog._config");
            py::module_ native = py::module_::import("structlog._native");
            out.proxy_type = py::object(config.attr("BoundLoggerLazyProxy")).release().ptr();
            out.config = py::object(config.attr("_CONFIG")).release().ptr();
            out.nop = py::object(native.attr("_nop")).release().ptr();
        } catch (const py::error_already_set&) {
            out = LazyProxyLayout();
        }
        return out;
    }();
    return layout;
}

// True when calling `method` on `logger` is known to do nothing: a lazy
// proxy that does not cache its assembled logger, whose
// wrapper class puts the no-op there. Assembling the logger each time
// (what the proxy does on every call) is the dearest part of a record that
// is then dropped. Anything unexpected answers false.
bool dropped_by_lazy_proxy(const py::object& logger, const char* method) {
    const LazyProxyLayout& layout = lazy_proxy_layout();
    if (!layout.proxy_type || Py_TYPE(logger.ptr()) != reinterpret_cast<PyTypeObject*>(layout.proxy_type)) return false;
    try {
        py::dict own = logger.attr("__dict__");
        if (own.contains("bind")) return false;  // caches an assembled logger
        const py::object cache = own.contains("_cache_logger_on_first_use") ? py::object(own["_cache_logger_on_first_use"])
                                                                          : py::object(py::none());
        const py::handle config(layout.config);
        if (cache.ptr() == Py_True) return false;
        if (cache.is_none() && py::object(config.attr("cache_logger_on_first_use")).ptr() == Py_True) return false;
        py::object wrapper = own.contains("_wrapper_class") ? py::object(own["_wrapper_class"]) : py::object(py::none());
        if (!py::bool_(wrapper)) wrapper = config.attr("default_wrapper_class");
        PyObject* entry = PyObject_GetAttrString(wrapper.ptr(), method);
        if (!entry) {
            PyErr_Clear();
            return false;
        }
        const bool nop = entry == layout.nop;
        Py_DECREF(entry);
        return nop;
    } catch (const py::error_already_set&) {
        return false;
    }
}

py::object module_logger(const std::string& name) {
    // The module is normally loaded already: take it from the module table
    // and import only when it is not there.
    PyObject* loaded = PyImport_GetModule(py::str(name).ptr());
    if (!loaded && PyErr_Occurred()) PyErr_Clear();
    py::object mod = loaded ? py::reinterpret_steal<py::object>(loaded) : py::object(py::module_::import(name.c_str()));
    if (py::hasattr(mod, "logger")) return mod.attr("logger");
    return py::object();
}

void forward(const LogRecord& record) {
    if (!Py_IsInitialized()) return;
    py::gil_scoped_acquire gil;
    py::object logger;
    try {
        logger = module_logger(record.logger);
    } catch (const py::error_already_set&) {
    }
    if (!logger) logger = py::module_::import("structlog").attr("get_logger")(record.logger);
    if (dropped_by_lazy_proxy(logger, method_for(record.level))) return;
    py::dict kwargs;
    for (const auto& [k, v] : record.fields.as_dict().items()) kwargs[py::str(k.as_str())] = from_value(v);
    if (record.exc_info) kwargs["exc_info"] = py::bool_(true);
    logger.attr(method_for(record.level))(record.event, **kwargs);
}

void bind(py::module_&) { set_log_sink(&forward); }

}  // namespace

void bind_log(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
