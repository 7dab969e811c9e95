// Opens the core's tracing spans as OpenTelemetry spans of the tracer named
// after the engine module, made current while they are open.
#include <cstdlib>

#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "shared/trace.hpp"

namespace velmora::bindings {
namespace {

// The API module, imported when the core loads and kept for the life of the
// process (never released: the interpreter may be gone when static objects
// are destroyed).
const py::object* trace_api = nullptr;

const py::object& trace_module() { return *trace_api; }

class PySpanHandle : public TraceSink::SpanHandle {
public:
    PySpanHandle(py::object manager, py::object span) : manager_(std::move(manager)), span_(std::move(span)) {}
    ~PySpanHandle() override {
        py::gil_scoped_acquire gil;
        manager_ = py::object();
        span_ = py::object();
    }
    void set_attribute(std::string_view key, const Value& value) override {
        py::gil_scoped_acquire gil;
        span_.attr("set_attribute")(py::str(std::string(key)), from_value(value));
    }
    void end(const std::string* error) override {
        py::gil_scoped_acquire gil;
        if (error) span_.attr("set_status")(status_error(*error));
        manager_.attr("__exit__")(py::none(), py::none(), py::none());
    }

private:
    static py::object status_error(const std::string& text) {
        const py::object& trace = trace_module();
        return trace.attr("Status")(trace.attr("StatusCode").attr("ERROR"), text);
    }
    py::object manager_;
    py::object span_;
};

// True while no tracer provider is set and the environment names none for
// the API to load. The API then hands out only non-recording spans with the
// current span's context, so opening one records nothing and changes no
// trace: the span is skipped. Checked at every span, so a provider set later
// is used from its first span on.
bool tracing_is_off(const py::object& trace) {
    if (std::getenv("OTEL_PYTHON_TRACER_PROVIDER")) return false;
    // Made once, under the lock, and kept for the life of the process. Should
    // making it fail, every span takes the full road.
    static PyObject* const provider_name = PyUnicode_InternFromString("_TRACER_PROVIDER");
    if (!provider_name) {
        PyErr_Clear();
        return false;
    }
    PyObject* provider = PyObject_GetAttr(trace.ptr(), provider_name);
    if (!provider) {
        PyErr_Clear();  // an API without this global: always take the full road
        return false;
    }
    const bool off = provider == Py_None;
    Py_DECREF(provider);
    return off;
}

class OpenTelemetrySink : public TraceSink {
public:
    std::unique_ptr<SpanHandle> start(std::string_view tracer, std::string_view name) override {
        if (!Py_IsInitialized()) return nullptr;
        HostLock gil;
        const py::object& trace = trace_module();
        if (tracing_is_off(trace)) return nullptr;
        py::object t = trace.attr("get_tracer")(py::str(std::string(tracer)));
        py::object manager = t.attr("start_as_current_span")(py::str(std::string(name)));
        py::object span = manager.attr("__enter__")();
        return std::make_unique<PySpanHandle>(std::move(manager), std::move(span));
    }
};

void bind(py::module_&) {
    trace_api = new py::object(py::module_::import("opentelemetry.trace"));
    static OpenTelemetrySink sink;
    set_trace_sink(&sink);
}

}  // namespace

void bind_trace(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
