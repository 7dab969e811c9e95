/*
 * Sorts the names of a dependency map into layers, works out how long each must stay available,
 * and builds and checks the plan that follows from it. The layering underlies the rest: isolation
 * constraints start from a checked layering, the bounds layer the map with those constraints
 * merged in, and the plan is laid out from the bounds. Work runs on ids or on key positions
 * (indexes into the map's keys), and the two must not be mixed. A name read by a key must itself
 * be a key for the layering, while the filter accepts names without a list.
 */
#include "translator/dag/layers.hpp"

#include <algorithm>
#include <map>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/dag/cycles.hpp"

namespace velmora::dag {

namespace {

size_t at(NodeId id) { return static_cast<size_t>(id); }

// "{'a', 'b'}" and "['a', 'b']": names in their printed forms.
std::string written(const NameTable& names, const std::vector<NodeId>& ids, char open, char close) {
    std::string out(1, open);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ", ";
        out += py_repr_string(names.name(ids[i]));
    }
    out += close;
    return out;
}
std::string set_text(const NameTable& names, const std::vector<NodeId>& ids) { return written(names, ids, '{', '}'); }
std::string list_text(const NameTable& names, const std::vector<NodeId>& ids) { return written(names, ids, '[', ']'); }

// Called once the layering has left keys unplaced; it throws on every path. Cycles are searched
// for in the whole map, and only when none is found are the unplaced keys listed instead. `placed`
// is indexed by key position, not by id.
[[noreturn]] void report_cycles(const DepMap& node_deps, const NameTable& names, const std::vector<char>& placed,
                               const CycleLocator& locate) {
    std::vector<std::string> texts;
    std::vector<std::string> all_members;
    for (const auto& cycle : find_clean_cycles(cycle_graph(node_deps, names.size()), names)) {
        std::vector<std::string> members;
        for (NodeId id : cycle) members.push_back(names.name(id));
        // Taken before the sort below, so `locate` receives the names in cycle order, with the
        // name that opens and closes a cycle given twice. The message uses the sorted, distinct
        // names: the cycle b, a, b reads "a, b".
        all_members.insert(all_members.end(), members.begin(), members.end());
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        std::string text;
        for (size_t i = 0; i < members.size(); ++i) text += (i ? ", " : "") + members[i];
        texts.push_back(std::move(text));
    }
    if (!texts.empty()) {
        // Shorter texts come first, measured in code points rather than bytes, and equal lengths
        // go by text. This keeps the message independent of the order in which the cycles were
        // found.
        std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
            const size_t la = count_code_points(a), lb = count_code_points(b);
            return la != lb ? la < lb : a < b;
        });
        Value listed = Value::list();
        for (auto& t : texts) listed.items().emplace_back(std::move(t));
        throw UserException("CYCLE-DETECTED",
                            "Some cycles have been detected in the dependency graph: " + py_repr(listed),
                            locate ? locate(all_members) : Value());
    }
    std::vector<NodeId> missing;
    for (size_t k = 0; k < node_deps.size(); ++k)
        if (!placed[k]) missing.push_back(node_deps.keys[k]);
    throw UserException("TOPOLOGICAL-ORDER-INCOHERENCES1",
                        "The layer for some features are missing: " + set_text(names, missing));
}

// For each key position, the key positions of the names that read it, in
// key order, once per reading.
std::vector<std::vector<int32_t>> dependents_by_position(const DepMap& map, const std::vector<int32_t>& position,
                                                         const NameTable& names) {
    // Repeats matter: for {a: [], b: [a, a]} the entry of a is [1, 1], which matches the count of
    // 2 that the layering starts with for b. Dropping repeats on one side only would leave b
    // unplaced. As k ascends, each list comes out sorted, and the merge in
    // add_isolation_constraints relies on that.
    std::vector<std::vector<int32_t>> dependents(map.size());
    for (size_t k = 0; k < map.size(); ++k)
        for (NodeId d : map.lists[k]) {
            const int32_t p = position[at(d)];
            // A name that is read but is no key stops the layering here, before any layer is
            // built.
            if (p < 0) throw KeyError(names.name(d));
            dependents[static_cast<size_t>(p)].push_back(static_cast<int32_t>(k));
        }
    return dependents;
}

// Names without a layer stay at -1.
std::vector<int64_t> layers_by_id(const LayerMap& map, size_t id_count) {
    std::vector<int64_t> out(id_count, -1);
    for (const auto& [id, layer] : map) out[at(id)] = layer;
    return out;
}

}  // namespace

// Counts down each key's unplaced readings and places a key in the layer after the one that brings
// its count to zero, so its layer is one more than the highest among the names it reads. With {a:
// [], b: [a], c: [a, b]} the counts start at 0, 1, 2 and the layers are 0, 1, 2. Names on a cycle,
// and names that read them, never reach zero and end up in report_cycles. An empty map gives an
// empty result.
LayerMap topological_layers(const DepMap& node_deps, const NameTable& names, const CycleLocator& locate) {
    const size_t n = node_deps.size();
    const std::vector<int32_t> position = node_deps.key_positions(names.size());
    const auto dependents = dependents_by_position(node_deps, position, names);
    std::vector<size_t> remaining(n);
    std::vector<int32_t> current;
    for (size_t k = 0; k < n; ++k) {
        remaining[k] = node_deps.lists[k].size();
        if (remaining[k] == 0) current.push_back(static_cast<int32_t>(k));
    }
    LayerMap layers;
    layers.reserve(n);
    std::vector<char> placed(n, 0);
    // Each round places at least one key, so n rounds suffice. A chain of n names uses all of them
    // and leaves `next` empty in the last, which is why the check below looks at `next` as well as
    // at the round.
    const size_t limit = n;
    int64_t layer = 0;
    for (size_t iteration = 0; !current.empty() && iteration < limit; ++iteration) {
        std::vector<int32_t> next;
        // Layer 0 is in key order; a later layer is in the order in which its keys' last readings
        // were settled. Keys freed here wait in `next`, so that no key shares a layer with a name
        // it reads.
        for (int32_t k : current) {
            layers.emplace_back(node_deps.keys[static_cast<size_t>(k)], layer);
            placed[static_cast<size_t>(k)] = 1;
            for (int32_t m : dependents[static_cast<size_t>(k)])
                if (--remaining[static_cast<size_t>(m)] == 0) next.push_back(m);
        }
        ++layer;
        if (iteration + 1 == limit && !next.empty())
            throw UserException("INFINITE-LOOP-PREVENTION", "Topological sort exceeded maximum iterations (" +
                                                                std::to_string(limit) +
                                                                "). This suggests a cycle or algorithm bug.");
        current = std::move(next);
    }
    if (layers.size() != n) report_cycles(node_deps, names, placed, locate);
    return layers;
}

namespace {

// Walks from `node` through names that are neither explicit nor seen yet,
// collecting the explicit names met (each once, in the order met). `seen`
// and `taken` hold the stamp of the walk for the names it has passed and
// collected; a new walk takes a new stamp, so nothing is cleared between
// walks.
void collect_explicit(NodeId node, const DepMap& dag, const std::vector<int32_t>& position,
                      const std::vector<char>& is_explicit, std::vector<int64_t>& seen,
                      std::vector<int64_t>& taken, int64_t stamp, std::vector<NodeId>& out,
                      std::vector<NodeId>& stack) {
    // The walk is depth first and takes the last pushed name first. If e reads [x, y], x reads [a]
    // and y reads [b], with a and b explicit, the result is [b, a].
    stack.assign(1, node);
    seen[at(node)] = stamp;
    while (!stack.empty()) {
        const NodeId v = stack.back();
        stack.pop_back();
        const int32_t p = position[at(v)];
        // A name without a list of its own ends its chain.
        if (p < 0) continue;
        for (NodeId d : dag.lists[static_cast<size_t>(p)]) {
            // Tested before `seen`, so explicit names are collected but not walked through. It
            // also means that an explicit start reached again through a cycle is collected as
            // reading itself.
            if (is_explicit[at(d)]) {
                if (taken[at(d)] != stamp) {
                    taken[at(d)] = stamp;
                    out.push_back(d);
                }
            } else if (seen[at(d)] != stamp) {
                seen[at(d)] = stamp;
                stack.push_back(d);
            }
        }
    }
}

}  // namespace

// Shortens chains to their explicit ends: with c: [m] and m: [a], and only a and c explicit, c
// reads [a] and a reads nothing. The result's keys are the explicit names in the order given, each
// once, and one that is no key of `dag` gets an empty list. All ids must come from `names`.
DepMap filter_dag_preserve_dependencies(const DepMap& dag, const std::vector<NodeId>& explicit_nodes,
                                        const NameTable& names) {
    // One walk per explicit name, each name passed once per walk: the same
    // names as following every chain on its own, at the cost of the region
    // each explicit name reads through.
    const size_t id_count = names.size();
    const std::vector<int32_t> position = dag.key_positions(id_count);
    std::vector<char> is_explicit(id_count, 0);
    std::vector<NodeId> explicit_once;
    for (NodeId e : explicit_nodes)
        if (!is_explicit[at(e)]) {
            is_explicit[at(e)] = 1;
            explicit_once.push_back(e);
        }
    // Stamps start at 0, so -1 matches no walk.
    std::vector<int64_t> seen(id_count, -1), taken(id_count, -1);
    DepMap out;
    out.keys.reserve(explicit_once.size());
    out.lists.reserve(explicit_once.size());
    std::vector<NodeId> stack;  // one walk's, kept from walk to walk
    int64_t stamp = 0;
    for (NodeId e : explicit_once) {
        std::vector<NodeId> reads;
        collect_explicit(e, dag, position, is_explicit, seen, taken, stamp++, reads, stack);
        out.add(e, std::move(reads));
    }
    return out;
}

// A single walk with stamp 0. Blocked names are marked with that stamp beforehand, so the walk
// treats them as passed and does not go through them; a name that is both blocked and explicit is
// still collected when read. A blocked start gives an empty result. `blocked` may not be longer
// than the name table, since its indexes are used in `seen`.
std::vector<NodeId> get_explicit_dependencies(NodeId node, const DepMap& dag, const std::vector<char>& is_explicit,
                                              const std::vector<char>& blocked, const NameTable& names) {
    if (blocked[at(node)]) return {};
    std::vector<int64_t> seen(names.size(), -1), taken(names.size(), -1);
    for (size_t i = 0; i < blocked.size(); ++i)
        if (blocked[i]) seen[i] = 0;
    std::vector<NodeId> out;
    std::vector<NodeId> stack;
    collect_explicit(node, dag, dag.key_positions(names.size()), is_explicit, seen, taken, 0, out, stack);
    return out;
}

// Appends the artificial lists to those of the map, keeping repeats: b: [a] with an artificial b:
// [a] gives b: [a, a], which the layering counts twice on both sides. Keys found only in
// `artificial` go to the end, so the order of the existing keys holds.
DepMap compute_total_deps(const DepMap& node_deps, const DepMap& artificial) {
    DepMap total = node_deps;
    // There is no name table here to give the number of ids, so the highest key sets the size.
    // Starting at 0 covers two empty maps.
    NodeId top = 0;
    for (NodeId k : node_deps.keys) top = std::max(top, k);
    for (NodeId k : artificial.keys) top = std::max(top, k);
    std::vector<int32_t> position(at(top) + 1, -1);
    for (size_t i = 0; i < total.size(); ++i) position[at(total.keys[i])] = static_cast<int32_t>(i);
    for (size_t i = 0; i < artificial.size(); ++i) {
        const NodeId k = artificial.keys[i];
        int32_t p = position[at(k)];
        if (p < 0) {
            p = static_cast<int32_t>(total.size());
            position[at(k)] = p;
            total.add(k, {});
        }
        // Taken only after the possible `add` above, which may move the lists and leave an earlier
        // reference dangling.
        auto& list = total.lists[static_cast<size_t>(p)];
        list.insert(list.end(), artificial.lists[i].begin(), artificial.lists[i].end());
    }
    return total;
}

// Gives each isolated key a layer of its own by making the other names of that layer read it. The
// result holds only the added readings, with an entry for every key of the map, so it is non-empty
// even when nothing had to be added. It is empty when no isolated name is given or the map has no
// keys.
DepMap add_isolation_constraints(const DepMap& node_deps, const std::vector<NodeId>& isolated_nodes,
                                 const NameTable& names) {
    if (isolated_nodes.empty()) return {};
    const size_t n = node_deps.size();
    DepMap artificial;
    // One entry per key in the same order, so that a key position indexes both maps.
    for (NodeId k : node_deps.keys) artificial.add(k, {});
    const uint64_t limit = static_cast<uint64_t>(n) * n;
    if (limit == 0) return artificial;
    // The first layering reports the cycles of the map itself.
    topological_layers(node_deps, names);

    // One layer after the other: the names of a layer that share it with an
    // isolated name are made to follow it, one conflict at a time, as each
    // relayering of the whole map would find them; the layers below never
    // change again, so each is settled once.
    const std::vector<int32_t> position = node_deps.key_positions(names.size());
    const auto dependents = dependents_by_position(node_deps, position, names);
    // Isolated names that are not keys of the map are passed over.
    std::vector<char> isolated(n, 0);
    for (NodeId id : isolated_nodes)
        if (at(id) < position.size() && position[at(id)] >= 0) isolated[static_cast<size_t>(position[at(id)])] = 1;
    std::vector<std::vector<int32_t>> made_to_follow(n);  // p -> the q that must follow p
    std::vector<size_t> remaining(n);
    std::vector<int32_t> current;
    for (size_t k = 0; k < n; ++k) {
        remaining[k] = node_deps.lists[k].size();
        if (remaining[k] == 0) current.push_back(static_cast<int32_t>(k));
    }
    uint64_t added = 0;
    std::vector<char> moved(n, 0);
    while (!current.empty()) {
        // The first isolated name keeps the layer and the rest follow it. With a, b, c in one
        // layer and b and c isolated, b stays and a and c move on; next c stays and a moves again.
        // The layers become b, c, a, with c reading b, and a reading b and c.
        std::vector<int32_t> isolated_here, others;
        for (int32_t k : current) (isolated[static_cast<size_t>(k)] ? isolated_here : others).push_back(k);
        if (!isolated_here.empty()) {
            const int32_t p = isolated_here.front();
            std::vector<int32_t> followers = others;
            followers.insert(followers.end(), isolated_here.begin() + 1, isolated_here.end());
            for (int32_t q : followers) {
                auto& list = artificial.lists[static_cast<size_t>(q)];
                const NodeId p_id = node_deps.keys[static_cast<size_t>(p)];
                if (std::find(list.begin(), list.end(), p_id) != list.end()) break;
                // The reading is recorded in three places that must agree: the follower's list,
                // the reverse list of p, and the follower's count. A count without its reverse
                // entry would never come down again.
                list.push_back(p_id);
                made_to_follow[static_cast<size_t>(p)].push_back(q);
                ++remaining[static_cast<size_t>(q)];
                moved[static_cast<size_t>(q)] = 1;
                // A pair is added at most once, as p is settled in this round and does not come
                // back. Four keys thus need at most 6 additions against a limit of 16.
                if (++added == limit)
                    throw UserException("INFINITE-LOOP-PREVENTION",
                                        "Isolation constraint resolution exceeded maximum iterations (" +
                                            std::to_string(limit) +
                                            "). This suggests an algorithmic issue or unexpectedly complex dependency "
                                            "structure.");
            }
        }
        std::vector<int32_t> next;
        for (int32_t k : current) {
            // A moved name is not settled yet, so its readers' counts must stay as they are. Its
            // own count is 1, for p alone, and drops to 0 when p is handled in this same loop,
            // which puts it in the next layer.
            if (moved[static_cast<size_t>(k)]) continue;
            // Its readers in key order, the artificial ones among them.
            auto& extra = made_to_follow[static_cast<size_t>(k)];
            // The merge needs both inputs sorted, and followers were added with the isolated ones
            // last, not in key order. Repeats survive the merge, so each reading is counted down
            // once.
            std::sort(extra.begin(), extra.end());
            std::vector<int32_t> readers;
            std::merge(dependents[static_cast<size_t>(k)].begin(), dependents[static_cast<size_t>(k)].end(),
                       extra.begin(), extra.end(), std::back_inserter(readers));
            for (int32_t m : readers)
                if (--remaining[static_cast<size_t>(m)] == 0) next.push_back(m);
        }
        // Cleared before the next round, where the moved names stand again and must be free to
        // settle.
        for (int32_t k : current) moved[static_cast<size_t>(k)] = 0;
        current = std::move(next);
    }
    return artificial;
}

// For each name, the earliest layer it can be computed in and the last one it must be available
// in. With {a: [], b: [a], c: [a, b]} the earliest are 0, 1, 2 and the natural last are 1, 1, 2: a
// is needed until the layer before c. If a is a final name, its last layer becomes 2, the highest.
LayerBounds compute_layer_bounds(const DepMap& node_deps, const std::vector<NodeId>& final_nodes,
                                 const std::vector<NodeId>& isolated_nodes, const NameTable& names) {
    LayerBounds b;
    b.artificial_deps = add_isolation_constraints(node_deps, isolated_nodes, names);
    // Without isolated names the map is its own total: no copy of it.
    DepMap merged;
    // `merged` is declared outside the condition because `total` refers to it for the rest of the
    // method.
    if (!b.artificial_deps.empty()) merged = compute_total_deps(node_deps, b.artificial_deps);
    const DepMap& total = b.artificial_deps.empty() ? node_deps : merged;
    b.min_layers = topological_layers(total, names);
    if (b.min_layers.empty())
        throw ValueError("compute_layer_bounds: the dependency map is empty, so it has no highest layer");
    const std::vector<int64_t> min_of = layers_by_id(b.min_layers, names.size());
    int64_t highest = 0;
    for (const auto& [id, layer] : b.min_layers) highest = std::max(highest, layer);

    // The latest layer of each key's readers, less one.
    std::vector<int64_t> needed_until(names.size(), -1);
    std::vector<char> read(names.size(), 0);
    for (size_t k = 0; k < total.size(); ++k)
        for (NodeId d : total.lists[k]) {
            // A reader takes its inputs from the layer before its own. A reader is at layer 1 or
            // higher, so this is not negative.
            const int64_t until = min_of[at(total.keys[k])] - 1;
            needed_until[at(d)] = read[at(d)] ? std::max(needed_until[at(d)], until) : until;
            read[at(d)] = 1;
        }
    std::vector<int32_t> final_place(names.size(), -1);
    for (NodeId k : total.keys) {
        // A name that nobody reads is needed only where it is computed.
        b.max_layers_natural.emplace_back(k, read[at(k)] ? needed_until[at(k)] : min_of[at(k)]);
        final_place[at(k)] = static_cast<int32_t>(b.max_layers_final.size());
        b.max_layers_final.push_back(b.max_layers_natural.back());
    }
    // A final name that is no key is added at the end with the highest layer. Its place is
    // recorded, so a second mention updates the entry instead of adding another.
    for (NodeId f : final_nodes) {
        if (at(f) < final_place.size() && final_place[at(f)] >= 0) {
            b.max_layers_final[static_cast<size_t>(final_place[at(f)])].second = highest;
        } else {
            // Allows for an id outside the name table, which would otherwise index past the end.
            if (at(f) >= final_place.size()) final_place.resize(at(f) + 1, -1);
            final_place[at(f)] = static_cast<int32_t>(b.max_layers_final.size());
            b.max_layers_final.emplace_back(f, highest);
        }
    }
    return b;
}

// Computes each name in its earliest layer and reports it in each later layer up to its last: a
// name with earliest layer 0 and last layer 2 is computed in 0 and reported in 1 and 2. The plan
// has a layer for every number from 0 to the highest, even if it stays empty, and both lists are
// sorted by name.
LayerPlan create_layer_plan(const LayerMap& min_layers, const LayerMap& max_layers_final, const NameTable& names) {
    if (min_layers.empty()) return {};
    int64_t highest = min_layers.front().second;
    for (const auto& [id, layer] : min_layers) highest = std::max(highest, layer);
    if (highest < 0) return {};
    std::vector<int64_t> final_of(names.size(), 0);
    std::vector<char> has_final(names.size(), 0);
    for (const auto& [id, layer] : max_layers_final) {
        final_of[at(id)] = layer;
        has_final[at(id)] = 1;
    }
    LayerPlan plan(static_cast<size_t>(highest) + 1);
    for (size_t L = 0; L < plan.size(); ++L) plan[L].number = static_cast<int64_t>(L);
    for (const auto& [id, layer] : min_layers) {
        if (layer >= 0) plan[static_cast<size_t>(layer)].computed.push_back(id);
        // Nothing comes after the highest layer, so names there need no entry in
        // `max_layers_final`; any other name without one is a KeyError.
        if (layer >= highest) continue;
        if (!has_final[at(id)]) throw KeyError(names.name(id));
        // Held to the highest layer so that the index below stays inside the plan. A last layer at
        // or before the earliest one means no reporting.
        const int64_t last = std::min(final_of[at(id)], highest);
        // A negative layer is not computed anywhere, but its name is reported from layer 0 on.
        for (int64_t L = std::max<int64_t>(layer + 1, 0); L <= last; ++L)
            plan[static_cast<size_t>(L)].reported.push_back(id);
    }
    auto by_name = [&](NodeId a, NodeId b) { return names.name_less(a, b); };
    for (auto& layer : plan) {
        for (auto* list : {&layer.computed, &layer.reported}) {
            std::sort(list->begin(), list->end(), by_name);
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
    }
    return plan;
}

// Gathers the plan's faults as messages instead of stopping at the first; the flag is true when
// there are none. Only a gap in the layer numbers throws, as a KeyError: a plan that starts at 1
// fails when layer 0 is looked up.
std::pair<bool, std::vector<std::string>> validate_layer_plan(const LayerPlan& plan, const DepMap& node_deps,
                                                              const std::vector<NodeId>& final_nodes,
                                                              const DepMap* artificial_deps, const NameTable& names) {
    DepMap merged;
    if (artificial_deps && !artificial_deps->empty()) merged = compute_total_deps(node_deps, *artificial_deps);
    const DepMap& total = artificial_deps && !artificial_deps->empty() ? merged : node_deps;
    std::vector<std::string> errors;
    // Returned before the highest number is taken, which needs at least one layer.
    if (plan.empty()) return {false, {"Empty plan"}};

    const size_t id_count = names.size();
    const std::vector<int32_t> position = total.key_positions(id_count);
    // Outlives each call, so that `deps_of` can return a reference for names without a list.
    static const std::vector<NodeId> no_deps;
    auto deps_of = [&](NodeId id) -> const std::vector<NodeId>& {
        const int32_t p = at(id) < position.size() ? position[at(id)] : -1;
        return p < 0 ? no_deps : total.lists[static_cast<size_t>(p)];
    };
    // The layers by number, ascending; a number missing below the highest
    // is outside the contract.
    std::map<int64_t, const PlanLayer*> by_number;
    // If two layers carry the same number, the later one in the plan is checked.
    for (const auto& layer : plan) by_number[layer.number] = &layer;
    const int64_t highest = by_number.rbegin()->first;
    auto layer_at = [&](int64_t number) -> const PlanLayer& {
        auto it = by_number.find(number);
        if (it == by_number.end()) throw KeyError(std::to_string(number));
        return *it->second;
    };
    // Each name once, in order; the marks carry a fresh stamp per call.
    std::vector<int64_t> mark(id_count, -1);
    // Shared by `distinct` and the dependency check further down; both raise it before marking, so
    // neither sees the other's marks.
    int64_t stamp = 0;
    // Into a list the caller reuses from layer to layer.
    auto distinct = [&](const std::vector<NodeId>& ids, std::vector<NodeId>& out) -> const std::vector<NodeId>& {
        // The result is the caller's own list, overwritten by the next call with it. It must not
        // be the list being read, since it is emptied first.
        out.clear();
        ++stamp;
        for (NodeId id : ids)
            if (mark[at(id)] != stamp) {
                mark[at(id)] = stamp;
                out.push_back(id);
            }
        return out;
    };
    std::vector<NodeId> C, R, scratch;

    std::vector<char> computed_so_far(id_count, 0);
    std::vector<NodeId> computed_order;
    std::vector<char> available(id_count, 0), in_c(id_count, 0), in_r(id_count, 0);
    for (const auto& [number, layer] : by_number) {
        const std::string prefix = "Layer " + std::to_string(number) + ": ";
        distinct(layer->computed, C);
        distinct(layer->reported, R);
        for (NodeId id : C) in_c[at(id)] = 1;
        for (NodeId id : R) in_r[at(id)] = 1;

        std::vector<NodeId> both, again;
        for (NodeId id : C) {
            if (in_r[at(id)]) both.push_back(id);
            if (computed_so_far[at(id)]) again.push_back(id);
        }
        if (!both.empty()) errors.push_back(prefix + "nodes " + set_text(names, both) + " are both computed and reported");
        if (!again.empty()) errors.push_back(prefix + "nodes " + set_text(names, again) + " computed multiple times");
        // Recorded only after the check above, or each name would count as computed twice.
        for (NodeId id : C)
            if (!computed_so_far[at(id)]) {
                computed_so_far[at(id)] = 1;
                computed_order.push_back(id);
            }

        std::vector<NodeId> made_available;
        // Layer 0 has no layer before it, so `available` stays all zero. A name with dependencies
        // here is therefore named twice, once below and once by the general check.
        if (number == 0) {
            if (!R.empty())
                errors.push_back("Layer 0: cannot report nodes " + set_text(names, R) + " - nothing computed yet");
            for (NodeId id : C)
                if (!deps_of(id).empty())
                    errors.push_back("Layer 0: node '" + names.name(id) + "' has dependencies " +
                                     list_text(names, deps_of(id)) + " but none can be available yet");
        } else {
            const PlanLayer& before = layer_at(number - 1);
            // Only the layer directly before counts. A name computed in layer 0 and read in layer
            // 2 must be reported in layer 1, or it is missing in layer 2.
            for (const auto* list : {&before.computed, &before.reported})
                for (NodeId id : *list) {
                    available[at(id)] = 1;
                    made_available.push_back(id);
                }
        }
        // Names that are also computed here are left out, as they already have their message
        // above.
        for (NodeId id : R)
            if (!available[at(id)] && !in_c[at(id)])
                errors.push_back(prefix + "node '" + names.name(id) + "' reported but not available");
        for (NodeId id : C) {
            std::vector<NodeId> missing;
            ++stamp;
            for (NodeId d : deps_of(id))
                if (mark[at(d)] != stamp) {
                    mark[at(d)] = stamp;
                    if (!available[at(d)]) missing.push_back(d);
                }
            if (!missing.empty())
                errors.push_back(prefix + "node '" + names.name(id) + "' computed but dependencies " +
                                 set_text(names, missing) + " not available from previous layer");
        }
        // Only the entries set in this round are cleared, which costs the size of the layer and
        // not of the whole table.
        for (NodeId id : made_available) available[at(id)] = 0;
        for (NodeId id : C) in_c[at(id)] = 0;
        for (NodeId id : R) in_r[at(id)] = 0;
    }

    const PlanLayer& last = layer_at(highest);
    std::vector<char> delivered(id_count, 0);
    for (const auto* list : {&last.computed, &last.reported})
        for (NodeId id : *list) delivered[at(id)] = 1;
    std::vector<NodeId> undelivered;
    for (NodeId f : distinct(final_nodes, scratch))
        if (!delivered[at(f)]) undelivered.push_back(f);
    if (!undelivered.empty())
        errors.push_back("Final nodes " + set_text(names, undelivered) + " not available in last layer " +
                         std::to_string(highest));

    std::vector<NodeId> never, unknown;
    for (NodeId k : total.keys)
        if (!computed_so_far[at(k)]) never.push_back(k);
    for (NodeId id : computed_order)
        if (at(id) >= position.size() || position[at(id)] < 0) unknown.push_back(id);
    if (!never.empty()) errors.push_back("Nodes " + set_text(names, never) + " never computed");
    if (!unknown.empty()) errors.push_back("Unknown nodes " + set_text(names, unknown) + " computed");

    // A reported name is consumed when a later layer computes a reader of it.
    std::vector<int64_t> last_reader(id_count, INT64_MIN);
    for (const auto& [number, layer] : by_number)
        for (NodeId c : layer->computed)
            for (NodeId d : deps_of(c)) last_reader[at(d)] = std::max(last_reader[at(d)], number);
    std::vector<char> is_final(id_count, 0);
    for (NodeId f : final_nodes) is_final[at(f)] = 1;
    // With a's last reader in layer 2, a report in layer 1 is fine (2 > 1) and one in layer 2 is
    // flagged (2 <= 2). Final names are exempt, since they are carried to the end without a
    // reader.
    for (const auto& [number, layer] : by_number)
        for (NodeId id : distinct(layer->reported, scratch))
            if (!is_final[at(id)] && last_reader[at(id)] <= number)
                errors.push_back("Layer " + std::to_string(number) + ": node '" + names.name(id) +
                                 "' reported but never consumed");
    return {errors.empty(), errors};
}

LayerLists node_positions_to_layers(const LayerMap& positions, const NameTable& names) {
    // By layer, then by name: one sort, and no node per layer.
    std::vector<std::pair<int64_t, NodeId>> placed;
    placed.reserve(positions.size());
    for (const auto& [id, layer] : positions) placed.emplace_back(layer, id);
    std::sort(placed.begin(), placed.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : names.name_less(a.second, b.second);
    });
    // The sort puts equal layers side by side, so a change of number opens a new group: b at 1, a
    // at 1 and c at 0 become 0: [c], 1: [a, b]. Numbers without names do not appear.
    LayerLists out;
    for (const auto& [layer, id] : placed) {
        if (out.empty() || out.back().first != layer) out.emplace_back(layer, std::vector<NodeId>());
        out.back().second.push_back(id);
    }
    return out;
}

}  // namespace velmora::dag
