/*
 * Presents whatever registry store the request has bound as one RegistryStore, whether it is an
 * engine store or a foreign object called by method name. Reads through the adapter first open the
 * thread's pending snapshot, while its writes, rollback and end of snapshot first drop the
 * request's cached lookups. Results of writing operations cross the boundary as a mapping of name
 * to (status, message), checked for shape on the way in.
 */
#include "registry/store.hpp"

#include "registry/lookup_cache.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"

namespace velmora {

namespace {

// The innermost pending snapshot of this thread, or null. Nested ones are linked through outer_,
// and only the innermost is consulted by a read.
thread_local PendingReadSnapshot* pending_snapshot = nullptr;

// A store that is some other object (the host's store, seen through the
// bindings as an interpreter object): each operation calls the same-named
// method and reads its answer.
class ObjectRegistryStore final : public RegistryStore {
public:
    explicit ObjectRegistryStore(std::shared_ptr<Object> store) : store_(std::move(store)) {}

    FeaturePtr get_feature(const std::string& name) override {
        // Repeated here because callers can reach the store without going through the lookup
        // cache. After the first read it returns at once.
        open_pending_read_snapshot();
        Value found = call("get_feature", {Value(name)});
        if (found.is_none()) return nullptr;
        // None means "no such feature" and becomes null, while any other answer that is no feature
        // is an error, so a wrong host type is not mistaken for a missing name.
        if (auto feature = feature_of_value(found)) return feature;
        throw TypeError("get_feature of the registry store must return a Feature or None, not " + found.type_name());
    }

    bool is_feature(const std::string& name) override {
        open_pending_read_snapshot();
        return call("is_feature", {Value(name)}).truthy();
    }

    // What the request has fetched may no longer be what the store holds
    // once it writes.
    FeatureOutcomes persist_features(const LocalFeaturesPtr& features) override {
        // Done before the call, so the cached features are gone even when the host method raises
        // halfway.
        forget_registry_lookups();
        return outcomes_from_value(call("persist_features", {Value(features)}));
    }

    FeatureOutcomes drop_features(const Dict& features) override {
        forget_registry_lookups();
        return outcomes_from_value(call("drop_features", {Value(std::make_shared<Dict>(features))}));
    }

    FeatureOutcomes alter_features(const Dict& features) override {
        forget_registry_lookups();
        return outcomes_from_value(call("alter_features", {Value(std::make_shared<Dict>(features))}));
    }

    std::vector<std::string> get_downstream_of(const std::string& name, int64_t max_depth) override {
        open_pending_read_snapshot();
        Value names = call("get_downstream_of", {Value(name), Value(static_cast<long long>(max_depth))});
        ValueList items;
        if (names.is_sequence()) {
            // A sequence is read directly and an object may fill the list by iteration; every
            // other answer is a TypeError.
            items = names.items();
        } else if (!(names.is_object() && names.as_object()->iterate(items))) {
            throw TypeError("get_downstream_of of the registry store must return a list of str, not " + names.type_name());
        }
        std::vector<std::string> out;
        out.reserve(items.size());
        for (const Value& item : items) {
            if (!item.is_text())
                throw TypeError("get_downstream_of of the registry store must return str names, not " + item.type_name());
            out.push_back(item.as_str());
        }
        return out;
    }

    // A host store without these methods reads as it always did.
    bool begin_read_snapshot() override {
        Value method;
        // A missing method answers false, so the pending snapshot is not marked opened and
        // opened() gives its owner nothing to end.
        if (!store_->get_attr("begin_read_snapshot", method)) return false;
        return call("begin_read_snapshot", {}).truthy();
    }
    // Unlike the opening call this does not probe for the method: a host object that answers true
    // to begin_read_snapshot must have end_read_snapshot too.
    void end_read_snapshot() override {
        forget_registry_lookups();
        call("end_read_snapshot", {});
    }

    void flush() override { call("flush", {}); }
    void commit() override { call("commit", {}); }
    // Features fetched after a pending write may describe the state being undone, so they go
    // first.
    void rollback() override {
        forget_registry_lookups();
        call("rollback", {});
    }

private:
    Value call(std::string_view method, const ValueList& args) {
        static const Dict no_kwargs;
        return store_->call_method(method, args, no_kwargs);
    }

    std::shared_ptr<Object> store_;
};

std::string outcome_text(const Value& v) {
    if (!v.is_text()) throw TypeError("a registry result's status and message must be str, not " + v.type_name());
    return v.as_str();
}

}  // namespace

// Construction pushes onto the thread's chain and destruction pops, so instances must die on their
// own thread in reverse order of creation.
PendingReadSnapshot::PendingReadSnapshot() : outer_(pending_snapshot) { pending_snapshot = this; }

PendingReadSnapshot::~PendingReadSnapshot() { pending_snapshot = outer_; }

void open_pending_read_snapshot() {
    PendingReadSnapshot* pending = pending_snapshot;
    if (!pending || pending->asked_) return;
    // Set before anything that can throw, so a failed opening is not tried again. It also stops
    // recursion: a registry read made from inside begin_read_snapshot finds the flag set and
    // returns.
    pending->asked_ = true;
    try {
        pending->store_ = current_registry_store();
    } catch (const ApplicationException&) {
        // A bound value that is no store has no snapshot; it is refused
        // where the request reads it as a store, not at a read through the
        // session alone.
        return;
    }
    // With no store bound, or when this call throws, opened_ stays false and opened() returns
    // null.
    if (pending->store_) pending->opened_ = pending->store_->begin_read_snapshot();
}

RegistryStorePtr current_registry_store() {
    Value bound = get_registry_store();
    if (bound.is_none()) return nullptr;
    if (!bound.is_object())
        throw ApplicationException("REGISTRY-STORE-UNSUPPORTED",
                                   "The bound registry store is a " + bound.type_name() + ", not a registry store");
    if (auto engine_store = std::dynamic_pointer_cast<RegistryStore>(bound.as_object())) return engine_store;
    // A new wrapper is made at each call and holds only the shared pointer, so wrappers must not
    // be compared to tell whether the store is the same; the bound object is what identifies it.
    return std::make_shared<ObjectRegistryStore>(bound.as_object());
}

Value outcomes_to_value(const FeatureOutcomes& outcomes) {
    Value out = Value::dict();
    for (const auto& [name, outcome] : outcomes)
        out.as_dict().set(Value(name), Value::tuple({Value(outcome.status), Value(outcome.message)}));
    return out;
}

FeatureOutcomes outcomes_from_value(const Value& value) {
    if (!value.is_dict()) throw TypeError("a registry result must be a dict, not " + value.type_name());
    FeatureOutcomes out;
    out.reserve(value.as_dict().size());
    for (const auto& [name, pair] : value.as_dict().items()) {
        if (!name.is_text()) throw TypeError("a registry result's feature names must be str, not " + name.type_name());
        // The size is tested only once the value is known to be a sequence, and the message
        // follows the same order: a three-item tuple is reported with " of 3 items", a
        // non-sequence by its type alone.
        if (!pair.is_sequence() || pair.items().size() != 2)
            throw TypeError("a registry result must map each feature to a (status, message) pair; " + name.as_str() +
                            " has a " + pair.type_name() +
                            (pair.is_sequence() ? " of " + std::to_string(pair.items().size()) + " items" : ""));
        out.emplace_back(name.as_str(), FeatureOutcome{outcome_text(pair.items()[0]), outcome_text(pair.items()[1])});
    }
    return out;
}

}  // namespace velmora
