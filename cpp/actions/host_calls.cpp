/*
 * Keeps one process-wide lookup behind a mutex; each call copies it out under the lock, then
 * resolves and runs the host function with the lock released.
 */
#include "actions/host_calls.hpp"

#include <mutex>
#include <utility>

#include "shared/exceptions.hpp"

namespace velmora {

namespace {

std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}

HostFunctionLookup& installed_lookup() {
    static HostFunctionLookup lookup;
    return lookup;
}

}  // namespace

// An empty lookup detaches the host: later calls throw until another is installed.
HostFunctionLookup set_host_function_lookup(HostFunctionLookup lookup) {
    std::lock_guard<std::mutex> lock(lookup_mutex());
    return std::exchange(installed_lookup(), std::move(lookup));
}

Value call_host_function(const std::string& module, const std::string& name, const ValueList& args,
                         const Dict& kwargs) {
    HostFunctionLookup lookup;
    {
        // Held for the copy alone: std::mutex is not recursive, so a host function that came back
        // into this code on the same thread would deadlock.
        std::lock_guard<std::mutex> lock(lookup_mutex());
        lookup = installed_lookup();
    }
    if (!lookup)
        throw ApplicationException("HOST-FUNCTION-UNAVAILABLE",
                                   "No host is attached to call " + module + "." + name);
    Value fn = lookup(module, name);
    if (!fn.is_object())
        throw ApplicationException("HOST-FUNCTION-UNAVAILABLE", module + "." + name + " is not callable");
    return fn.as_object()->call(args, kwargs);
}

}  // namespace velmora
