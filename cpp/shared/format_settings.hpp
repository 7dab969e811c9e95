// The switches of the format-before-execution step: one process-wide record
// that the host sets and the orchestrator reads. Each field is read and
// written whole, without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace velmora {

struct FormatBeforeExecSettings {
    explicit FormatBeforeExecSettings(bool enabled = false, int64_t width = 80, bool escaped = false,
                                      bool logging = false, bool fix = false)
        : enabled(enabled), width(width), escaped(escaped), logging(logging), fix(fix) {}

    // The step runs only while this is true.
    std::atomic<bool> enabled;
    // The line width the formatter aims at.
    std::atomic<int64_t> width;
    // Line breaks and tabs of the formatted statements written as \n and \t.
    std::atomic<bool> escaped;
    // The texts before and after formatting are appended to comparison files.
    std::atomic<bool> logging;
    // The strict-syntax fixes are applied before formatting.
    std::atomic<bool> fix;
};

// FORMAT_BEFORE_EXEC: the one instance, made with the defaults. It is changed
// in place and never replaced.
const std::shared_ptr<FormatBeforeExecSettings>& format_before_exec();

}  // namespace velmora
