#include "shared/deep_copy.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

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

namespace {

// A container only one owner holds is reached by one path of the copied
// graph alone: its copy is neither looked for in the memo nor recorded there.
// Most containers of a feature are held so; recording them all made the memo
// of a large container outgrow the caches.
template <class T>
bool held_once(const std::shared_ptr<T>& shared) {
    return shared.use_count() == 1;
}

// The face through which an object copies itself, or null for one taken as
// immutable. The cross-cast that finds it walks the class hierarchy at
// every call; the place of that face inside an object is the same for every
// object of one class, so each thread keeps it for the classes it met last.
const DeepCopyable* copyable_face(const Object& object) {
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool copyable = false;
    };
    constexpr size_t kKept = 16;
    thread_local std::array<Known, kKept> known;
    thread_local size_t next = 0;
    const std::type_info* type = &typeid(object);
    const char* base = reinterpret_cast<const char*>(&object);
    for (const Known& k : known)
        if (k.type == type)
            return k.copyable ? reinterpret_cast<const DeepCopyable*>(base + k.offset) : nullptr;
    const auto* face = dynamic_cast<const DeepCopyable*>(&object);
    known[next++ % kKept] = Known{type, face ? reinterpret_cast<const char*>(face) - base : 0, face != nullptr};
    return face;
}

bool holds_plain_values_only(const ValueList& items) {
    for (const Value& item : items)
        if (item.identity()) return false;
    return true;
}

// The copy of a map, recorded in the memo unless held once.
std::shared_ptr<Dict> copy_dict(const std::shared_ptr<Dict>& source_ptr, bool once, DeepCopyMemo& memo) {
    const Dict& source = *source_ptr;
    // Most maps of a feature are empty: a fresh map is their copy.
    if (source.empty()) {
        auto copy = std::make_shared<Dict>();
        if (!once) memo.copies.emplace(source_ptr.get(), Value(copy));
        return copy;
    }
    bool plain_keys = true;
    for (const auto& item : source.items()) plain_keys = plain_keys && !item.first.identity();
    auto with_copied_values = [&source, &memo] {
        return source.with_values([&memo](const Value& v) { return deep_copy(v, memo); });
    };
    // Keys that hold nothing are copies of themselves: the keys are taken
    // whole (their order and index with them) and only the values are
    // copied, instead of re-finding every key. Nothing else leads to a map
    // held once, so its copy is made whole and only then placed.
    if (plain_keys && once) return std::make_shared<Dict>(with_copied_values());
    auto copy = std::make_shared<Dict>();
    if (!once) memo.copies.emplace(source_ptr.get(), Value(copy));
    if (plain_keys) {
        *copy = with_copied_values();
        return copy;
    }
    for (const auto& [k, v] : source.items()) copy->set(deep_copy(k, memo), deep_copy(v, memo));
    return copy;
}

}  // namespace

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
            const ValueList& items = value.items();
            // A tuple cannot change: one of plain values is its own copy (and
            // so never in the memo, whoever else holds it).
            if (value.is_tuple() && holds_plain_values_only(items)) return value;
            const bool once = held_once(value.sequence());
            if (!once)
                if (const Value* seen = memo.copies.find(value.identity())) return *seen;
            Value copy = value.is_tuple() ? Value::tuple() : Value::list();
            if (!once) memo.copies.emplace(value.identity(), copy);
            ValueList& out = copy.items();
            out.reserve(items.size());
            for (const Value& item : items) out.push_back(deep_copy(item, memo));
            return copy;
        }
        case K::Dict: {
            const bool once = held_once(value.dict_ptr());
            if (!once)
                if (const Value* seen = memo.copies.find(value.identity())) return *seen;
            return Value(copy_dict(value.dict_ptr(), once, memo));
        }
        case K::Object: {
            const Object* object = value.as_object().get();
            const DeepCopyable* copyable = object ? copyable_face(*object) : nullptr;
            if (!copyable) return value;
            const void* identity = copyable->memo_identity();
            // An object named by an identity of its own (a host object) may
            // be met again under another owner.
            const bool once = held_once(value.as_object()) && identity == static_cast<const void*>(copyable);
            if (!once)
                if (const Value* seen = memo.copies.find(identity)) return *seen;
            const void* outer = memo.held_once;
            memo.held_once = once ? identity : nullptr;
            try {
                Value copy = copyable->deep_copy(memo);
                memo.held_once = outer;
                return copy;
            } catch (...) {
                memo.held_once = outer;
                throw;
            }
        }
        default:
            return value;
    }
}

std::shared_ptr<Dict> deep_copy(const std::shared_ptr<Dict>& map, DeepCopyMemo& memo) {
    if (!map) return nullptr;
    NestingGuard guard("while copying a value");
    const bool once = held_once(map);
    if (!once)
        if (const Value* seen = memo.copies.find(map.get())) return seen->dict_ptr();
    return copy_dict(map, once, memo);
}

}  // namespace velmora
