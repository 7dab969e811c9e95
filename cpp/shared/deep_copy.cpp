#include "shared/deep_copy.hpp"

#include <cstdint>

#include "shared/nesting.hpp"

namespace velmora {

size_t DeepCopyMemoTable::slot_of(const void* original) const {
    // Identities are addresses: the low bits are alignment, the rest mixed
    // so that neighbouring allocations spread over the table.
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(original));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (slots_.size() - 1);
}

const Value* DeepCopyMemoTable::find(const void* original) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = slot_of(original);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.original == original) return &copies_[slot.copy];
        if (!slot.original) return nullptr;
    }
}

void DeepCopyMemoTable::emplace(const void* original, Value copy) {
    if ((copies_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 64 : slots_.size() * 2);
    size_t i = slot_of(original);
    for (; slots_[i].original; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].original == original) return;
    slots_[i] = Slot{original, copies_.size()};
    copies_.push_back(std::move(copy));
}

void DeepCopyMemoTable::reserve(size_t entries) {
    copies_.reserve(entries);
    size_t wanted = 64;
    while (wanted < entries * 2) wanted *= 2;
    if (wanted > slots_.size()) rehash(wanted);
}

void DeepCopyMemoTable::rehash(size_t slot_count) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slot_count, Slot{});
    for (const Slot& slot : old) {
        if (!slot.original) continue;
        size_t i = slot_of(slot.original);
        while (slots_[i].original) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = slot;
    }
}

Value deep_copy(const Value& value) {
    DeepCopyMemo memo;
    return deep_copy(value, memo);
}

Value deep_copy(const Value& value, DeepCopyMemo& memo) {
    using K = Value::Kind;
    if (!value.identity()) return value;
    NestingGuard guard("while copying a value");
    switch (value.kind()) {
        case K::List:
        case K::Tuple: {
            if (const Value* seen = memo.copies.find(value.identity())) return *seen;
            Value copy = value.is_tuple() ? Value::tuple() : Value::list();
            memo.copies.emplace(value.identity(), copy);
            copy.items().reserve(value.items().size());
            for (const Value& item : value.items()) copy.items().push_back(deep_copy(item, memo));
            return copy;
        }
        case K::Dict: {
            if (const Value* seen = memo.copies.find(value.identity())) return *seen;
            Value copy = Value::dict();
            memo.copies.emplace(value.identity(), copy);
            const Dict& source = value.as_dict();
            bool plain_keys = true;
            for (const auto& item : source.items()) plain_keys = plain_keys && !item.first.identity();
            if (plain_keys) {
                // Keys that hold nothing are copies of themselves: the map is
                // taken whole (its order and index with it) and only the
                // values are replaced, instead of re-finding every key.
                Dict& out = copy.as_dict();
                out = source;
                for (auto& item : out.items()) item.second = deep_copy(item.second, memo);
                return copy;
            }
            for (const auto& [k, v] : source.items()) copy.as_dict().set(deep_copy(k, memo), deep_copy(v, memo));
            return copy;
        }
        case K::Object: {
            auto* copyable = dynamic_cast<const DeepCopyable*>(value.as_object().get());
            if (!copyable) return value;
            if (const Value* seen = memo.copies.find(copyable->memo_identity())) return *seen;
            return copyable->deep_copy(memo);
        }
        default:
            return value;
    }
}

}  // namespace velmora
