#include "registry/lookup_cache.hpp"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "registry/store.hpp"
#include "shared/deep_copy.hpp"
#include "shared/request_context.hpp"

namespace velmora {

namespace {

// The object a binding holds, as identity: a host object is met through a
// new wrapper at each read, so its own identity is taken.
const void* binding_identity(const Value& bound) {
    if (!bound.is_object()) return bound.identity();
    const Object* obj = bound.as_object().get();
    if (auto* copyable = dynamic_cast<const DeepCopyable*>(obj)) return copyable->memo_identity();
    return obj;
}

class RegistryLookups final : public Object {
public:
    RegistryLookups(Value store, Value identity)
        : store_binding(std::move(store)), identity_binding(std::move(identity)) {}

    bool serves(const Value& store, const Value& identity) const {
        return binding_identity(store) == binding_identity(store_binding) &&
               binding_identity(identity) == binding_identity(identity_binding);
    }

    std::string type_name() const override { return "RegistryLookups"; }

    // Held so that the bound objects outlive the cache and their identities
    // cannot be reused by others while it lives.
    Value store_binding;
    Value identity_binding;
    RegistryStorePtr store;
    std::unordered_map<std::string, FeaturePtr> features;
    std::unordered_set<std::string> stored_names;
};

// The request's lookups for the bound store, or null when none is bound.
std::shared_ptr<RegistryLookups> current_lookups() {
    Value store = get_registry_store();
    if (store.is_none()) return nullptr;
    Value identity = get_current_identity_from_context();
    Value held = cv_registry_lookups.get();
    if (held.is_object())
        if (auto lookups = std::dynamic_pointer_cast<RegistryLookups>(held.as_object());
            lookups && lookups->serves(store, identity))
            return lookups;
    auto lookups = std::make_shared<RegistryLookups>(store, identity);
    lookups->store = current_registry_store();
    cv_registry_lookups.set(Value(lookups));
    return lookups;
}

FeaturePtr copy_of(const FeaturePtr& feature) { return feature_of_value(deep_copy(Value(feature))); }

}  // namespace

FeaturePtr fetch_stored_feature(const std::string& name) {
    open_pending_read_snapshot();
    auto lookups = current_lookups();
    if (!lookups) return nullptr;
    auto it = lookups->features.find(name);
    if (it == lookups->features.end()) {
        FeaturePtr fetched = lookups->store->get_feature(name);
        if (!fetched) return nullptr;
        it = lookups->features.emplace(name, fetched).first;
        lookups->stored_names.insert(name);
    }
    return copy_of(it->second);
}

bool is_stored_feature(const std::string& name) {
    open_pending_read_snapshot();
    auto lookups = current_lookups();
    if (!lookups) return false;
    if (lookups->stored_names.count(name)) return true;
    if (!lookups->store->is_feature(name)) return false;
    lookups->stored_names.insert(name);
    return true;
}

void forget_registry_lookups() { cv_registry_lookups.set(Value()); }

}  // namespace velmora
