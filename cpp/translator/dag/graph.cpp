#include "translator/dag/graph.hpp"

namespace velmora::dag {

NodeId NameTable::intern(std::string_view name) {
    auto [it, added] = ids_.try_emplace(std::string(name), static_cast<NodeId>(names_.size()));
    if (added) names_.emplace_back(name);
    return it->second;
}

NodeId NameTable::find(std::string_view name) const {
    auto it = ids_.find(std::string(name));
    return it == ids_.end() ? kNoNode : it->second;
}

std::vector<int32_t> DepMap::key_positions(size_t id_count) const {
    std::vector<int32_t> out(id_count, -1);
    for (size_t i = 0; i < keys.size(); ++i) out[static_cast<size_t>(keys[i])] = static_cast<int32_t>(i);
    return out;
}

}  // namespace velmora::dag
