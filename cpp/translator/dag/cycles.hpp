// The cycles of a dependency graph, by the names of their features: the
// strongly connected components (Tarjan), and for each component that holds
// a cycle, a cycle through all its names when one is found within a bounded
// search, else a shortest cycle through its smallest name. Every cyclic
// component is thus reported, and the search costs a bounded amount of work
// however large and tangled the component.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "translator/dag/graph.hpp"

namespace velmora::dag {

// A graph for the cycle search: its nodes (the keys and every name that
// stands in a list) and each node's edges by id, in list order.
struct CycleGraph {
    std::vector<NodeId> nodes;
    std::vector<std::vector<NodeId>> edges;  // indexed by id; empty for names without a list
};
CycleGraph cycle_graph(const DepMap& map, size_t id_count);

// The state of one Tarjan run, shared by all its visits.
struct TarjanState {
    explicit TarjanState(size_t id_count) : index(id_count, -1), lowlink(id_count, -1), on_stack(id_count, 0) {}
    std::vector<int64_t> index;    // -1: not visited
    std::vector<int64_t> lowlink;
    std::vector<NodeId> stack;
    std::vector<char> on_stack;
    std::vector<std::vector<NodeId>> sccs;
    int64_t current_index = 0;
};

// The depth-first visit of `v` and of everything it reaches that is not
// visited yet, without recursion. A finished component lists its names in
// the reverse order of their visits, its root last; components come after
// every component they read from.
void strongconnect(NodeId v, const CycleGraph& graph, TarjanState& state);
// Every component of the graph, nodes visited in the graph's node order.
std::vector<std::vector<NodeId>> tarjan_scc(const CycleGraph& graph);

// The graph restricted to `nodes`: for each of them, in the order given
// (each once), its list filtered to `nodes`, repeats kept.
CycleGraph induced_subgraph(const CycleGraph& graph, const std::vector<NodeId>& nodes);

// Steps a search may take (edges followed) before it gives up.
struct SearchBudget {
    int64_t remaining;
};

// A cycle through every node of `nodes` (a component), beginning and ending
// with its smallest name, trying each name's edges in list order; none when
// there is none or the budget runs out first.
std::optional<std::vector<NodeId>> find_hamiltonian_cycle(const CycleGraph& subgraph, const std::vector<NodeId>& nodes,
                                                          const NameTable& names, SearchBudget& budget);
// The same search from a partial path (ending at the node to extend, whose
// names are flagged in `visited`, by id): the cycle once `n` names are on
// the path and the last reads `start`, with the path and flags extended to
// it; on failure both are as given.
std::optional<std::vector<NodeId>> hamiltonian_backtrack(size_t n, NodeId start, const CycleGraph& subgraph,
                                                         std::vector<NodeId>& path, std::vector<char>& visited,
                                                         SearchBudget& budget);

// A shortest cycle through `start` (breadth first, edges in list order), as
// start, the names on the way, start; none when no cycle passes there.
std::optional<std::vector<NodeId>> shortest_cycle_through(NodeId start, const CycleGraph& graph);

// One cycle per component that holds one, in the order of the components.
std::vector<std::vector<NodeId>> find_clean_cycles(const CycleGraph& graph, const NameTable& names);

}  // namespace velmora::dag
