// Deep copies of engine values, for snapshots that must keep showing a value
// as it stood when it was taken. Containers reached more than once (or
// containing themselves) are copied once and shared in the copy, as the
// host's own deep copy does.
#pragma once

#include <cstddef>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// Copies made so far in one deep copy, by the identity of the original.
// Every container of a copied graph passes through it (a large request's
// features bring hundreds of thousands), so it is an open-addressed table of
// identities with the copies kept beside it, not a node per entry.
class DeepCopyMemoTable {
public:
    // The copy made of `original`, or null.
    const Value* find(const void* original) const;
    // Records the copy of an original not recorded yet.
    void emplace(const void* original, Value copy);
    void reserve(size_t entries);
    size_t size() const { return copies_.size(); }

private:
    struct Slot {
        const void* original = nullptr;
        size_t copy = 0;
    };
    size_t slot_of(const void* original) const;
    void rehash(size_t slot_count);
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::vector<Value> copies_;
};

struct DeepCopyMemo {
    DeepCopyMemoTable copies;
};

// An engine object that copies itself deeply. Objects that are not are
// taken as immutable and shared between original and copy.
class DeepCopyable {
public:
    virtual ~DeepCopyable() = default;
    // Must register the copy in `memo` (under `memo_identity()` of the original)
    // before copying what it holds, so cycles end.
    virtual Value deep_copy(DeepCopyMemo& memo) const = 0;
    virtual const void* memo_identity() const { return this; }
};

Value deep_copy(const Value& value);
Value deep_copy(const Value& value, DeepCopyMemo& memo);

}  // namespace velmora
