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

void forward(const LogRecord& record) {
    if (!Py_IsInitialized()) return;
    py::gil_scoped_acquire gil;
    py::object logger;
    try {
        py::module_ mod = py::module_::import(record.logger.c_str());
        if (py::hasattr(mod, "logger")) logger = mod.attr("logger");
    } catch (const py::error_already_set&) {
    }
    if (!logger) logger = py::module_::import("structlog").attr("get_logger")(record.logger);
    py::dict kwargs;
    for (const auto& [k, v] : record.fields.as_dict().items()) kwargs[py::str(k.as_str())] = from_value(v);
    if (record.exc_info) kwargs["exc_info"] = py::bool_(true);
    logger.attr(method_for(record.level))(record.event, **kwargs);
}

void bind(py::module_&) { set_log_sink(&forward); }

}  // namespace

void bind_log(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
