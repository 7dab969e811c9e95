// Time-limited memoisation: one process-wide map from call key to the result
// of the call and the wall-clock time at which the call began. A stored
// result is served while it is younger than the caller's time-to-live.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/value.hpp"

namespace velmora {

class TtlMemo {
public:
    // The map of the process, shared by every memoised function.
    static TtlMemo& process();

    // The stored result when it is strictly younger than `ttl_seconds` at `now`.
    std::optional<Value> lookup(const std::string& key, double now, int64_t ttl_seconds) const;
    // Stores, replacing any entry of the key.
    void store(const std::string& key, Value result, double stamp);
    // Removes every entry strictly older than `ttl_seconds` at `now`,
    // whichever function stored it.
    void sweep(double now, int64_t ttl_seconds);
    size_t size() const;

private:
    struct Entry {
        Value result;
        double stamp;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

// Seconds since the epoch, fractional.
double wall_clock_seconds();

// The key of a call: the function's name, "_", and the signed decimal 64-bit
// hash of the printed arguments.
std::string memo_key(std::string_view function_name, std::string_view printed_arguments);

// One call through the memo: served from the map while fresh, otherwise `fn`
// runs and its result is stored, stamped with `now`, and old entries are
// swept. An error of `fn` passes through and nothing is stored.
Value call_memoised(const std::string& key, int64_t ttl_seconds, const std::function<Value()>& fn,
                    double now = wall_clock_seconds());

}  // namespace velmora
