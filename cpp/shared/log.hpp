// Structured log records leave the core through one sink. The host installs a
// sink that hands them to its structured logger; without one, records are
// dropped (C++ tests install their own sink to observe them).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

enum class LogLevel { DEBUG, INFO, WARNING, ERROR };

struct LogRecord {
    // The module whose logger writes the record, e.g. "velmora._engine.shared.events".
    std::string logger;
    LogLevel level = LogLevel::INFO;
    std::string event;
    // Key/value fields in the order they were given (a Dict value).
    Value fields = Value::dict();
    // Set when the record carries the trace of an error being handled.
    bool exc_info = false;
};

using LogSink = std::function<void(const LogRecord&)>;
// Tells, before a record is made, whether the sink it goes with would pass
// on a record of `logger` at `level`: false only when it is known to drop it.
using LogLevelProbe = std::function<bool(std::string_view logger, LogLevel level)>;

// While one is alive, the records emitted on its thread are kept in `into`,
// in order, instead of reaching the sink: for work whose records must not
// escape before it is known to count. Holds nest; the innermost keeps.
class LogHold {
public:
    explicit LogHold(std::vector<LogRecord>& into);
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    std::vector<LogRecord>* outer_;
};

// Replaces the sink, and with it the probe that answers for it (none unless
// given); returns the previous sink.
LogSink set_log_sink(LogSink sink, LogLevelProbe probe = {});
// Whether a record of `logger` at `level` may reach anything, so that a
// caller whose fields cost something to gather makes none for a record the
// sink would drop. True while a LogHold keeps the thread's records and
// whenever the sink has no probe.
bool log_enabled(std::string_view logger, LogLevel level);
void emit_log(const LogRecord& record);
void log(std::string_view logger, LogLevel level, std::string_view event, Value fields = Value::dict(),
         bool exc_info = false);

}  // namespace velmora
