// Deep copies of engine values, for snapshots that must keep showing a value
// as it stood when it was taken. Containers reached more than once (or
// containing themselves) are copied once and shared in the copy, as the
// host's own deep copy does; a tuple of plain values is its own copy, as in
// the host.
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
    // An engine object records its copy through remember(), first thing.
    // The copy of an object only one owner holds is not recorded: nothing
    // else in the copied graph leads to it, so it is never looked for.
    template <class T>
    void remember(const void* original, const std::shared_ptr<T>& copy) {
        if (original != held_once) copies.emplace(original, Value(copy));
    }
    // The identity of the object being copied when its only owner is the
    // value being copied, else null; set by deep_copy around the object's own.
    const void* held_once = nullptr;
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
// The copy of a map an engine object holds through a pointer of its own (null
// stays null): what deep_copy(Value(map)) makes, without the reference the
// wrapping Value would add (a map held once needs no entry in the memo).
std::shared_ptr<Dict> deep_copy(const std::shared_ptr<Dict>& map, DeepCopyMemo& memo);

}  // namespace velmora
