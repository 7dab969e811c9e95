/*
 * Gives names dense integer ids through a hash table with linear probing, and finds the positions
 * of keys in a dependency map. The slots hold only ids; texts, hashes and prefixes sit in vectors
 * indexed by id, so growing the table moves slots and changes no id. Names are never removed,
 * which lets a probe stop at the first free slot.
 */
#include "translator/dag/graph.hpp"

#include <algorithm>
#include <cstring>

namespace velmora::dag {

namespace {

// Eight bytes at a time, each word mixed in by a multiplication, with a
// final mix so that the low bits (the slot) depend on every byte.
uint64_t hash_of(std::string_view name) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    // The length goes into the seed because the tail is zero-padded: "a" and "a" followed by a
    // zero byte fill the same word.
    uint64_t h = 14695981039346656037ull ^ name.size();
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 32;
    }
    if (at < name.size()) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        h = (h ^ word) * kMul;
    }
    h ^= h >> 29;
    h *= kMul;
    return h ^ (h >> 32);
}

// The first eight bytes, big-endian, zero-padded.
uint64_t prefix_of(std::string_view name) {
    // Unsigned bytes keep values from 0x80 up above ASCII, as string comparison does. "ab" gives
    // 0x6162000000000000.
    unsigned char bytes[8] = {};
    std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), 8));
    uint64_t p = 0;
    for (unsigned char b : bytes) p = (p << 8) | b;
    return p;
}

}  // namespace

// Needs a non-empty table with a free slot, or the probe for an absent name would not end.
size_t NameTable::slot_of(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const NodeId id = slots_[at];
        if (id == kNoNode) return at;
        const size_t k = static_cast<size_t>(id);
        if (hashes_[k] == hash && names_[k] == name) return at;
    }
}

void NameTable::reserve(size_t count) {
    names_.reserve(count);
    hashes_.reserve(count);
    prefixes_.reserve(count);
    if (count * 2 <= slots_.size()) return;
    // Counts names in total, not extra ones: 100 names need 200 slots, so 64 doubles to 256.
    size_t size = slots_.empty() ? 64 : slots_.size();
    while (size < count * 2) size *= 2;
    rehash(size);
}

void NameTable::grow() { rehash(slots_.empty() ? 64 : slots_.size() * 2); }

void NameTable::rehash(size_t size) {
    std::vector<NodeId> slots(size, kNoNode);
    const size_t mask = slots.size() - 1;
    for (size_t k = 0; k < names_.size(); ++k) {
        size_t at = static_cast<size_t>(hashes_[k]) & mask;
        while (slots[at] != kNoNode) at = (at + 1) & mask;
        slots[at] = static_cast<NodeId>(k);
    }
    slots_ = std::move(slots);
}

NodeId NameTable::intern(std::string_view name) {
    // At most half full, so that a probe soon meets a free slot.
    if ((names_.size() + 1) * 2 > slots_.size()) grow();
    const uint64_t hash = hash_of(name);
    const size_t at = slot_of(name, hash);
    if (slots_[at] != kNoNode) return slots_[at];
    const NodeId id = static_cast<NodeId>(names_.size());
    names_.emplace_back(name);
    hashes_.push_back(hash);
    prefixes_.push_back(prefix_of(name));
    slots_[at] = id;
    return id;
}

NodeId NameTable::find(std::string_view name) const {
    if (slots_.empty()) return kNoNode;
    return slots_[slot_of(name, hash_of(name))];
}

// If a key stands twice, its last position wins. Each key's id must be below `id_count`.
std::vector<int32_t> DepMap::key_positions(size_t id_count) const {
    std::vector<int32_t> out(id_count, -1);
    for (size_t i = 0; i < keys.size(); ++i) out[static_cast<size_t>(keys[i])] = static_cast<int32_t>(i);
    return out;
}

}  // namespace velmora::dag
