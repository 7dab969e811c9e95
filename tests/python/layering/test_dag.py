"""The layering planner's graph work: level order, reduction to explicit
names, isolation, bounds, plans, validation, audit and cycle reports."""

import random

import pytest

import dag_reference as ref
from velmora._engine.components.translator.dag import cycles, layers
from velmora._engine.shared.exceptions import UserException


def random_dag(rng, n, density=0.25):
    names = [f"n{i}" for i in range(n)]
    rng.shuffle(names)
    # Edges only to earlier names of a hidden order, so no cycle; keys shuffled.
    order = {name: i for i, name in enumerate(names)}
    graph = {name: [d for d in names if order[d] < order[name] and rng.random() < density] for name in names}
    keys = list(graph)
    rng.shuffle(keys)
    return {k: graph[k] for k in keys}


# ---------------------------------------------------------------- level order


def test_level_order_and_its_tie_breaks():
    assert list(layers.get_topological_layers({"a": [], "b": ["a"], "c": ["a"], "d": ["b", "c"], "e": []}).items()) == [
        ("a", 0), ("e", 0), ("b", 1), ("c", 1), ("d", 2)]
    assert list(layers.get_topological_layers({"a": [], "x": [], "c": ["x"], "b": ["a"]}).items()) == [
        ("a", 0), ("x", 0), ("b", 1), ("c", 1)]
    assert layers.get_topological_layers({"a": [], "b": ["a", "a"]}) == {"a": 0, "b": 1}
    assert layers.get_topological_layers({}) == {}
    rng = random.Random(1)
    for _ in range(50):
        graph = random_dag(rng, rng.randint(1, 40))
        assert list(layers.get_topological_layers(graph).items()) == list(ref.topological_layers(graph).items())


@pytest.mark.parametrize(
    "graph, message",
    [
        ({"a": ["b"], "b": ["a"], "c": []}, "['a, b']"),
        ({"a": ["a"]}, "['a']"),
        ({"x": ["y"], "y": ["x"], "a": ["bb"], "bb": ["a"]}, "['x, y', 'a, bb']"),
        # No cycle passes through a, b and c: the shortest one through a does.
        ({"a": ["b", "c"], "b": ["a"], "c": ["a"], "d": ["a"]}, "['a, b']"),
    ],
)
def test_a_cycle_is_reported_by_the_names_of_its_features(graph, message):
    with pytest.raises(UserException) as err:
        layers.get_topological_layers(graph)
    assert (err.value.code, err.value.message) == (
        "CYCLE-DETECTED", "Some cycles have been detected in the dependency graph: " + message)


def test_a_map_that_is_not_closed_or_not_a_map_is_refused():
    with pytest.raises(KeyError):
        layers.get_topological_layers({"a": ["missing"]})
    with pytest.raises(TypeError, match="node_deps must be a dict, not list"):
        layers.get_topological_layers([])
    with pytest.raises(TypeError, match="node_deps values must be a list"):
        layers.get_topological_layers({"a": "b"})


# ---------------------------------------------------------------- cycles


def test_components_and_cycles():
    assert cycles.tarjan_scc({"a": ["b"], "b": ["a"]}) == [["b", "a"]]
    assert cycles.find_clean_cycles({"a": ["b"], "b": ["a"]}) == [["a", "b", "a"]]
    assert cycles.find_clean_cycles({"a": ["a"]}) == [["a", "a"]]
    assert cycles.find_clean_cycles({"a": [], "b": ["a"]}) == []
    assert cycles.find_clean_cycles({"a": ["x"]}) == []
    assert cycles.find_clean_cycles({"a": ["b"], "b": ["c"], "c": ["a"]}) == [["a", "b", "c", "a"]]
    assert cycles.find_clean_cycles({"a": ["b"], "b": ["a"], "x": ["y"], "y": ["x"]}) == [
        ["a", "b", "a"], ["x", "y", "x"]]
    assert cycles.induced_subgraph({"a": ["b", "x", "b"], "b": ["a"]}, {"a", "b"}) == {"a": ["b", "b"], "b": ["a"]}

    rng = random.Random(5)
    for _ in range(60):
        n = rng.randint(1, 9)
        names = [f"v{i}" for i in range(n)]
        graph = {v: [w for w in names if rng.random() < 0.3] for v in names}
        assert cycles.tarjan_scc(graph) == ref.tarjan(graph)
        for comp in ref.tarjan(graph):
            sub = cycles.induced_subgraph(graph, set(comp))
            expected = ref.hamiltonian(sub, set(comp))
            assert cycles.find_hamiltonian_cycle(sub, set(comp)) == expected
        # Every cyclic component is reported, by a full cycle where one exists.
        cyclic = [c for c in ref.tarjan(graph) if len(c) > 1 or c[0] in graph[c[0]]]
        reported = cycles.find_clean_cycles(graph)
        assert len(reported) == len(cyclic)
        for cycle, comp in zip(reported, cyclic):
            assert cycle[0] == cycle[-1] == min(comp) and set(cycle) <= set(comp)
            assert all(b in graph[a] for a, b in zip(cycle, cycle[1:]))


def test_a_large_tangled_component_is_reported_without_an_exhaustive_search():
    # Both directions between 19 and 21 names: one component, and no cycle
    # through all 40 names, which an exhaustive search would take ages to see.
    left = [f"l{i:02}" for i in range(19)]
    right = [f"r{i:02}" for i in range(21)]
    graph = {x: list(right) for x in left} | {y: list(left) for y in right}
    assert cycles.find_clean_cycles(graph) == [["l00", "r00", "l00"]]
    mutual = {f"f{i:02}": [f"f{j:02}" for j in range(40) if j != i] for i in range(40)}
    [cycle] = cycles.find_clean_cycles(mutual)
    assert len(cycle) == 41 and set(cycle) == set(mutual)
    with pytest.raises(UserException) as err:
        layers.get_topological_layers(graph)
    assert err.value.message.endswith("['l00, r00']")


def test_the_private_steps_work_on_the_callers_state():
    graph = {"a": ["b"], "b": ["a"], "c": ["a"]}
    index, low, stack, on, sccs, counter = {}, {}, [], set(), [], [0]
    cycles._strongconnect("c", graph, index, low, stack, on, sccs, counter)
    assert sccs == [["b", "a"], ["c"]] and counter == [3] and stack == [] and on == set()
    assert index == {"c": 0, "a": 1, "b": 2}

    path, seen = ["a"], {"a"}
    assert cycles._hamiltonian_backtrack("a", 3, "a", {"a": ["c", "b"], "b": ["c"], "c": ["a", "b"]}, path, seen) == [
        "a", "b", "c", "a"]
    assert path == ["a", "b", "c"] and seen == {"a", "b", "c"}
    path, seen = ["a"], {"a"}
    assert cycles._hamiltonian_backtrack("a", 3, "a", {"a": ["b"], "b": ["a"]}, path, seen) is None
    assert (path, seen) == (["a"], {"a"})


# ---------------------------------------------------------------- reduction


def test_reduction_to_explicit_names_sees_through_the_others():
    graph = {"a": ["t"], "t": ["b", "u"], "u": ["c"], "b": [], "c": ["x"], "x": []}
    got = layers.filter_dag_preserve_dependencies(graph, ["a", "b", "c"])
    assert {k: sorted(v) for k, v in got.items()} == {"a": ["b", "c"], "b": [], "c": []}
    assert layers.filter_dag_preserve_dependencies({"a": []}, ["a", "zz"]) == {"a": [], "zz": []}
    assert layers.filter_dag_preserve_dependencies({"a": ["t"], "t": ["u"], "u": ["t", "b"]}, ["a", "b"]) == {
        "a": ["b"], "b": []}
    assert layers.filter_dag_preserve_dependencies({"a": ["t"], "t": ["a"]}, ["a"]) == {"a": ["a"]}

    rng = random.Random(3)
    for _ in range(80):
        n = rng.randint(1, 12)
        names = [f"v{i}" for i in range(n)]
        graph = {v: [w for w in names if rng.random() < 0.25] for v in names if rng.random() < 0.9}
        chosen = [v for v in names if rng.random() < 0.4]
        got = layers.filter_dag_preserve_dependencies(graph, chosen)
        expected = {e: (ref.explicit_dependencies(e, graph, set(chosen)) if e in graph else set()) for e in chosen}
        assert {k: set(v) for k, v in got.items()} == expected
        assert all(len(v) == len(set(v)) for v in got.values())
        visited = {"v0"}
        assert layers._get_explicit_dependencies("v1", graph, set(chosen), visited) == ref.explicit_dependencies(
            "v1", graph, set(chosen), {"v0"})
        assert "v1" in visited


# ---------------------------------------------------------------- isolation and bounds


def test_isolation_matches_relayering_after_each_added_dependency():
    five = {"a": [], "b": [], "c": [], "d": [], "e": []}
    assert layers.add_isolation_constraints(five, ["b", "c"]) == {"a": ["b", "c"], "b": [], "c": ["b"],
                                                                 "d": ["b", "c"], "e": ["b", "c"]}
    reordered = {k: [] for k in "acbde"}
    assert list(layers.compute_layer_bounds(reordered, [], ["b", "c"])[0].items()) == [
        ("c", 0), ("b", 1), ("a", 2), ("d", 2), ("e", 2)]
    three = layers.compute_layer_bounds({"a": [], "b": [], "x": []}, [], ["a", "b"])
    assert three[0] == {"a": 0, "b": 1, "x": 2} and three[3] == {"a": [], "b": ["a"], "x": ["a", "b"]}
    alone = {"a": [], "b": ["a"]}
    assert layers.add_isolation_constraints(alone, ["b"]) == {"a": [], "b": []}
    assert layers.add_isolation_constraints(alone, []) == {}
    with pytest.raises(UserException) as err:
        layers.add_isolation_constraints({"a": ["b"], "b": ["a"], "c": []}, ["c"])
    assert err.value.code == "CYCLE-DETECTED"

    rng = random.Random(11)
    for _ in range(120):
        graph = random_dag(rng, rng.randint(1, 18), density=rng.choice([0.0, 0.1, 0.3]))
        isolated = [k for k in graph if rng.random() < 0.3] + (["not-a-key"] if rng.random() < 0.2 else [])
        assert layers.add_isolation_constraints(graph, isolated) == ref.isolation_constraints(graph, set(isolated))


def test_layer_bounds_of_the_nine_name_example():
    graph = {"a": [], "b": [], "c": ["a"], "d": ["a"], "e": ["c", "d"], "f": ["b"], "g": ["e"], "h": ["f"],
             "i": ["g", "h"]}
    min_l, natural, final, artificial = layers.compute_layer_bounds(graph, ["g", "i", "f"], ["h", "d"])
    assert {k: v for k, v in artificial.items() if v} == {"c": ["d"], "e": ["h"], "f": ["d"]}
    assert min_l == dict(a=0, b=0, d=1, c=2, f=2, h=3, e=4, g=5, i=6)
    assert natural == dict(a=1, b=1, c=3, d=3, e=4, f=2, g=5, h=5, i=6)
    assert final == natural | {"f": 6, "g": 6}
    # A final node that is no key still gets its final layer.
    assert layers.compute_layer_bounds({"a": []}, ["zz"])[2] == {"a": 0, "zz": 0}
    with pytest.raises(ValueError):
        layers.compute_layer_bounds({}, [])


# ---------------------------------------------------------------- plan, validation, audit


NINE_PLAN = {
    0: (["a", "b"], []), 1: (["d"], ["a", "b"]), 2: (["c", "f"], ["d"]), 3: (["h"], ["c", "d", "f"]),
    4: (["e"], ["f", "h"]), 5: (["g"], ["f", "h"]), 6: (["i"], ["f", "g"]),
}


def plan_of(layout):
    return {n: {"computed": list(c), "reported": list(r)} for n, (c, r) in layout.items()}


def test_the_plan_computes_each_name_once_and_reports_it_while_needed():
    graph = {"a": [], "b": [], "c": ["a"], "d": ["a"], "e": ["c", "d"], "f": ["b"], "g": ["e"], "h": ["f"],
             "i": ["g", "h"]}
    min_l, natural, final, _ = layers.compute_layer_bounds(graph, ["g", "i", "f"], ["h", "d"])
    assert layers.create_layer_plan(min_l, natural, final) == plan_of(NINE_PLAN)
    assert layers.create_layer_plan({"z": 0, "a": 0}, {}, {}) == plan_of({0: (["a", "z"], [])})
    assert layers.create_layer_plan({}, {"a": 1}, {"a": 1}) == {}
    # The natural bounds are not read.
    assert layers.create_layer_plan(min_l, {}, final) == plan_of(NINE_PLAN)


def test_validation_names_every_fault():
    deps = {"a": [], "b": ["a"], "c": ["a", "b"]}
    good = plan_of({0: (["a"], []), 1: (["b"], ["a"]), 2: (["c"], [])})
    assert layers.validate_layer_plan(good, deps, ["c"]) == (True, [])
    assert layers.validate_layer_plan({}, deps, ["c"]) == (False, ["Empty plan"])
    bad = plan_of({0: (["a"], []), 1: (["b"], []), 2: (["c"], [])})
    assert layers.validate_layer_plan(bad, deps, ["c"]) == (
        False, ["Layer 2: node 'c' computed but dependencies {'a'} not available from previous layer"])

    faulty = plan_of({0: (["b", "x"], ["q"]), 1: (["a", "a"], ["b", "a"]), 2: (["a", "c"], ["b"])})
    valid, errors = layers.validate_layer_plan(faulty, deps, ["c", "gone"])
    assert not valid
    assert errors == [
        "Layer 0: cannot report nodes {'q'} - nothing computed yet",
        "Layer 0: node 'b' has dependencies ['a'] but none can be available yet",
        "Layer 0: node 'q' reported but not available",
        "Layer 0: node 'b' computed but dependencies {'a'} not available from previous layer",
        "Layer 1: nodes {'a'} are both computed and reported",
        "Layer 2: nodes {'a'} computed multiple times",
        "Final nodes {'gone'} not available in last layer 2",
        "Unknown nodes {'x'} computed",
        "Layer 0: node 'q' reported but never consumed",
        "Layer 2: node 'b' reported but never consumed",
    ]
    # Artificial dependencies count as dependencies; a name only they know is known.
    valid, errors = layers.validate_layer_plan(plan_of({0: (["a"], [])}), {"a": []}, ["a"], {"z": ["a"]})
    assert errors == ["Nodes {'z'} never computed"]
    with pytest.raises(KeyError):
        layers.validate_layer_plan(plan_of({0: (["a"], []), 2: (["b"], [])}), deps, [])


def test_the_audit_of_the_nine_name_example():
    graph = {"a": [], "b": [], "c": ["a"], "d": ["a"], "e": ["c", "d"], "f": ["b"], "g": ["e"], "h": ["f"],
             "i": ["g", "h"]}
    bounds = layers.compute_layer_bounds(graph, ["g", "i", "f"], ["h", "d"])
    plan = layers.create_layer_plan(*bounds[:3])
    valid, errors = layers.validate_layer_plan(plan, graph, ["g", "i", "f"], bounds[3])
    text = layers.return_audit_layers(graph, ["g", "i", "f"], ["h", "d"], *bounds[:3], plan, valid, errors, bounds[3])
    lines = text.split("\n")
    start = lines.index("Artificial dependencies for isolation:")
    assert lines[start:start + 23] == [
        "Artificial dependencies for isolation:",
        "  c: ['d']",
        "  e: ['h']",
        "  f: ['d']",
        "",
        "Nodes extended due to internal reporting:",
        "  a: lives from layer 0 to 1 (needed by dependents)",
        "  b: lives from layer 0 to 1 (needed by dependents)",
        "  c: lives from layer 2 to 3 (needed by dependents)",
        "  d: lives from layer 1 to 3 (needed by dependents)",
        "  h: lives from layer 3 to 5 (needed by dependents)",
        "",
        "Nodes extended due to final node requirements:",
        "  f: extended from 2 to 6 (final node dependency)",
        "  g: extended from 5 to 6 (final node dependency)",
        "",
        "Layer execution plan:",
        "Layer 0:",
        "  Computed: ['a', 'b']",
        "  Reported: []",
        "",
        "Layer 1:",
        "  Computed: ['d']",
    ]
    assert text.endswith("Layer 6:\n  Computed: ['i']\n  Reported: ['f', 'g']\n\n\nPlan valid: True")
    assert lines[0] == "Column dependencies: {" and lines[1] == '    "a": [],'
    assert 'Final nodes: [\n    "g",\n    "i",\n    "f"\n]\nIsolated nodes: [\n    "h",\n    "d"\n]\n\nMin layers: {' in text


def test_the_audit_of_a_small_plan_without_isolation_and_with_errors():
    text = layers.return_audit_layers({"a": []}, ["a"], [], {"a": 0}, {"a": 0}, {"a": 0}, {}, False,
                                      ["Empty plan"], {})
    assert text.endswith(
        "Max layers (with finals): {\n    \"a\": 0\n}\n\n"
        "Nodes extended due to internal reporting:\n\n"
        "Nodes extended due to final node requirements:\n\n"
        "Layer execution plan:\n\n"
        "Plan valid: False\nErrors:\n  - Empty plan")
    with pytest.raises(KeyError):
        layers.return_audit_layers({"a": [], "b": []}, [], [], {"a": 0}, {"a": 0}, {"a": 0}, {}, True, [])
