/*
 * Sends each record either to a vector held by the calling thread or to one process-wide sink
 * guarded by a mutex. A hold takes precedence over the sink and affects its own thread only.
 */
#include "shared/log.hpp"

#include <mutex>

namespace velmora {

namespace {
std::mutex sink_mutex;
LogSink& current_sink() {
    static LogSink sink;
    return sink;
}
LogLevelProbe& current_probe() {
    static LogLevelProbe probe;
    return probe;
}
thread_local std::vector<LogRecord>* held_records = nullptr;
}  // namespace

// Holds nest by remembering the outer vector, so they must end in reverse order on the thread that
// made them, and `into` must outlive the hold.
LogHold::LogHold(std::vector<LogRecord>& into) : outer_(held_records) { held_records = &into; }

LogHold::~LogHold() { held_records = outer_; }

LogSink set_log_sink(LogSink sink, LogLevelProbe probe) {
    std::lock_guard<std::mutex> lock(sink_mutex);
    LogSink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    current_probe() = std::move(probe);
    return previous;
}

bool log_enabled(std::string_view logger, LogLevel level) {
    // Held records are emitted later, and whether they count is not known yet.
    if (held_records != nullptr) return true;
    LogLevelProbe probe;
    {
        std::lock_guard<std::mutex> lock(sink_mutex);
        if (!current_sink()) return false;
        probe = current_probe();
    }
    // Without a probe every level counts as enabled.
    return !probe || probe(logger, level);
}

void emit_log(const LogRecord& record) {
    if (held_records != nullptr) {
        held_records->push_back(record);
        return;
    }
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sink_mutex);
        sink = current_sink();
    }
    // Called on a copy outside the lock, so a sink that logs or replaces the sink does not
    // deadlock.
    if (sink) sink(record);
}

void log(std::string_view logger, LogLevel level, std::string_view event, Value fields, bool exc_info) {
    emit_log(LogRecord{std::string(logger), level, std::string(event), std::move(fields), exc_info});
}

}  // namespace velmora
