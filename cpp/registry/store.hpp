// The registry store as the core sees it: the catalogue of stored feature
// definitions, lent by the host for a request through `registry_store_scope`.
//
// The host's stores are interpreter objects (over SQLAlchemy); the core calls
// them through their methods and reads their answers as plain data and
// engine Feature objects. A store written in C++ (the tests' in-process
// stores) implements this class directly and is bound as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// What a writing operation reports for one feature.
struct FeatureOutcome {
    std::string status;  // "CREATED", "REPLACED", "SKIPPED", "DELETED", "ALTERED", "NEW_POSITION", ...
    std::string message;
    bool operator==(const FeatureOutcome&) const = default;
};
// Feature name -> outcome, in the order in which the store handled the features.
using FeatureOutcomes = std::vector<std::pair<std::string, FeatureOutcome>>;

// How far below a feature the downstream search looks unless told otherwise.
inline constexpr int64_t kDefaultDownstreamDepth = 99;

// The writing operations work inside the store's one open transaction and
// never commit it; an operation that raises leaves the transaction with no
// pending writes. Errors of a host store reach the caller as the host
// raised them.
class RegistryStore : public Object {
public:
    // A feature built afresh from its stored records, or null when no
    // complete feature has that name.
    virtual FeaturePtr get_feature(const std::string& name) = 0;
    // Whether a definition of that name is stored (complete or not).
    virtual bool is_feature(const std::string& name) = 0;
    // Stores the named features of the container (their unnamed features
    // inside them); each feature's "mode_overwrite" property says what to do
    // when it is already stored.
    virtual FeatureOutcomes persist_features(const LocalFeaturesPtr& features) = 0;
    // name -> details ("if_exists").
    virtual FeatureOutcomes drop_features(const Dict& features) = 0;
    // name -> details ("if_exists", "alterations", "positions").
    virtual FeatureOutcomes alter_features(const Dict& features) = 0;
    // The stored features that depend on `name` within `max_depth` levels.
    virtual std::vector<std::string> get_downstream_of(const std::string& name, int64_t max_depth) = 0;
    virtual void flush() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // For a request that writes nothing: makes every later read see the
    // state of the first one, until `end_read_snapshot`. Each read on its
    // own sees what was committed when it ran, and a request that reads
    // several features while another request replaces them would otherwise
    // build its answer from a mix that no serial order gives. True when a
    // snapshot was opened; false when the store keeps its reads as they
    // are (it has none, or its session is inside work of its own already).
    virtual bool begin_read_snapshot() { return false; }
    // Ends what `begin_read_snapshot` opened, so that later requests see
    // what others commit.
    virtual void end_read_snapshot() {}

    std::string type_name() const override { return "RegistryStore"; }
};
using RegistryStorePtr = std::shared_ptr<RegistryStore>;

// The read snapshot of an outermost request (see `begin_read_snapshot`),
// opened at the request's first read of the registry rather than at its
// start: a request that reads no stored feature never reaches the store, and
// one that does sees one state from that first read to its end (the store
// takes its snapshot at the first read after `begin_read_snapshot` in any
// case). While one lives on a thread, every road by which a request reads
// the registry calls `open_pending_read_snapshot` first. Ending what was
// opened is left to the owner (`opened()`).
class PendingReadSnapshot {
public:
    PendingReadSnapshot();
    ~PendingReadSnapshot();
    PendingReadSnapshot(const PendingReadSnapshot&) = delete;
    PendingReadSnapshot& operator=(const PendingReadSnapshot&) = delete;

    // The store whose snapshot was opened, or null while none was.
    RegistryStorePtr opened() const { return opened_ ? store_ : nullptr; }

private:
    friend void open_pending_read_snapshot();
    RegistryStorePtr store_;
    bool asked_ = false;
    bool opened_ = false;
    PendingReadSnapshot* outer_;
};

// Before a read of the registry: opens the thread's pending read snapshot on
// the store bound then, once; nothing when none is pending or the bound
// value is no store. The store's error in opening it passes to the read,
// and later reads do not ask again.
void open_pending_read_snapshot();

// The store bound to the current request, or null when none is bound. An
// engine store is returned as it is; any other bound object is called
// through its methods. A bound value that is no object at all is the
// ApplicationException "REGISTRY-STORE-UNSUPPORTED".
RegistryStorePtr current_registry_store();

// The result mapping of a writing operation as the host writes it:
// name -> (status, message).
Value outcomes_to_value(const FeatureOutcomes& outcomes);
// Reads such a mapping; TypeError when the value has another shape.
FeatureOutcomes outcomes_from_value(const Value& value);

}  // namespace velmora
