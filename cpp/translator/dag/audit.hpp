// The readable account of one layering: the dependency map, the bounds of
// every name, the artificial dependencies, who lives longer than its
// earliest layer and why, the plan of every layer and the verdict.
#pragma once

#include <string>

#include "shared/value.hpp"
#include "translator/dag/graph.hpp"
#include "translator/dag/layers.hpp"

namespace velmora::dag {

// The maps and lists as plain data (names to lists, names to layer numbers,
// layer numbers to {"computed": [...], "reported": [...]}); `artificial_deps`
// may be None. A name of `node_deps` without a bound is a KeyError; a value
// of the wrong kind a TypeError.
std::string return_audit_layers(const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes,
                                const Value& min_layers, const Value& max_layers_natural,
                                const Value& max_layers_final, const Value& plan, bool is_valid, const Value& errors,
                                const Value& artificial_deps);

// The same account written from the planner's own structures, without the
// plain maps: the text return_audit_layers writes for their plain forms
// (dep_map_to_value, layer_map_to_value, plan_to_value, names_to_value).
// Maps that name a key twice, or bounds that miss a name, are handed to
// return_audit_layers itself, which answers for them.
std::string audit_layers(const DepMap& node_deps, const std::vector<NodeId>& final_nodes,
                         const std::vector<NodeId>& isolated_nodes, const LayerBounds& bounds, const LayerPlan& plan,
                         bool is_valid, const std::vector<std::string>& errors, const NameTable& names);

}  // namespace velmora::dag
