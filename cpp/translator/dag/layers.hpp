// The layering of a dependency map: level-by-level order, the reduction of
// a graph to its explicit names, the isolation of names that must be
// computed alone, the earliest and latest layer of every name, the layer
// plan and its validation. All on ids of one NameTable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/value.hpp"
#include "translator/dag/graph.hpp"

namespace velmora::dag {

// Every key of a closed map (every listed name is a key) with its layer: 0
// when it reads nothing, else one more than the highest layer it reads. The
// entries come layer by layer; layer 0 in key order, each later layer in the
// order its names were released by the layer before. A cycle is the
// UserException "CYCLE-DETECTED" naming the features of every cycle; a
// listed name that is no key is a KeyError. `locate`, when given, places
// the refusal: it is handed the names of every cycle, and its answer is the
// refusal's location.
using CycleLocator = std::function<Value(const std::vector<std::string>& members)>;
LayerMap topological_layers(const DepMap& node_deps, const NameTable& names, const CycleLocator& locate = {});

// The graph cut down to the explicit names: each explicit name (in the
// order given, each once) reads the explicit names it reaches through
// chains of names that are not explicit. A name that is no key reads
// nothing. The walk of one explicit name passes each name at most once.
DepMap filter_dag_preserve_dependencies(const DepMap& dag, const std::vector<NodeId>& explicit_nodes,
                                        const NameTable& names);

// The explicit names `node` reaches along chains of names that are neither
// explicit nor flagged in `blocked` (by id), the chain's first step included;
// none when `node` itself is blocked. Explicit names end a chain.
std::vector<NodeId> get_explicit_dependencies(NodeId node, const DepMap& dag, const std::vector<char>& is_explicit,
                                              const std::vector<char>& blocked, const NameTable& names);

// The keys of `node_deps`, then the other keys of `artificial`; each with its
// list in `node_deps` followed by its list in `artificial`.
DepMap compute_total_deps(const DepMap& node_deps, const DepMap& artificial);

// The artificial dependencies that give every isolated name a layer of its
// own: every key of `node_deps` with the names it must follow (the empty map
// when no name is isolated). One dependency is added per conflict met, in
// the lowest layer first, exactly as repeated relayering would, but each
// layer is settled once. Cycles of `node_deps` are reported as
// topological_layers does.
DepMap add_isolation_constraints(const DepMap& node_deps, const std::vector<NodeId>& isolated_nodes,
                                 const NameTable& names);

struct LayerBounds {
    LayerMap min_layers;
    LayerMap max_layers_natural;
    LayerMap max_layers_final;
    DepMap artificial_deps;
};
// The earliest layer of every name, the last layer its dependents need it
// in, the same with every final node raised to the highest layer, and the
// artificial dependencies. An empty map is a ValueError.
LayerBounds compute_layer_bounds(const DepMap& node_deps, const std::vector<NodeId>& final_nodes,
                                 const std::vector<NodeId>& isolated_nodes, const NameTable& names);

// For every layer from 0 to the highest minimum layer: the names it
// computes (those whose minimum layer it is) and the names it reports (those
// computed before and still needed up to their final maximum layer), each
// list sorted by name. A name without a final maximum layer that should be
// reported is a KeyError.
LayerPlan create_layer_plan(const LayerMap& min_layers, const LayerMap& max_layers_final, const NameTable& names);

// Every fault of a plan against its dependencies, one message each; the
// verdict is true when there is none. With artificial dependencies (an empty
// map counts), they count as dependencies too. A plan whose layers are not
// 0 to its highest without gaps is a KeyError naming the missing layer.
std::pair<bool, std::vector<std::string>> validate_layer_plan(const LayerPlan& plan, const DepMap& node_deps,
                                                              const std::vector<NodeId>& final_nodes,
                                                              const DepMap* artificial_deps, const NameTable& names);

// The layers of a layer map: layer number -> names, layers ascending, names
// sorted.
LayerLists node_positions_to_layers(const LayerMap& positions, const NameTable& names);

}  // namespace velmora::dag
