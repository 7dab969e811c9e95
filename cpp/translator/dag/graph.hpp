// The dependency graphs of the layering planner, on integer ids: every name
// is turned into an id once (NameTable), and the graph work runs on ids and
// adjacency vectors. Maps keep the order of their keys, which decides the
// order of names inside a layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::dag {

using NodeId = int32_t;
inline constexpr NodeId kNoNode = -1;

// Names with their ids, in the order first met.
class NameTable {
public:
    NodeId intern(std::string_view name);
    // The id of a name met before, or kNoNode.
    NodeId find(std::string_view name) const;
    const std::string& name(NodeId id) const { return names_[static_cast<size_t>(id)]; }
    size_t size() const { return names_.size(); }
    // Orders ids by their names' code points.
    bool name_less(NodeId a, NodeId b) const { return name(a) < name(b); }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, NodeId> ids_;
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
