/*
 * Holds the process-wide set of services that the metaprogramming step calls, guarded by one
 * mutex. Installing merges the given functions into the stored set, and reading returns a copy
 * whose gaps are filled with functions that throw. Callers can therefore call a member without
 * testing it first.
 */
#include "meta/meta_host.hpp"

#include <mutex>

#include "shared/exceptions.hpp"

namespace velmora {

namespace {

std::mutex& host_mutex() {
    static std::mutex m;
    return m;
}

// Callers must hold host_mutex() while they use this reference.
MetaHost& installed() {
    static MetaHost host;
    return host;
}

template <class F>
void keep_or_replace(F& slot, const F& replacement) {
    if (replacement) slot = replacement;
}

[[noreturn]] void refuse(const char* service) {
    throw ApplicationException("META-HOST-NOT-INSTALLED",
                               std::string("The metaprogramming step has no ") + service + " to call");
}

}  // namespace

void install_meta_host(const MetaHost& host) {
    std::lock_guard lock(host_mutex());
    MetaHost& h = installed();
    keep_or_replace(h.nested_request, host.nested_request);
    keep_or_replace(h.response_details, host.response_details);
    keep_or_replace(h.query_duckdb, host.query_duckdb);
    keep_or_replace(h.feature_names_from_query, host.feature_names_from_query);
    keep_or_replace(h.keyset_records, host.keyset_records);
}

MetaHost meta_host() {
    MetaHost h;
    {
        // The lock covers the copy alone. Services run after it is released, so a nested request
        // can call meta_host() again without deadlocking on the mutex.
        std::lock_guard lock(host_mutex());
        h = installed();
    }
    // The refusing defaults go into the copy, not the stored set, so a later install still takes
    // effect.
    if (!h.nested_request) h.nested_request = [](const std::string&, const std::string&) -> Value { refuse("nested request"); };
    if (!h.response_details) h.response_details = [](const Value&) -> Value { refuse("response reader"); };
    if (!h.query_duckdb) h.query_duckdb = [](const std::string&) -> Value { refuse("DuckDB connection"); };
    if (!h.feature_names_from_query)
        h.feature_names_from_query = [](const std::string&) -> std::vector<std::string> { refuse("listing"); };
    if (!h.keyset_records) h.keyset_records = [](const Value&) -> Value { refuse("registry reader"); };
    return h;
}

}  // namespace velmora
