#include "shared/log.hpp"

#include <mutex>

namespace velmora {

namespace {
std::mutex sink_mutex;
LogSink& current_sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

LogSink set_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sink_mutex);
    LogSink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    return previous;
}

void emit_log(const LogRecord& record) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sink_mutex);
        sink = current_sink();
    }
    if (sink) sink(record);
}

void log(std::string_view logger, LogLevel level, std::string_view event, Value fields, bool exc_info) {
    emit_log(LogRecord{std::string(logger), level, std::string(event), std::move(fields), exc_info});
}

}  // namespace velmora
