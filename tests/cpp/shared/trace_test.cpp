/*
 * Drives Span against sinks installed with set_trace_sink and checks which calls reach them, in
 * which order. Recorder writes each call on itself and its handles as one line of text, so a whole
 * run is compared with a single expected list. SinkGuard keeps a sink installed for one test's
 * scope, and the last test uses sinks that throw instead of recording.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "shared/log.hpp"
#include "shared/trace.hpp"

namespace velmora {
namespace {

struct Recorder : TraceSink {
    std::vector<std::string> events;
    struct Handle : SpanHandle {
        // Raw pointer back to the recorder that made this handle, which must outlive it.
        Recorder* owner;
        std::string name;
        void set_attribute(std::string_view key, const Value& value) override {
            owner->events.push_back("attr " + name + " " + std::string(key) + "=" + std::to_string(value.as_int()));
        }
        // A null error means the span ended normally; only its presence is recorded, not its text.
        void end(const std::string* error) override { owner->events.push_back("end " + name + (error ? " error" : "")); }
    };
    std::unique_ptr<SpanHandle> start(std::string_view tracer, std::string_view name) override {
        events.push_back("start " + std::string(tracer) + " " + std::string(name));
        auto h = std::make_unique<Handle>();
        h->owner = this;
        h->name = std::string(name);
        return h;
    }
};

struct SinkGuard {
    explicit SinkGuard(TraceSink* s) { set_trace_sink(s); }
    // Leaves no sink installed rather than restoring an earlier one, so guards do not nest.
    // Declared after its sink, a guard is destroyed first and the installed pointer never dangles.
    ~SinkGuard() { set_trace_sink(nullptr); }
};

TEST(Span, OpensSetsAttributesAndEndsInOrder) {
    Recorder rec;
    SinkGuard guard(&rec);
    {
        Span outer("mod", "outer");
        { Span inner("mod", "inner"); }
        outer.set_attribute("num_nodes", Value(3));
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start mod outer", "start mod inner", "end inner",
                                                     "attr outer num_nodes=3", "end outer"}));
}

TEST(Span, ErrorLeavingTheScopeEndsTheSpanAsFailedAndPassesOn) {
    Recorder rec;
    SinkGuard guard(&rec);
    EXPECT_THROW(
        {
            Span span("mod", "work");
            throw std::runtime_error("boom");
        },
        std::runtime_error);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start mod work", "end work error"}));
}

// A sink that fails at every step, with a log sink that fails as well: the
// traced work neither fails nor ends the process.
TEST(Span, FailingSinksNeverReachTheTracedWork) {
    struct Failing : TraceSink {
        bool open = false;
        struct Handle : SpanHandle {
            void set_attribute(std::string_view, const Value&) override { throw std::runtime_error("attr"); }
            void end(const std::string*) override { throw std::runtime_error("end"); }
        };
        std::unique_ptr<SpanHandle> start(std::string_view, std::string_view) override {
            // The first start succeeds, so the throwing set_attribute and end are reached through
            // a real handle; the second start throws.
            if (open) throw std::runtime_error("start");
            open = true;
            return std::make_unique<Handle>();
        }
    } failing;
    SinkGuard guard(&failing);
    LogSink previous = set_log_sink([](const LogRecord&) { throw std::runtime_error("log"); });
    EXPECT_NO_THROW({
        Span span("mod", "work");
        span.set_attribute("k", Value(1));
        Span second("mod", "again");
    });
    set_log_sink(std::move(previous));
}

}  // namespace
}  // namespace velmora
