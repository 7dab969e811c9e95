// Deep copies of data-model values: lists, dicts, expressions, features and
// containers are copied; a value reached twice is copied once, so the copy
// keeps the sharing of its source. Immutable objects (types, locations) and
// objects the data model does not own (host objects, callables) are shared.
#pragma once

#include <unordered_map>

#include "shared/value.hpp"

namespace velmora {

struct CopyMemo {
    std::unordered_map<const void*, Value> copies;
};

// Implemented by the data model's mutable objects.
class DeepCopyable {
public:
    virtual ~DeepCopyable() = default;
    virtual Value deep_copy(CopyMemo& memo) const = 0;
};

Value deep_copy_value(const Value& v, CopyMemo& memo);
inline Value deep_copy_value(const Value& v) {
    CopyMemo memo;
    return deep_copy_value(v, memo);
}

}  // namespace velmora
