/*
 * Writes the calling request's outputs to disk in a debug run on a local installation. The entry
 * point reads the output map and turns the numbering list into an index from "namespace.name" to a
 * three-digit position. It then makes one folder per namespace that has numbered outputs and
 * writes a file for each of its outputs. Plain values go out as text; other values first pass
 * through the installed serializer, a process-wide function kept behind a mutex. The rewrite
 * summaries come last, and a failure there is logged instead of ending the dump.
 */
#include "shared/output_dump.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "shared/host_interrupt.hpp"
#include "shared/json_writer.hpp"
#include "shared/log.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/rewrite_summary.hpp"

namespace velmora {

namespace {

std::mutex serializer_mutex;
LoggingSerializer& serializer() {
    static LoggingSerializer s;
    return s;
}

// The installed function is copied under the lock and called after the lock is released. A slow
// serializer then holds up no other thread, and one that calls set_logging_serializer itself does
// not deadlock. An empty function counts as not installed and throws.
Value serialize_for_logging(const Value& value) {
    LoggingSerializer s;
    {
        std::lock_guard<std::mutex> lock(serializer_mutex);
        s = serializer();
    }
    if (!s) throw std::logic_error("no serializer for logging is installed");
    return s(value);
}

bool is_plain(const Value& v) {
    return v.is_none() || v.is_bool() || v.is_int() || v.is_float() || v.is_text();
}

// A plain value as its text, with every backslash-n read as a line break.
std::string text_form(const Value& v) {
    std::string text = v.is_text() ? v.as_str() : py_str(v);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The pair is two characters in the stored text, so a, backslash, n, b comes out as a,
        // line break, b. The bounds test keeps a lone backslash at the end as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Names go into paths as they are, but never make a folder of their own.
std::string path_safe(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
    out << content;
    // Closing before the second test flushes the buffer, so a write that fails only at that point,
    // such as on a full disk, still raises an error.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string utc_stamp(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
    return buf;
}

bool local_environment() {
    const char* env = std::getenv("ENV");
    return env && std::string(env) == "local";
}

void write_summaries(const std::filesystem::path& folder, const Value& outputs, const Value& index_mapping,
                     const std::string& ns) {
    try {
        auto [steps, position] = process_local_features_for_summary(outputs, index_mapping, ns);
        // Without steps or a position there is nothing to number the files by, so neither summary
        // is written.
        if (steps.items().empty() || !position) return;
        const std::string number = position_text(*position);
        write_file(folder / (number + ".local_features rewrites summary.txt"), generate_rewrite_summary_txt(steps));
        write_file(folder / (number + ".local_features rewrites summary.json"),
                   pretty_json(generate_rewrite_summary_json(steps)));
    } catch (const std::exception& e) {
        // An interrupt from the host must reach the caller; without this rethrow it would be
        // logged as a failed summary and the dump would go on.
        if (is_host_interrupt(std::current_exception())) throw;
        log(CONTEXT_STATE_LOGGER, LogLevel::WARNING, "Failed to generate local_features summary",
            make_dict({{"error", Value(e.what())}, {"namespace", Value(ns)}}));
    }
}

}  // namespace

void set_logging_serializer(LoggingSerializer s) {
    std::lock_guard<std::mutex> lock(serializer_mutex);
    serializer() = std::move(s);
}

std::string position_text(int64_t position) {
    std::string digits = std::to_string(position);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

void write_output_to_files_if_local(bool debug_mode) {
    write_output_to_files_if_local(debug_mode, OUTPUT_DUMP_ROOT, std::chrono::system_clock::now());
}

void write_output_to_files_if_local(bool debug_mode, const std::filesystem::path& root,
                                    std::chrono::system_clock::time_point now) {
    if (!debug_mode || !local_environment()) return;
    Value data = read_output_data();
    if (!data.is_dict() || data.as_dict().empty()) return;
    const Dict& by_namespace = data.as_dict();

    Value index_mapping = Value::dict();
    Value metadata = by_namespace.get_or(Value("metadata"), Value::dict());
    Value numbering = metadata.is_dict() ? metadata.as_dict().get_or(Value("numbering"), Value::list()) : Value::list();
    if (numbering.is_sequence()) {
        int64_t position = 0;
        // Positions count from 1 in list order: the first entry becomes "001". That leaves "000"
        // free for outputs the list does not name.
        for (const Value& entry : numbering.items()) index_mapping.as_dict().set(entry, Value(position_text(++position)));
    }
    const Dict& index = index_mapping.as_dict();
    const std::filesystem::path request_folder = root / ("request_" + utc_stamp(now));

    for (const auto& [key, outputs] : by_namespace.items()) {
        if (key.is_text() && key.as_str() == "metadata") continue;
        const std::string ns = py_str(key);
        if (!outputs.is_dict()) continue;
        auto number_of = [&](const Value& name) -> const Value* {
            // The key must be built exactly as append_output_numbering_entry writes it, namespace,
            // dot, name. The result points into index_mapping, which therefore must not change
            // while these pointers are in use.
            return name.is_text() ? index.get(Value(ns + "." + name.as_str())) : nullptr;
        };
        std::vector<int64_t> positions;
        // The texts are turned back into numbers because the smallest and largest are needed: as
        // texts, "1000" would sort before "999".
        for (const auto& [name, value] : outputs.as_dict().items())
            if (const Value* number = number_of(name)) positions.push_back(std::stoll(number->as_str()));
        // A namespace without any numbered output gets no folder, and minmax_element below needs
        // at least one position to dereference.
        if (positions.empty()) continue;
        const auto [first, last] = std::minmax_element(positions.begin(), positions.end());
        // Positions 3, 5 and 7 in namespace "a.b" give the folder "003-007.a.b" inside the
        // request's folder.
        const std::filesystem::path folder =
            request_folder / (position_text(*first) + "-" + position_text(*last) + "." + path_safe(ns));
        std::filesystem::create_directories(folder);

        for (const auto& [name, value] : outputs.as_dict().items()) {
            const Value* number = number_of(name);
            const std::string output_name = py_str(name);
            const std::string stem = (number ? number->as_str() : "000") + "." + path_safe(output_name);
            if (is_plain(value))
                write_file(folder / (stem + (output_name == "query_sql" ? ".sql" : ".txt")), text_form(value));
            else
                write_file(folder / (stem + ".json"), pretty_json(serialize_for_logging(value)));
        }
        write_summaries(folder, outputs, index_mapping, ns);
    }
}

}  // namespace velmora
