// Request output dumps: on a local installation, a debug request's output
// data is written to files, one folder per call and namespace, one file per
// output, with the rewrite summaries of each namespace beside them.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "shared/value.hpp"

namespace velmora {

inline constexpr const char* OUTPUT_DUMP_ROOT = "/code/logs/";

// Turns any value into plain data (maps, lists, texts) for a dump file.
// Installed by the host, which knows how to look inside its own objects.
using LoggingSerializer = std::function<Value(const Value&)>;
void set_logging_serializer(LoggingSerializer serializer);

// Writes the calling context's output data below OUTPUT_DUMP_ROOT when
// `debug_mode` is true and the environment variable ENV is exactly "local".
void write_output_to_files_if_local(bool debug_mode = false);

// The same below `root`, stamping the request folder with `now`.
void write_output_to_files_if_local(bool debug_mode, const std::filesystem::path& root,
                                    std::chrono::system_clock::time_point now);

// A position written with at least three digits: 1 -> "001", 1234 -> "1234".
std::string position_text(int64_t position);

}  // namespace velmora
