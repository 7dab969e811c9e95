/*
 * Copies a value graph recursively, using the memo to map each original's identity to its copy, so
 * a container reached twice is copied once and stays shared.
 */
#include "datamodel/expr_and_features/deep_copy.hpp"


namespace velmora {

Value deep_copy_value(const Value& v, CopyMemo& memo) {
    const void* id = v.identity();
    if (!id) return v;  // plain scalars and enumeration members
    if (auto it = memo.copies.find(id); it != memo.copies.end()) return it->second;
    if (v.is_sequence()) {
        Value out = v.is_tuple() ? Value::tuple() : Value::list();
        // Recorded before the items are copied, so a list that contains itself finds this entry
        // instead of recursing forever.
        memo.copies.emplace(id, out);
        for (const auto& item : v.items()) out.items().push_back(deep_copy_value(item, memo));
        return out;
    }
    if (v.is_dict()) {
        Value out = Value::dict();
        memo.copies.emplace(id, out);
        // Keys are carried over as they are; only the values are copied.
        for (const auto& [k, val] : v.as_dict().items()) out.as_dict().set(k, deep_copy_value(val, memo));
        return out;
    }
    const auto& obj = v.as_object();
    if (auto* copyable = dynamic_cast<const DeepCopyable*>(obj.get())) {
        // The entry is made only after deep_copy returns, so an object that can reach itself must
        // record its own copy earlier; emplace then leaves that entry in place.
        Value out = copyable->deep_copy(memo);
        memo.copies.emplace(id, out);
        return out;
    }
    // Types are immutable and so are shared, like host objects.
    return v;
}

}  // namespace velmora
