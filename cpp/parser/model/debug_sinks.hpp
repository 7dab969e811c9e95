// Where the debug listener writes its trace of a walk. The parse entry reads
// it back once after the walk; outside debug mode the sink drops everything,
// so no caller tests for a missing sink.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void write_log(std::string_view log) = 0;
    virtual std::string get_logs() const = 0;
};

// Writes every piece to a file it owns (created or emptied); keeps nothing.
class FileDebuggerSink : public DebugSink {
public:
    explicit FileDebuggerSink(const std::string& log_file_path);
    void write_log(std::string_view log) override;
    std::string get_logs() const override { return ""; }

private:
    std::ofstream file_;
};

// Keeps every piece; gives them back joined, in the order written.
class VarDebuggerSink : public DebugSink {
public:
    void write_log(std::string_view log) override { log_var.emplace_back(log); }
    std::string get_logs() const override;
    std::vector<std::string> log_var;
};

class NoOpDebuggerSink : public DebugSink {
public:
    void write_log(std::string_view) override {}
    std::string get_logs() const override { return ""; }
};

// None gives the dropping sink, "VAR" the collecting one; "FILE" is refused
// with "FILE-SINK-NOT-SUPPORTED", any other name with "UNKNOWN-SINK".
std::unique_ptr<DebugSink> get_antlr_debugger(const std::optional<std::string>& sink_type);

}  // namespace velmora
