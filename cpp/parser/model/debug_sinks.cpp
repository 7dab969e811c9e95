/*
 * Opens, joins and chooses the sinks for a trace: a caller gets one by name from
 * get_antlr_debugger, writes pieces to it and reads them back as one text.
 */
#include "parser/model/debug_sinks.hpp"

#include "shared/exceptions.hpp"

namespace velmora {

FileDebuggerSink::FileDebuggerSink(const std::string& log_file_path)
    : file_(log_file_path, std::ios::out | std::ios::trunc | std::ios::binary) {
    // A stream that fails to open does not throw by itself, and later writes would be lost without
    // a sign.
    if (!file_) throw ApplicationException("FILE-SINK-OPEN-FAILED", "Could not open " + log_file_path + " for writing");
}

void FileDebuggerSink::write_log(std::string_view log) { file_.write(log.data(), static_cast<std::streamsize>(log.size())); }

std::string VarDebuggerSink::get_logs() const {
    std::string out;
    for (const auto& piece : log_var) out += piece;
    return out;
}

std::unique_ptr<DebugSink> get_antlr_debugger(const std::optional<std::string>& sink_type) {
    if (!sink_type) return std::make_unique<NoOpDebuggerSink>();
    if (*sink_type == "FILE") throw ApplicationException("FILE-SINK-NOT-SUPPORTED", "FILE sink is not supported anymore");
    if (*sink_type == "VAR") return std::make_unique<VarDebuggerSink>();
    throw ApplicationException("UNKNOWN-SINK", "Unknown sink: " + *sink_type);
}

}  // namespace velmora
