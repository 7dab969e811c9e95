/*
 * Finds the cycles among names that depend on each other and reports one for each tangled group.
 * cycle_graph turns a dependency map into edges indexed by id, tarjan_scc splits them into
 * strongly connected components, and find_clean_cycles looks in each cyclic component for a cycle
 * through all its names. That search is charged to a step budget; when it fails or runs out, a
 * breadth-first search gives a shortest cycle through the smallest name. The searches run on a
 * Compact copy with local indices and translate back to ids at the end. A returned cycle is
 * closed: its first name is repeated as its last.
 */
#include "translator/dag/cycles.hpp"

#include <algorithm>
#include <deque>

namespace velmora::dag {

namespace {

// A full search of a large tangled component is exponential. These bound
// one report: past them a component is reported by a shortest cycle.
constexpr int64_t kComponentSearchSteps = 200000;
// This allows ten components to use up their full share, 10 times 200000, before later ones are
// left with no steps.
constexpr int64_t kReportSearchSteps = 2000000;

// A component on local indices 0..k-1, so that the work on one component
// costs in its own size, not the whole graph's.
struct Compact {
    std::vector<NodeId> ids;                  // local index -> id
    std::vector<std::vector<int32_t>> edges;  // local edges, in list order
};

// `position` is scratch space indexed by id, all -1 on entry and on exit.
Compact compact(const CycleGraph& graph, const std::vector<NodeId>& nodes, std::vector<int32_t>& position,
                bool distinct_edges) {
    // Local indices follow the order of `nodes`, and an id listed twice is numbered once. For the
    // nodes 7 and 3, id 7 becomes 0 and id 3 becomes 1; the edges 7 -> 3, 9, 3 then become [1, 1],
    // or [1] with distinct_edges, since 9 is not among the nodes.
    Compact c;
    for (NodeId v : nodes) {
        auto& p = position[static_cast<size_t>(v)];
        if (p >= 0) continue;
        p = static_cast<int32_t>(c.ids.size());
        c.ids.push_back(v);
    }
    c.edges.resize(c.ids.size());
    std::vector<char> taken(distinct_edges ? c.ids.size() : 0, 0);
    for (size_t i = 0; i < c.ids.size(); ++i) {
        for (NodeId w : graph.edges[static_cast<size_t>(c.ids[i])]) {
            const int32_t j = position[static_cast<size_t>(w)];
            if (j < 0) continue;
            if (distinct_edges) {
                if (taken[static_cast<size_t>(j)]) continue;
                taken[static_cast<size_t>(j)] = 1;
            }
            c.edges[i].push_back(j);
        }
        // Clears just the marks this name set, so the cost follows the number of edges rather than
        // the size of the component for each name.
        if (distinct_edges)
            for (int32_t j : c.edges[i]) taken[static_cast<size_t>(j)] = 0;
    }
    // Puts the scratch space back to -1 at the touched places only, which lets find_clean_cycles
    // use one vector for all components.
    for (NodeId v : c.ids) position[static_cast<size_t>(v)] = -1;
    return c;
}

// The backtracking search on local indices, from `path` (not empty).
bool search_cycle(const Compact& g, size_t n, int32_t start, std::vector<int32_t>& path, std::vector<char>& visited,
                  SearchBudget& budget) {
    // The names already on the path at entry are fixed: the search backtracks down to this length
    // and no further.
    const size_t base = path.size();
    auto reads = [&](int32_t v, int32_t w) {
        const auto& e = g.edges[static_cast<size_t>(v)];
        return std::find(e.begin(), e.end(), w) != e.end();
    };
    // The next edge to try for each name on the path from the base up.
    std::vector<size_t> next(1, 0);
    // With the edges 0 -> 1, 2; 1 -> 0; 2 -> 1, n = 3 and start 0, the search tries 0 1, finds
    // nothing unvisited and steps back, then goes 0 2 1, where 1 reads 0 and closes the cycle.
    // That takes three steps; a budget of 2 would stop it at the third.
    while (true) {
        const int32_t current = path.back();
        if (path.size() >= n) {
            if (path.size() == n && reads(current, start)) return true;
        } else {
            const auto& edges = g.edges[static_cast<size_t>(current)];
            size_t& i = next.back();
            while (i < edges.size() && visited[static_cast<size_t>(edges[i])]) ++i;
            if (i < edges.size()) {
                // Charged before the step is taken, so an exhausted budget ends at -1, not 0.
                // Callers that account for the steps must clamp it.
                if (--budget.remaining < 0) break;
                // The index moves on before `next` grows, because the push_back below may
                // reallocate and leave `i` dangling. The advanced index also makes the search
                // resume at the following edge after a step back.
                const int32_t w = edges[i++];
                visited[static_cast<size_t>(w)] = 1;
                path.push_back(w);
                next.push_back(0);
                continue;
            }
        }
        // Nothing leads further from here: one step back.
        if (path.size() == base) break;
        visited[static_cast<size_t>(path.back())] = 0;
        path.pop_back();
        next.pop_back();
    }
    // A search cut off by the budget can stop deep in the path. Unwinding gives `path` and
    // `visited` back as they were at entry; after a success they keep the full path.
    while (path.size() > base) {
        visited[static_cast<size_t>(path.back())] = 0;
        path.pop_back();
    }
    return false;
}

// Names leave the queue in order of their distance from `start`, so the first edge found back to
// it closes a shortest cycle through `start`, though the graph may hold shorter ones elsewhere. A
// name that reads itself gives a cycle of that name twice; a start on no cycle gives nullopt.
std::optional<std::vector<NodeId>> shortest_cycle(const Compact& g, int32_t start) {
    std::vector<int32_t> parent(g.ids.size(), -1);
    std::vector<char> seen(g.ids.size(), 0);
    std::deque<int32_t> queue = {start};
    seen[static_cast<size_t>(start)] = 1;
    while (!queue.empty()) {
        const int32_t v = queue.front();
        queue.pop_front();
        for (int32_t w : g.edges[static_cast<size_t>(v)]) {
            if (w == start) {
                std::vector<NodeId> back;
                // Follows the parents from v back to `start`, whose parent of -1 ends the walk, so
                // the names come out in reverse.
                for (int32_t x = v; x >= 0; x = parent[static_cast<size_t>(x)]) back.push_back(g.ids[static_cast<size_t>(x)]);
                std::vector<NodeId> cycle(back.rbegin(), back.rend());
                cycle.push_back(g.ids[static_cast<size_t>(start)]);
                return cycle;
            }
            if (!seen[static_cast<size_t>(w)]) {
                seen[static_cast<size_t>(w)] = 1;
                parent[static_cast<size_t>(w)] = v;
                queue.push_back(w);
            }
        }
    }
    return std::nullopt;
}

// Needs at least one name: for an empty graph the result 0 is no valid index.
int32_t smallest_name(const Compact& g, const NameTable& names) {
    int32_t best = 0;
    for (size_t i = 1; i < g.ids.size(); ++i)
        if (names.name_less(g.ids[i], g.ids[static_cast<size_t>(best)])) best = static_cast<int32_t>(i);
    return best;
}

// A cycle through every name passes the smallest one too, so fixing the start loses no solution
// and makes the report begin at the same name whatever the order of the nodes.
std::optional<std::vector<NodeId>> hamiltonian(const Compact& g, const NameTable& names, SearchBudget& budget) {
    if (g.ids.empty()) return std::nullopt;
    const int32_t start = smallest_name(g, names);
    std::vector<int32_t> path = {start};
    std::vector<char> visited(g.ids.size(), 0);
    visited[static_cast<size_t>(start)] = 1;
    if (!search_cycle(g, g.ids.size(), start, path, visited, budget)) return std::nullopt;
    std::vector<NodeId> cycle;
    for (int32_t i : path) cycle.push_back(g.ids[static_cast<size_t>(i)]);
    cycle.push_back(g.ids[static_cast<size_t>(start)]);
    return cycle;
}

}  // namespace

CycleGraph cycle_graph(const DepMap& map, size_t id_count) {
    CycleGraph g;
    g.edges.assign(id_count, {});
    std::vector<char> is_node(id_count, 0);
    auto add_node = [&](NodeId id) {
        if (!is_node[static_cast<size_t>(id)]) {
            is_node[static_cast<size_t>(id)] = 1;
            g.nodes.push_back(id);
        }
    };
    for (size_t i = 0; i < map.size(); ++i) {
        add_node(map.keys[i]);
        // A key given twice keeps its first place among the nodes but takes the later list of
        // edges.
        g.edges[static_cast<size_t>(map.keys[i])] = map.lists[i];
    }
    // Names that occur only as dependencies follow after all keys and have no edges.
    for (const auto& list : map.lists)
        for (NodeId d : list) add_node(d);
    return g;
}

// Keeping the frames in a vector means a long dependency chain does not use up the call stack.
// With a -> b and b -> a, c, component c is finished first and then b and a together: a component
// comes out after those it leads to, with the last name entered in front.
void strongconnect(NodeId root, const CycleGraph& graph, TarjanState& s) {
    // The textbook recursion as a stack of frames: a name and the next of
    // its edges to follow.
    struct Frame {
        NodeId v;
        size_t next;
    };
    std::vector<Frame> frames;
    auto enter = [&](NodeId v) {
        const auto i = static_cast<size_t>(v);
        s.index[i] = s.lowlink[i] = s.current_index++;
        s.stack.push_back(v);
        s.on_stack[i] = 1;
        frames.push_back({v, 0});
    };
    enter(root);
    while (!frames.empty()) {
        Frame& f = frames.back();
        const auto vi = static_cast<size_t>(f.v);
        const auto& edges = graph.edges[vi];
        if (f.next < edges.size()) {
            const NodeId w = edges[f.next++];
            const auto wi = static_cast<size_t>(w);
            // enter() may reallocate `frames` and invalidate `f`, so `f.next` is advanced
            // beforehand and the loop starts over afterwards. A visited name that is off the stack
            // belongs to a finished component and must not lower the lowlink.
            if (s.index[wi] < 0) enter(w);
            else if (s.on_stack[wi]) s.lowlink[vi] = std::min(s.lowlink[vi], s.index[wi]);
            continue;
        }
        if (s.lowlink[vi] == s.index[vi]) {
            std::vector<NodeId> component;
            NodeId w;
            do {
                w = s.stack.back();
                s.stack.pop_back();
                s.on_stack[static_cast<size_t>(w)] = 0;
                component.push_back(w);
            } while (w != f.v);
            s.sccs.push_back(std::move(component));
        }
        // Copied out before the pop, which destroys the frame `f` refers to. The parent then takes
        // over the lowlink, as the recursion would on return.
        const NodeId done = f.v;
        frames.pop_back();
        if (!frames.empty()) {
            const auto pi = static_cast<size_t>(frames.back().v);
            s.lowlink[pi] = std::min(s.lowlink[pi], s.lowlink[static_cast<size_t>(done)]);
        }
    }
}

std::vector<std::vector<NodeId>> tarjan_scc(const CycleGraph& graph) {
    TarjanState state(graph.edges.size());
    for (NodeId v : graph.nodes)
        if (state.index[static_cast<size_t>(v)] < 0) strongconnect(v, graph, state);
    return std::move(state.sccs);
}

// The result is still indexed by the original ids: names outside `nodes` keep an empty edge list,
// and repeated edges stay.
CycleGraph induced_subgraph(const CycleGraph& graph, const std::vector<NodeId>& nodes) {
    std::vector<int32_t> position(graph.edges.size(), -1);
    Compact c = compact(graph, nodes, position, false);
    CycleGraph sub;
    sub.nodes = c.ids;
    sub.edges.assign(graph.edges.size(), {});
    for (size_t i = 0; i < c.ids.size(); ++i)
        for (int32_t j : c.edges[i]) sub.edges[static_cast<size_t>(c.ids[i])].push_back(c.ids[static_cast<size_t>(j)]);
    return sub;
}

std::optional<std::vector<NodeId>> find_hamiltonian_cycle(const CycleGraph& subgraph, const std::vector<NodeId>& nodes,
                                                          const NameTable& names, SearchBudget& budget) {
    std::vector<int32_t> position(subgraph.edges.size(), -1);
    // A name read twice leads where it led the first time: tried once.
    return hamiltonian(compact(subgraph, nodes, position, true), names, budget);
}

// The caller marks the names on `path` as visited and chooses n, the number of names the cycle
// must hold. On failure its `path` and `visited` stay untouched, as the search runs on copies; on
// success both are replaced, and only the returned cycle repeats `start`.
std::optional<std::vector<NodeId>> hamiltonian_backtrack(size_t n, NodeId start, const CycleGraph& subgraph,
                                                         std::vector<NodeId>& path, std::vector<char>& visited,
                                                         SearchBudget& budget) {
    if (path.empty()) return std::nullopt;
    // Every name of the graph, so that the ids on the path have a place.
    std::vector<NodeId> all(subgraph.edges.size());
    // Listing all ids in order makes each local index equal to its id, so path, visited and start
    // need no translation.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<NodeId>(i);
    std::vector<int32_t> position(subgraph.edges.size(), -1);
    const Compact g = compact(subgraph, all, position, true);
    std::vector<int32_t> local_path(path.begin(), path.end());
    std::vector<char> local_visited(visited.begin(), visited.end());
    local_visited.resize(g.ids.size(), 0);
    if (!search_cycle(g, n, start, local_path, local_visited, budget)) return std::nullopt;
    path.assign(local_path.begin(), local_path.end());
    visited.assign(local_visited.begin(), local_visited.end());
    std::vector<NodeId> cycle = path;
    cycle.push_back(start);
    return cycle;
}

std::optional<std::vector<NodeId>> shortest_cycle_through(NodeId start, const CycleGraph& graph) {
    std::vector<NodeId> all(graph.edges.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<NodeId>(i);
    std::vector<int32_t> position(graph.edges.size(), -1);
    return shortest_cycle(compact(graph, all, position, false), start);
}

std::vector<std::vector<NodeId>> find_clean_cycles(const CycleGraph& graph, const NameTable& names) {
    std::vector<std::vector<NodeId>> cycles;
    std::vector<int32_t> position(graph.edges.size(), -1);
    SearchBudget report{kReportSearchSteps};
    for (const auto& component : tarjan_scc(graph)) {
        const NodeId first = component.front();
        const auto& own = graph.edges[static_cast<size_t>(first)];
        // A component of one name is a cycle only when the name reads itself.
        const bool cyclic = component.size() > 1 || std::find(own.begin(), own.end(), first) != own.end();
        if (!cyclic) continue;
        const Compact sub = compact(graph, component, position, true);
        // With nothing left for the report the grant is 0, and the search fails at its first step.
        // A single name that reads itself is still found, since it needs no step.
        SearchBudget budget{std::min(kComponentSearchSteps, std::max<int64_t>(report.remaining, 0))};
        const int64_t granted = budget.remaining;
        std::optional<std::vector<NodeId>> cycle = hamiltonian(sub, names, budget);
        // An exhausted budget stands at -1; clamping it to 0 charges exactly what was granted and
        // not one step more.
        report.remaining -= granted - std::max<int64_t>(budget.remaining, 0);
        // No cycle through every name, or none found in time: a shortest
        // cycle through the smallest name still names the features.
        if (!cycle) cycle = shortest_cycle(sub, smallest_name(sub, names));
        if (cycle) cycles.push_back(std::move(*cycle));
    }
    return cycles;
}

}  // namespace velmora::dag
