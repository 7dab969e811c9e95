// Opens the core's tracing spans as OpenTelemetry spans of the tracer named
// after the engine module, made current while they are open.
#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "shared/trace.hpp"

namespace velmora::bindings {
namespace {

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
        py::module_ trace = py::module_::import("opentelemetry.trace");
        return trace.attr("Status")(trace.attr("StatusCode").attr("ERROR"), text);
    }
    py::object manager_;
    py::object span_;
};

class OpenTelemetrySink : public TraceSink {
public:
    std::unique_ptr<SpanHandle> start(std::string_view tracer, std::string_view name) override {
        if (!Py_IsInitialized()) return nullptr;
        py::gil_scoped_acquire gil;
        py::module_ trace = py::module_::import("opentelemetry.trace");
        py::object t = trace.attr("get_tracer")(py::str(std::string(tracer)));
        py::object manager = t.attr("start_as_current_span")(py::str(std::string(name)));
        py::object span = manager.attr("__enter__")();
        return std::make_unique<PySpanHandle>(std::move(manager), std::move(span));
    }
};

void bind(py::module_&) {
    static OpenTelemetrySink sink;
    set_trace_sink(&sink);
}

}  // namespace

void bind_trace(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
