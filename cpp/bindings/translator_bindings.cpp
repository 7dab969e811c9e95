// The dependency analysis and the layering planner as
// `_core.translator.dependencies`, `.dag.cycles`, `.dag.layers`, `.core` and
// `.sql`, re-exported by the host modules of velmora._engine.components.translator.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/value_codec.hpp"
#include "translator/dag/audit.hpp"
#include "translator/dag/cycles.hpp"
#include "translator/dag/dag_values.hpp"
#include "translator/dag/layers.hpp"
#include "translator/dependencies.hpp"
#include "translator/layering.hpp"

namespace velmora::bindings {
namespace {

using LF = LocalFeatures;

// The reference does not own the object: the wrapper made by `arg` is gone when this returns, so
// callers must use the reference only while their `lf` argument is in scope, as each lambda below
// does.
LF& container(const Value& v) { return *arg<Required<LF>>(v, "local_features"); }

// Keeps None apart from False: an empty optional reaches the engine as "not given". Bindings that
// need a plain yes or no call `truthy()` on the argument instead.
std::optional<bool> follow_arg(const Value& v) { return arg<std::optional<bool>>(v, "follow_feature_literals"); }

// A caller's map of extra dependencies: the engine works on a copy, and the
// entries it writes are written back into the caller's own dict, which the
// engine uses itself when it holds entries.
class AdditionalDependencies {
public:
    // Holds a reference to the caller's object for the later write back and converts a dict into
    // `copy_`. None returns early with nothing copied, so `map()` then gives null.
    explicit AdditionalDependencies(py::handle h) : host_(py::reinterpret_borrow<py::object>(h)) {
        if (h.is_none()) return;
        // The type is checked before the conversion so that a list or string is refused with the
        // argument's name, before the engine runs.
        if (!py::isinstance<py::dict>(h)) refuse_value(ArgSite{"additional_dependencies", true}, "a dict", described(to_value(h)));
        copy_ = to_value(h);
    }
    // Points into `copy_`, so it is valid only while this object lives. An empty dict still gives
    // a non-null pointer; null stands for None alone.
    Dict* map() { return copy_.is_dict() ? &copy_.as_dict() : nullptr; }
    void write_back() {
        // With None there is no dict in `copy_`, so this return also keeps the cast below from
        // meeting None. With an empty copy there is nothing to carry over.
        if (!copy_.is_dict() || copy_.as_dict().empty()) return;
        py::dict host = host_.cast<py::dict>();
        for (const auto& [key, value] : copy_.as_dict().items()) {
            py::object k = from_value(key);
            // Assigns only missing or changed entries, so an unchanged entry keeps the caller's
            // own value object instead of an equal new one. With a host of {"a": x} and a copy of
            // {"a": x, "b": y}, only "b" is assigned. Keys absent from the copy are not deleted
            // from the host.
            if (!host.contains(k) || to_value(host[k]) != value) host[k] = from_value(value);
        }
    }

private:
    py::object host_;
    Value copy_;
};

// Runs `run` with the copied map, or null for None, and writes entries back only after it returns.
// If `run` throws, the write back is skipped and the caller's dict stays as it was. The result is
// returned by value, so `run` must not hand out pointers into the map, which dies with `deps`.
template <class F>
auto with_additional(py::handle additional, F&& run) {
    AdditionalDependencies deps(additional);
    auto result = run(deps.map());
    deps.write_back();
    return result;
}

std::vector<std::string> names_arg(const Value& v, std::string_view label) {
    return arg<ListOf<std::string>>(v, label).items;
}

// The names of a set (or frozenset).
std::vector<std::string> set_arg(py::handle h, std::string_view label) {
    // Checked before iterating because other iterables would pass silently: the string "abc" would
    // be read as the three names "a", "b" and "c".
    if (!py::isinstance<py::set>(h) && !py::isinstance<py::frozenset>(h))
        refuse_value(ArgSite{label}, "a set", described(to_value(h)));
    // The names come in the set's iteration order, which for strings can differ from one
    // interpreter run to the next, so callers must not attach meaning to that order.
    std::vector<std::string> out;
    for (py::handle item : h) out.push_back(arg<std::string>(item, std::string(label) + " items"));
    return out;
}

// Duplicates in `names` collapse here, and their order is lost.
py::set names_set(const std::vector<std::string>& names) {
    py::set out;
    for (const auto& n : names) out.add(py::str(n));
    return out;
}

// Keeps the order of `ids`, which matters for cycles and stacks. The ids must come from the same
// table as `names`, since an id has meaning only within the table that interned it.
py::list names_list(const std::vector<dag::NodeId>& ids, const dag::NameTable& names) {
    py::list out;
    for (dag::NodeId id : ids) out.append(py::str(names.name(id)));
    return out;
}

// Both branches are spelled as `py::object` because the conditional needs one common type. No
// cycle gives None, which a caller can tell from an empty list.
py::object cycle_or_none(const std::optional<std::vector<dag::NodeId>>& cycle, const dag::NameTable& names) {
    return cycle ? py::object(names_list(*cycle, names)) : py::object(py::none());
}

// ------------------------------------------------------------ dependencies

void bind_dependencies(py::module_& m) {
    m.def(
        "extract_dependencies_from_expr",
        [](const Value& expr, const Value& lf, const Value& follow) {
            return extract_dependencies_from_expr(*arg<Required<Expr>>(expr, "expr"), container(lf), follow.truthy());
        },
        py::arg("expr"), py::arg("local_features"), py::arg("follow_feature_literals"));
    // Registers two functions with one signature. `generic` is captured by value because the
    // lambdas outlive the loop; a reference would dangle once the iteration ends.
    for (bool generic : {true, false}) {
        m.def(
            generic ? "compute_direct_dependencies_generic" : "compute_direct_dependencies",
            [generic](const Value& name, const Value& lf, py::handle additional, const Value& follow) {
                // The flag is read and checked before the name is converted and before the
                // additional map is copied, so with several bad arguments the flag's error is the
                // one raised.
                std::optional<bool> flag = follow_arg(follow);
                require_follow_feature_literals(flag);
                std::string text = feature_name_text(name);
                return with_additional(additional, [&](Dict* deps) {
                    return generic ? compute_direct_dependencies_generic(text, container(lf), deps, flag)
                                   : compute_direct_dependencies(text, container(lf), deps, flag);
                });
            },
            py::arg("feature_name"), py::arg("local_features"), py::arg("additional_dependencies") = py::none(),
            py::arg("follow_feature_literals") = py::none());
    }
    m.def(
        "get_upstream_dependencies",
        [](const Value& nodes, const Value& lf, py::handle additional, const Value& follow) {
            // The start nodes stay values here, whereas `compute_recursive_dependencies` turns its
            // nodes into strings first.
            ValueList start = arg<ListOf<Value>>(nodes, "nodes").items;
            std::optional<bool> flag = follow_arg(follow);
            return with_additional(additional, [&](Dict* deps) {
                return get_upstream_dependencies(start, container(lf), deps, flag);
            });
        },
        py::arg("nodes"), py::arg("local_features"), py::arg("additional_dependencies") = py::none(),
        py::arg("follow_feature_literals") = py::none());
    m.def(
        "compute_recursive_dependencies",
        [](const Value& explicit_nodes, const Value& lf, py::handle additional, const Value& follow,
           const Value& precomputed) {
            std::vector<std::string> names = names_arg(explicit_nodes, "explicit_nodes");
            std::optional<bool> flag = follow_arg(follow);
            // The engine receives only a raw pointer to this dict, so `known` has to stay in scope
            // until the call below has finished.
            std::shared_ptr<Dict> known = arg<std::shared_ptr<Dict>>(precomputed, "precomputed_direct_deps");
            return with_additional(additional, [&](Dict* deps) {
                // The engine's two results are turned into Python objects inside the lambda, so
                // this happens before the additional entries are written back. The tuple order is
                // recursive first, then direct.
                RecursiveDependencies r = compute_recursive_dependencies(names, container(lf), deps, flag, known.get());
                return py::make_tuple(from_value(r.recursive), from_value(r.full_direct));
            });
        },
        py::arg("explicit_nodes"), py::arg("local_features"), py::arg("additional_dependencies") = py::none(),
        py::arg("follow_feature_literals") = py::none(), py::arg("precomputed_direct_deps") = py::none());
    m.def(
        "get_downstream_features",
        [](py::handle nodes, const Value& lf, const Value& follow) {
            std::vector<std::string> start = set_arg(nodes, "nodes");
            return names_set(get_downstream_features(start, container(lf), follow.truthy()));
        },
        py::arg("nodes"), py::arg("local_features"), py::arg("follow_feature_literals") = true);
}

// ------------------------------------------------------------ cycles

void bind_cycles(py::module_& m) {
    m.def(
        "tarjan_scc",
        [](const Value& graph) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "graph");
            py::list out;
            // `names.size()` is read after the conversion has filled the table, so the graph is
            // sized for the ids handed out. The same order, intern first and size afterwards, is
            // kept by the bindings below.
            for (const auto& component : dag::tarjan_scc(dag::cycle_graph(map, names.size())))
                out.append(names_list(component, names));
            return out;
        },
        py::arg("graph"));
    // Runs one Tarjan step on state held by the caller: the Python containers are loaded into a
    // `TarjanState`, the engine runs from `v`, and the outcome is put back into the same
    // containers. The arguments changed in place are taken as handles because that keeps the
    // caller's own objects at hand.
    m.def(
        "_strongconnect",
        [](const Value& v, const Value& graph, py::handle index, py::handle lowlink, py::handle stack,
           py::handle on_stack, py::handle sccs, py::handle current_index) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "graph");
            const dag::NodeId root = names.intern(arg<std::string>(v, "v"));
            const dag::LayerMap index_in = dag::layer_map_from_value(to_value(index), names, "index");
            const dag::LayerMap lowlink_in = dag::layer_map_from_value(to_value(lowlink), names, "lowlink");
            const std::vector<dag::NodeId> stack_in = dag::names_from_value(to_value(stack), names, "stack");
            std::vector<dag::NodeId> on_stack_in;
            for (const auto& n : set_arg(on_stack, "on_stack")) on_stack_in.push_back(names.intern(n));
            // These two are only written or indexed later, so their types are checked now: a
            // refusal here comes before the run and leaves the caller's containers untouched.
            // `current_index` is a list of one int because Python ints are immutable; the slot
            // lets the counter be updated in place.
            if (!py::isinstance<py::list>(sccs)) refuse_value(ArgSite{"sccs"}, "a list", described(to_value(sccs)));
            if (!py::isinstance<py::list>(current_index) || py::len(current_index) != 1)
                refuse_value(ArgSite{"current_index"}, "a list of one int", described(to_value(current_index)));

            // The state has one slot per interned name, so the interning above must be finished
            // first. A name interned after this line would get an id past the end of these arrays.
            dag::TarjanState state(names.size());
            for (const auto& [id, i] : index_in) state.index[static_cast<size_t>(id)] = i;
            for (const auto& [id, l] : lowlink_in) state.lowlink[static_cast<size_t>(id)] = l;
            state.stack = stack_in;
            for (dag::NodeId id : on_stack_in) state.on_stack[static_cast<size_t>(id)] = 1;
            state.current_index = arg<int64_t>(to_value(current_index.cast<py::list>()[0]), "current_index items");
            dag::strongconnect(root, dag::cycle_graph(map, names.size()), state);

            py::dict index_out = index.cast<py::dict>(), lowlink_out = lowlink.cast<py::dict>();
            for (size_t id = 0; id < names.size(); ++id) {
                // A negative index marks a node not yet visited, which must not appear in the
                // caller's dicts. If "a" has index 0, "b" has 1 and "c" was never reached, only
                // "a" and "b" are written.
                if (state.index[id] < 0) continue;
                py::str name(names.name(static_cast<dag::NodeId>(id)));
                index_out[name] = state.index[id];
                lowlink_out[name] = state.lowlink[id];
            }
            // The cast gives a reference to the caller's own list, not a copy, so clearing and
            // refilling it is visible outside. It is replaced as a whole because nodes can leave
            // the stack as well as enter it; the same holds for `on_stack`.
            py::list stack_out = stack.cast<py::list>();
            stack_out.attr("clear")();
            for (dag::NodeId id : state.stack) stack_out.append(py::str(names.name(id)));
            on_stack.attr("clear")();
            for (size_t id = 0; id < names.size(); ++id)
                if (state.on_stack[id]) on_stack.attr("add")(py::str(names.name(static_cast<dag::NodeId>(id))));
            // The caller's earlier components were never loaded into `state`, so those found in
            // this run are appended after them and nothing is repeated.
            for (const auto& component : state.sccs) sccs.cast<py::list>().append(names_list(component, names));
            current_index.cast<py::list>()[0] = state.current_index;
        },
        py::arg("v"), py::arg("graph"), py::arg("index"), py::arg("lowlink"), py::arg("stack"), py::arg("on_stack"),
        py::arg("sccs"), py::arg("current_index"));
    m.def(
        "induced_subgraph",
        [](const Value& graph, py::handle nodes) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "graph");
            std::vector<dag::NodeId> ids;
            // A name the graph lacks still gets an id here, which is why `names.size()` is read
            // only after this loop.
            for (const auto& n : set_arg(nodes, "nodes")) ids.push_back(names.intern(n));
            const dag::CycleGraph sub = dag::induced_subgraph(dag::cycle_graph(map, names.size()), ids);
            py::dict out;
            // `edges` is addressed by node id, not by position in `sub.nodes`. If ids 0 and 4 are
            // kept, their edges are at `edges[0]` and `edges[4]`.
            for (dag::NodeId id : sub.nodes) out[py::str(names.name(id))] = names_list(sub.edges[static_cast<size_t>(id)], names);
            return out;
        },
        py::arg("graph"), py::arg("nodes"));
    m.def(
        "find_hamiltonian_cycle",
        [](const Value& subgraph, py::handle nodes) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(subgraph, names, "subgraph");
            std::vector<dag::NodeId> ids;
            for (const auto& n : set_arg(nodes, "nodes")) ids.push_back(names.intern(n));
            // Each call starts with a full budget of its own, so what one search spends does not
            // shorten the next.
            dag::SearchBudget budget{200000};
            return cycle_or_none(dag::find_hamiltonian_cycle(dag::cycle_graph(map, names.size()), ids, names, budget), names);
        },
        py::arg("subgraph"), py::arg("nodes"));
    // Continues a search from a partial path. The work is done on id copies of `path` and
    // `visited`, and the caller's objects are changed only when a cycle is found.
    m.def(
        "_hamiltonian_backtrack",
        [](const Value& current, const Value& n, const Value& start, const Value& subgraph, py::handle path,
           py::handle visited) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(subgraph, names, "subgraph");
            const dag::NodeId current_id = names.intern(arg<std::string>(current, "current"));
            const int64_t count = arg<int64_t>(n, "n");
            const dag::NodeId start_id = names.intern(arg<std::string>(start, "start"));
            std::vector<dag::NodeId> path_ids = dag::names_from_value(to_value(path), names, "path");
            std::vector<dag::NodeId> visited_ids;
            for (const auto& name : set_arg(visited, "visited")) visited_ids.push_back(names.intern(name));
            // `current` is not passed to the engine, which takes its position from the path, so
            // the two must agree. With a path of ["a", "b"], only "b" is accepted as `current`; an
            // empty path is refused as well.
            if (path_ids.empty() || path_ids.back() != current_id)
                throw ValueError("_hamiltonian_backtrack: current must be the last name of path");
            std::vector<char> flags(names.size(), 0);
            for (dag::NodeId id : visited_ids) flags[static_cast<size_t>(id)] = 1;
            dag::SearchBudget budget{200000};
            // A negative `n` is raised to 0 before the cast, because -1 as a `size_t` would become
            // the largest possible count.
            auto cycle = dag::hamiltonian_backtrack(static_cast<size_t>(std::max<int64_t>(count, 0)), start_id,
                                                    dag::cycle_graph(map, names.size()), path_ids, flags, budget);
            // Without a cycle `path` and `visited` stay as the caller passed them. With one,
            // `path` is replaced by the engine's path, while names are only added to `visited` and
            // none are removed.
            if (cycle) {
                py::list path_out = path.cast<py::list>();
                path_out.attr("clear")();
                for (dag::NodeId id : path_ids) path_out.append(py::str(names.name(id)));
                for (size_t id = 0; id < flags.size(); ++id)
                    if (flags[id]) visited.attr("add")(py::str(names.name(static_cast<dag::NodeId>(id))));
            }
            return cycle_or_none(cycle, names);
        },
        py::arg("current"), py::arg("n"), py::arg("start"), py::arg("subgraph"), py::arg("path"), py::arg("visited"));
    m.def(
        "find_clean_cycles",
        [](const Value& graph) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "graph");
            py::list out;
            for (const auto& cycle : dag::find_clean_cycles(dag::cycle_graph(map, names.size()), names))
                out.append(names_list(cycle, names));
            return out;
        },
        py::arg("graph"));
}

// ------------------------------------------------------------ layers

py::object bounds_tuple(const dag::LayerBounds& b, const dag::NameTable& names) {
    // Callers unpack this tuple by position, so the order is part of the interface: minimum
    // layers, natural maximum, final maximum, artificial dependencies.
    return py::make_tuple(from_value(dag::layer_map_to_value(b.min_layers, names)),
                          from_value(dag::layer_map_to_value(b.max_layers_natural, names)),
                          from_value(dag::layer_map_to_value(b.max_layers_final, names)),
                          from_value(dag::dep_map_to_value(b.artificial_deps, names)));
}

// The bindings here that work on ids make a fresh `NameTable` per call, pass every name through
// it, and use the same table to turn the result back into names. Ids must not be kept between
// calls.
void bind_layers(py::module_& m) {
    m.def(
        "get_topological_layers",
        [](const Value& node_deps) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(node_deps, names, "node_deps");
            return from_value(dag::layer_map_to_value(dag::topological_layers(map, names), names));
        },
        py::arg("node_deps"));
    m.def(
        "filter_dag_preserve_dependencies",
        [](const Value& graph, const Value& explicit_nodes) {
            dag::NameTable names;
            // The C++ parameter is called `graph` because `dag` would hide the namespace used in
            // this very line. Keyword and error label still say `dag`, as Python callers do.
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "dag");
            const auto ids = dag::names_from_value(explicit_nodes, names, "explicit_nodes");
            return from_value(dag::dep_map_to_value(dag::filter_dag_preserve_dependencies(map, ids, names), names));
        },
        py::arg("dag"), py::arg("explicit_nodes"));
    m.def(
        "_get_explicit_dependencies",
        [](const Value& node, const Value& graph, py::handle explicit_set, py::handle visited) {
            dag::NameTable names;
            const dag::DepMap map = dag::dep_map_from_value(graph, names, "dag");
            const dag::NodeId node_id = names.intern(arg<std::string>(node, "node"));
            std::vector<dag::NodeId> explicit_ids, visited_ids;
            for (const auto& n : set_arg(explicit_set, "explicit_set")) explicit_ids.push_back(names.intern(n));
            // For None a throwaway set takes its place, so the code below needs no special case
            // and the later `add` goes unseen. A set passed by the caller is borrowed and does
            // receive it.
            py::object visited_set = visited.is_none() ? py::object(py::set()) : py::reinterpret_borrow<py::object>(visited);
            for (const auto& n : set_arg(visited_set, "visited")) visited_ids.push_back(names.intern(n));
            // Both flag arrays are indexed by node id, so they are made only after the graph, the
            // node and both sets have been interned.
            std::vector<char> is_explicit(names.size(), 0), blocked(names.size(), 0);
            for (dag::NodeId id : explicit_ids) is_explicit[static_cast<size_t>(id)] = 1;
            for (dag::NodeId id : visited_ids) blocked[static_cast<size_t>(id)] = 1;
            const auto found = dag::get_explicit_dependencies(node_id, map, is_explicit, blocked, names);
            // Only the start node is recorded in the caller's set; marks the engine may set in
            // `blocked` for other nodes are not copied back.
            visited_set.attr("add")(py::str(names.name(node_id)));
            py::set out;
            for (dag::NodeId id : found) out.add(py::str(names.name(id)));
            return out;
        },
        py::arg("node"), py::arg("dag"), py::arg("explicit_set"), py::arg("visited") = py::none());
    m.def(
        "compute_total_deps",
        [](const Value& node_deps, const Value& artificial_deps) {
            dag::NameTable names;
            const dag::DepMap deps = dag::dep_map_from_value(node_deps, names, "node_deps");
            // Both maps go through one table, so a name found in both has one id. With separate
            // tables, id 0 could be "a" in one map and "b" in the other, and merging them would
            // mix up nodes.
            const dag::DepMap artificial = dag::dep_map_from_value(artificial_deps, names, "artificial_deps");
            return from_value(dag::dep_map_to_value(dag::compute_total_deps(deps, artificial), names));
        },
        py::arg("node_deps"), py::arg("artificial_deps"));
    m.def(
        "add_isolation_constraints",
        [](const Value& node_deps, const Value& isolated_nodes) {
            dag::NameTable names;
            const dag::DepMap deps = dag::dep_map_from_value(node_deps, names, "node_deps");
            const auto isolated = dag::names_from_value(isolated_nodes, names, "isolated_nodes");
            return from_value(dag::dep_map_to_value(dag::add_isolation_constraints(deps, isolated, names), names));
        },
        py::arg("node_deps"), py::arg("isolated_nodes"));
    m.def(
        "compute_layer_bounds",
        [](const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes) {
            dag::NameTable names;
            const dag::DepMap deps = dag::dep_map_from_value(node_deps, names, "node_deps");
            const auto finals = dag::names_from_value(final_nodes, names, "final_nodes");
            std::vector<dag::NodeId> isolated;
            // None leaves the vector empty, so it has the same effect as passing no isolated
            // nodes.
            if (!isolated_nodes.is_none()) isolated = dag::names_from_value(isolated_nodes, names, "isolated_nodes");
            return bounds_tuple(dag::compute_layer_bounds(deps, finals, isolated, names), names);
        },
        py::arg("node_deps"), py::arg("final_nodes"), py::arg("isolated_nodes") = py::none());
    m.def(
        "create_layer_plan",
        [](const Value& min_layers, const Value& max_layers_natural, const Value& max_layers_final) {
            dag::NameTable names;
            const dag::LayerMap min = dag::layer_map_from_value(min_layers, names, "min_layers");
            // The converted map is dropped, as the plan is built from the minimum and final layers
            // alone. The call still puts the argument through the same conversion as the other
            // two.
            dag::layer_map_from_value(max_layers_natural, names, "max_layers_natural");
            const dag::LayerMap final_ = dag::layer_map_from_value(max_layers_final, names, "max_layers_final");
            return from_value(dag::plan_to_value(dag::create_layer_plan(min, final_, names), names));
        },
        py::arg("min_layers"), py::arg("max_layers_natural"), py::arg("max_layers_final"));
    m.def(
        "validate_layer_plan",
        [](const Value& plan, const Value& node_deps, const Value& final_nodes, const Value& artificial_deps) {
            dag::NameTable names;
            const dag::LayerPlan layers = dag::plan_from_value(plan, names, "plan");
            const dag::DepMap deps = dag::dep_map_from_value(node_deps, names, "node_deps");
            const auto finals = dag::names_from_value(final_nodes, names, "final_nodes");
            std::optional<dag::DepMap> artificial;
            if (!artificial_deps.is_none()) artificial = dag::dep_map_from_value(artificial_deps, names, "artificial_deps");
            // Null tells the engine that no artificial dependencies were given, while an empty map
            // gives a valid pointer to an empty map. The pointer leads into the local optional,
            // which outlives the call.
            auto [valid, errors] = dag::validate_layer_plan(layers, deps, finals, artificial ? &*artificial : nullptr, names);
            return py::make_tuple(valid, errors);
        },
        py::arg("plan"), py::arg("node_deps"), py::arg("final_nodes"), py::arg("artificial_deps") = py::none());
    m.def(
        "return_audit_layers",
        [](const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes, const Value& min_layers,
           const Value& max_layers_natural, const Value& max_layers_final, const Value& plan, const Value& is_valid,
           const Value& errors, const Value& artificial_deps) {
            // The arguments are forwarded as they came, without interning names; only `is_valid`
            // is converted here, so a value that is no bool is refused under its own label.
            return dag::return_audit_layers(node_deps, final_nodes, isolated_nodes, min_layers, max_layers_natural,
                                            max_layers_final, plan, arg<bool>(is_valid, "is_valid"), errors,
                                            artificial_deps);
        },
        py::arg("node_deps"), py::arg("final_nodes"), py::arg("isolated_nodes"), py::arg("min_layers"),
        py::arg("max_layers_natural"), py::arg("max_layers_final"), py::arg("plan"), py::arg("is_valid"),
        py::arg("errors"), py::arg("artificial_deps") = py::none());
}

// ------------------------------------------------------------ per-layer computation

void bind_core(py::module_& m) {
    using Record = ComputeFeaturesPerLayerOutput;
    // Registered before `compute_features_per_layer`, which returns this type, so that pybind11
    // can show the Python class name in that function's signature. The `shared_ptr` holder lets
    // Python and C++ share ownership of one record.
    py::class_<Record, Object, std::shared_ptr<Record>> record(m, "ComputeFeaturesPerLayerOutput");
    bind_members(record, Record::member_table());
    // Fields are accepted by keyword only, and `from_fields` builds the record from them.
    record.def(py::init([](const py::kwargs& kwargs) { return Record::from_fields(keyword_values(kwargs)); }))
        .def(
            "model_copy",
            [](const Record& r, py::handle update) {
                // The copy is made by dumping the fields, laying the changes over them and
                // building a new record with `from_fields`, the same road the constructor takes.
                // The original record is not modified, and with None the fields go through
                // unchanged.
                Dict fields = r.model_dump().as_dict();
                if (!update.is_none()) {
                    const Value changes = to_value(update);
                    if (!changes.is_dict()) throw TypeError("update must be a dict or None, not " + changes.type_name());
                    for (const auto& [k, v] : changes.as_dict().items()) fields.set(k, v);
                }
                return Record::from_fields(fields);
            },
            py::kw_only(), py::arg("update") = py::none())
        .def("__eq__", [](const Record& r, py::handle other) {
            // Another type gives a null pointer and so compares as False instead of raising. Two
            // records are equal when their dumped fields are, whether or not they are the same
            // object.
            auto o = object_as<Record>(to_value(other));
            return o && r.model_dump() == o->model_dump();
        });
    // Set once on the class at load time, so it can be read without an instance.
    m.attr("ComputeFeaturesPerLayerOutput").attr("model_fields") = py::cast(Record::field_names());

    m.def(
        "compute_features_per_layer",
        [](const Value& final_nodes, const Value& lf, const Value& intermediary_nodes, const Value& isolated_features,
           py::handle additional, const Value& follow) {
            std::vector<std::string> finals = names_arg(final_nodes, "final_nodes");
            // None and an empty list both become an empty vector, so the engine cannot tell them
            // apart.
            auto optional_names = [](const Value& v, std::string_view label) {
                return v.is_none() ? std::vector<std::string>{} : names_arg(v, label);
            };
            std::vector<std::string> intermediary = optional_names(intermediary_nodes, "intermediary_nodes");
            std::vector<std::string> isolated = optional_names(isolated_features, "isolated_features");
            std::optional<bool> flag = follow_arg(follow);
            // The names and the flag are converted before this point, so an error in them is
            // raised before the additional map is even copied.
            return with_additional(additional, [&](Dict* deps) {
                return compute_features_per_layer(finals, container(lf), intermediary, isolated, deps, flag);
            });
        },
        py::arg("final_nodes"), py::arg("local_features"), py::arg("intermediary_nodes") = py::none(),
        py::arg("isolated_features") = py::none(), py::arg("additional_dependencies") = py::none(),
        py::arg("follow_feature_literals") = py::none());
    m.def(
        "_node_positions_to_layers", [](const Value& positions) { return from_value(node_positions_to_layers(positions)); },
        py::arg("node_positions"));
    m.def(
        "_plan_to_layers_with_report", [](const Value& plan) { return from_value(plan_to_layers_with_report(plan)); },
        py::arg("plan"));
}

// Each parent module is made before its children, since `submodule` needs the parent to attach to.
// `dag` gets no functions of its own and only holds `cycles` and `layers`.
void bind(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ dependencies = submodule(translator, "dependencies");
    bind_dependencies(dependencies);
    py::module_ dag_module = submodule(translator, "dag");
    py::module_ cycles = submodule(dag_module, "cycles");
    bind_cycles(cycles);
    py::module_ layers = submodule(dag_module, "layers");
    bind_layers(layers);
    py::module_ core_module = submodule(translator, "core");
    bind_core(core_module);
}

}  // namespace

void bind_translator(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
