#include "shared/trace.hpp"

#include <atomic>
#include <exception>

#include "shared/log.hpp"

namespace velmora {

namespace {
std::atomic<TraceSink*> current_sink{nullptr};

// Called from the span's destructor too: a log sink that fails in turn is
// ignored, since nothing may leave a destructor and the traced work must go on.
void report_sink_failure(std::string_view what) noexcept {
    try {
        log("velmora._engine.shared.trace", LogLevel::DEBUG, "Tracing span failed",
            make_dict({{"error", Value(std::string(what))}}));
    } catch (...) {
    }
}
}  // namespace

void set_trace_sink(TraceSink* sink) { current_sink.store(sink); }

Span::Span(std::string_view tracer, std::string_view name) : uncaught_(std::uncaught_exceptions()) {
    TraceSink* sink = current_sink.load();
    if (!sink) return;
    try {
        handle_ = sink->start(tracer, name);
    } catch (const std::exception& e) {
        report_sink_failure(e.what());
    }
}

Span::~Span() {
    if (!handle_) return;
    try {
        if (std::uncaught_exceptions() > uncaught_) {
            const std::string error = "error left the span";
            handle_->end(&error);
        } else {
            handle_->end(nullptr);
        }
    } catch (const std::exception& e) {
        report_sink_failure(e.what());
    } catch (...) {
        report_sink_failure("unknown error");
    }
}

void Span::set_attribute(std::string_view key, const Value& value) {
    if (!handle_) return;
    try {
        handle_->set_attribute(key, value);
    } catch (const std::exception& e) {
        report_sink_failure(e.what());
    }
}

}  // namespace velmora
