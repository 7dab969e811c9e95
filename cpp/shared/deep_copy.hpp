// Deep copies of engine values, for snapshots that must keep showing a value
// as it stood when it was taken. Containers reached more than once (or
// containing themselves) are copied once and shared in the copy, as the
// host's own deep copy does.
#pragma once

#include <unordered_map>

#include "shared/value.hpp"

namespace velmora {

// Copies made so far in one deep copy, by the identity of the original.
struct DeepCopyMemo {
    std::unordered_map<const void*, Value> copies;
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
