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

// Attribute and key names read for every record, made once: making each
// from C text at every record costs more than the lookups themselves. Made
// and read under the interpreter lock; kept for the life of the process.
struct Names {
    py::object logger = interned_text("logger"), dict = interned_text("__dict__"), bind = interned_text("bind"),
               cache_own = interned_text("_cache_logger_on_first_use"), cache = interned_text("cache_logger_on_first_use"),
               wrapper_own = interned_text("_wrapper_class"), wrapper = interned_text("default_wrapper_class");
    // By level, in the order of LogLevel.
    py::object methods[4];
    Names() {
        for (int level = 0; level < 4; ++level) methods[level] = interned_text(method_for(static_cast<LogLevel>(level)));
    }
};

const Names& names() {
    static const Names* const made = new Names();
    return *made;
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
bool dropped_by_lazy_proxy(const py::object& logger, LogLevel level) {
    const LazyProxyLayout& layout = lazy_proxy_layout();
    if (!layout.proxy_type || Py_TYPE(logger.ptr()) != reinterpret_cast<PyTypeObject*>(layout.proxy_type)) return false;
    try {
        const Names& n = names();
        py::dict own = logger.attr(n.dict);
        if (own.contains(n.bind)) return false;  // caches an assembled logger
        const py::object cache = own.contains(n.cache_own) ? py::object(own[n.cache_own]) : py::object(py::none());
        const py::handle config(layout.config);
        if (cache.ptr() == Py_True) return false;
        if (cache.is_none() && py::object(config.attr(n.cache)).ptr() == Py_True) return false;
        py::object wrapper = own.contains(n.wrapper_own) ? py::object(own[n.wrapper_own]) : py::object(py::none());
        if (!py::bool_(wrapper)) wrapper = config.attr(n.wrapper);
        PyObject* entry = PyObject_GetAttr(wrapper.ptr(), n.methods[static_cast<int>(level)].ptr());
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
    py::object mod = loaded_module(name);
    PyObject* logger = PyObject_GetAttr(mod.ptr(), names().logger.ptr());
    if (logger) return py::reinterpret_steal<py::object>(logger);
    // As hasattr: any failure to read it counts as no logger.
    PyErr_Clear();
    return py::object();
}

// The logger a record of `name` goes to: the module's own, else structlog's
// of that name. Under the interpreter lock.
py::object logger_named(const std::string& name) {
    py::object logger;
    try {
        logger = module_logger(name);
    } catch (const py::error_already_set& e) {
        // The module's first import runs host code, where a pending Ctrl-C
        // is raised: that one is the user's, not a missing logger.
        if (!e.matches(PyExc_Exception)) throw;
    }
    if (!logger) logger = py::module_::import("structlog").attr("get_logger")(name);
    return logger;
}

void forward(const LogRecord& record) {
    if (!Py_IsInitialized()) return;
    HostLock gil;
    py::object logger = logger_named(record.logger);
    if (dropped_by_lazy_proxy(logger, record.level)) return;
    py::dict kwargs;
    for (const auto& [k, v] : record.fields.as_dict().items()) kwargs[py::str(k.as_str())] = from_value(v);
    if (record.exc_info) kwargs["exc_info"] = py::bool_(true);
    logger.attr(method_for(record.level))(record.event, **kwargs);
}

// What forward would find before it builds the host's record: the
// record's logger drops its level. Anything unexpected answers that the
// record passes, and forward then meets it as before.
bool passes(std::string_view name, LogLevel level) {
    if (!Py_IsInitialized()) return false;
    HostLock gil;
    try {
        return !dropped_by_lazy_proxy(logger_named(std::string(name)), level);
    } catch (const py::error_already_set& e) {
        if (!e.matches(PyExc_Exception)) throw;
        return true;
    }
}

void bind(py::module_&) { set_log_sink(&forward, &passes); }

}  // namespace

void bind_log(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
