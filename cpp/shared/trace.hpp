// Tracing spans leave the core through one sink, as log records do. The
// host installs a sink that opens its tracer's spans (made current while
// open); without one, spans cost nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

class TraceSink {
public:
    struct SpanHandle {
        virtual ~SpanHandle() = default;
        virtual void set_attribute(std::string_view key, const Value& value) = 0;
        // Ends the span; `error` carries the text of an error leaving it, if any.
        virtual void end(const std::string* error) = 0;
    };
    virtual ~TraceSink() = default;
    // Opens a span of the tracer named `tracer` (a module name) and makes it current.
    virtual std::unique_ptr<SpanHandle> start(std::string_view tracer, std::string_view name) = 0;
};

// Replaces the sink (null for none); the caller keeps it alive while installed.
void set_trace_sink(TraceSink* sink);

// A span open for the guard's lifetime. An error that leaves the scope ends
// the span and passes on; the span itself never makes the traced work fail.
class Span {
public:
    Span(std::string_view tracer, std::string_view name);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;
    void set_attribute(std::string_view key, const Value& value);

private:
    std::unique_ptr<TraceSink::SpanHandle> handle_;
    int uncaught_ = 0;
};

}  // namespace velmora
