/*
 * Supplies the default container operations, built on the virtual lookup, store and append, and
 * finds the container face of a value. The probe and the change counter are process-wide atomics,
 * so they can be read and set without a lock.
 */
#include "shared/host_container.hpp"

#include <atomic>
#include <string>

namespace velmora {

namespace {

std::atomic<HostContainerProbe> installed_probe{nullptr};
std::atomic<uint64_t> watched_changes{0};

}  // namespace

void set_host_container_probe(HostContainerProbe probe) { installed_probe.store(probe, std::memory_order_release); }

uint64_t watched_map_changes() { return watched_changes.load(std::memory_order_acquire); }

void note_watched_map_change() { watched_changes.fetch_add(1, std::memory_order_acq_rel); }

bool HostContainer::has(const Value& key) const {
    Value ignored;
    return lookup(key, ignored);
}

bool HostContainer::holds(const Value& key, const HostContainer& entry) const {
    Value found;
    // Compares addresses, so another container with equal contents does not count.
    return lookup(key, found) && host_container_of(found) == &entry;
}

bool HostContainer::store_if_absent(const Value& key, const Value& value) {
    if (has(key)) return false;
    store(key, value);
    return true;
}

// The recurring hint is ignored here; it matters only to an override that keeps keys ready.
bool HostContainer::store_text_if_absent(std::string_view key, const Value& value, bool) {
    return store_if_absent(Value(key), value);
}

void HostContainer::append_joined(std::string_view first, char joint, std::string_view second) {
    std::string text;
    text.reserve(first.size() + 1 + second.size());
    text.append(first).append(1, joint).append(second);
    append(Value(std::move(text)));
}

HostContainer* host_container_of(const Value& v) {
    if (!v.is_object()) return nullptr;
    Object& object = *v.as_object();
    HostContainer* found = nullptr;
    // A true answer from the probe is final, even with a null face; false or no probe falls
    // through to the cast.
    if (HostContainerProbe probe = installed_probe.load(std::memory_order_acquire); probe && probe(object, found))
        return found;
    return dynamic_cast<HostContainer*>(&object);
}

HostContainer* host_container_of(const Value& v, HostContainer::Shape shape) {
    HostContainer* c = host_container_of(v);
    return c && c->shape() == shape ? c : nullptr;
}

}  // namespace velmora
