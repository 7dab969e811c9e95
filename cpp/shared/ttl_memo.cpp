#include "shared/ttl_memo.hpp"

#include <chrono>
#include <vector>

namespace velmora {

TtlMemo& TtlMemo::process() {
    // Never destroyed: results may hold host objects that must not be freed
    // after the host has shut down.
    static auto* memo = new TtlMemo();
    return *memo;
}

std::optional<Value> TtlMemo::lookup(const std::string& key, double now, int64_t ttl_seconds) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || !(now - it->second.stamp < static_cast<double>(ttl_seconds))) return std::nullopt;
    return it->second.result;
}

void TtlMemo::store(const std::string& key, Value result, double stamp) {
    Entry replaced{Value(), 0};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, inserted] = entries_.try_emplace(key, Entry{Value(), stamp});
        if (!inserted) replaced = std::move(it->second);
        it->second = Entry{std::move(result), stamp};
    }
    // `replaced` is released here, outside the lock: freeing a host object
    // may need the host's own lock.
}

void TtlMemo::sweep(double now, int64_t ttl_seconds) {
    std::vector<Entry> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (now - it->second.stamp > static_cast<double>(ttl_seconds)) {
                removed.push_back(std::move(it->second));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t TtlMemo::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

double wall_clock_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string memo_key(std::string_view function_name, std::string_view printed_arguments) {
    // FNV-1a: stable within the process, which is all a key needs.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : printed_arguments) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return std::string(function_name) + "_" + std::to_string(static_cast<int64_t>(h));
}

Value call_memoised(const std::string& key, int64_t ttl_seconds, const std::function<Value()>& fn, double now) {
    TtlMemo& memo = TtlMemo::process();
    if (auto hit = memo.lookup(key, now, ttl_seconds)) return *hit;
    Value result = fn();
    memo.store(key, result, now);
    memo.sweep(now, ttl_seconds);
    return result;
}

}  // namespace velmora
