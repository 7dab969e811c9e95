// The dependency graphs of the layering planner, on integer ids: every name
// is turned into an id once (NameTable), and the graph work runs on ids and
// adjacency vectors. Maps keep the order of their keys, which decides the
// order of names inside a layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::dag {

using NodeId = int32_t;
inline constexpr NodeId kNoNode = -1;

// Names with their ids, in the order first met.
class NameTable {
public:
    NodeId intern(std::string_view name);
    // Room for `count` names without growing on the way.
    void reserve(size_t count);
    // The id of a name met before, or kNoNode.
    NodeId find(std::string_view name) const;
    const std::string& name(NodeId id) const { return names_[static_cast<size_t>(id)]; }
    size_t size() const { return names_.size(); }
    // Orders ids by their names' code points. The first eight bytes of
    // each name, kept as a number, decide most comparisons without reading
    // the texts.
    bool name_less(NodeId a, NodeId b) const {
        const uint64_t pa = prefixes_[static_cast<size_t>(a)], pb = prefixes_[static_cast<size_t>(b)];
        return pa != pb ? pa < pb : name(a) < name(b);
    }

private:
    // Open addressing over the ids (a power of two slots, kNoNode when
    // free), each name's hash kept beside it: a table holds thousands of
    // short names, met many times each, and a lookup is then one hashing
    // and, mostly, one comparison, without a node allocated per name.
    size_t slot_of(std::string_view name, uint64_t hash) const;
    void grow();
    void rehash(size_t size);  // `size` a power of two

    std::vector<std::string> names_;
    std::vector<uint64_t> hashes_;  // hashes_[id] is the hash of names_[id]
    // The name's first eight bytes, big-endian, zero-padded: ordered as
    // the names are wherever they differ.
    std::vector<uint64_t> prefixes_;
    std::vector<NodeId> slots_;
};

// A map from a name to the names it reads: its keys in order, and for each
// key its list in order, repeats kept.
struct DepMap {
    std::vector<NodeId> keys;
    std::vector<std::vector<NodeId>> lists;  // lists[i] is the list of keys[i]

    size_t size() const { return keys.size(); }
    bool empty() const { return keys.empty(); }
    void add(NodeId key, std::vector<NodeId> list) {
        keys.push_back(key);
        lists.push_back(std::move(list));
    }
    // For each id below `id_count`, its position among the keys, or -1.
    std::vector<int32_t> key_positions(size_t id_count) const;
};

// Names with a layer number, in the order the map was built.
using LayerMap = std::vector<std::pair<NodeId, int64_t>>;

// Layer numbers, each with its names, in the order the map was built.
using LayerLists = std::vector<std::pair<int64_t, std::vector<NodeId>>>;

// One layer of a layer plan: the names it computes and the names it passes
// on from the layer before.
struct PlanLayer {
    int64_t number = 0;
    std::vector<NodeId> computed;
    std::vector<NodeId> reported;
};
// The layers in the plan's order.
using LayerPlan = std::vector<PlanLayer>;

}  // namespace velmora::dag
