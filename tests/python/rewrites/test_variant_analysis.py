"""The variant analysis on small graphs given by lookups: the walk with its
contexts, the resolution of each copy's parameters, path expressions and
the merging of equal computations."""

import pytest

from velmora._engine.components.translator.rewrites import rewrite_variants as rv
from velmora._engine.shared.exceptions import ApplicationException


class Graph:
    """Lookups over a table name -> (function, parameters, replacements)."""

    def __init__(self, **nodes):
        self.nodes = nodes

    def _node(self, name):
        if name.startswith("#") or rv.is_serialized_array(name):
            return (name, [], {})
        return self.nodes[name]

    def parameters(self, name):
        return list(self._node(name)[1])

    def replacements(self, name):
        return dict(self._node(name)[2])

    def function(self, name):
        return self._node(name)[0]

    def analyse(self, *start):
        nodes, contexts = rv.traverse_dag_with_contexts(list(start), self.parameters, self.replacements)
        info = rv.node_analysis(nodes, contexts, self.parameters, self.function, self.replacements)
        return nodes, contexts, info


# F reads the variant V of B, which replaces X by Y; B reads X and Z.
WORKED = Graph(F=("H", ["V"], {}), V=("G", ["X", "Z"], {"X": "Y"}), X=("INPUT", [], {}),
               Y=("INPUT", [], {}), Z=("INPUT", [], {}))


def transformed(info):
    return {name: record["transformed_parameters"] for name, record in info.items()}


def test_worked_example_walk_analysis_and_paths():
    nodes, contexts, info = WORKED.analyse("F")
    # The replacement Y is computed outside the variant, as the query wrote it.
    assert nodes == [("F", 0), ("V__CTX_X_Y", 1), ("Y", 2), ("Z__CTX_X_Y", 2)]
    assert contexts["F"] == {} == contexts["Y"] and contexts["Z__CTX_X_Y"] == {"X": "Y"}
    assert transformed(info) == {"F": ["V__CTX_X_Y"], "V__CTX_X_Y": ["Y", "Z__CTX_X_Y"], "Y": [], "Z__CTX_X_Y": []}
    assert info["V__CTX_X_Y"]["original_parameters"] == ["X", "Z"]
    assert list(info["V__CTX_X_Y"]) == ["original_name", "level", "function", "original_parameters",
                                        "transformed_parameters", "replacements"]
    assert rv.compute_path_expressions_with_contexts(info) == {
        "Y": "INPUT(_Y_)", "Z__CTX_X_Y": "INPUT(_Z_)",
        "V__CTX_X_Y": "G(INPUT(_Y_),INPUT(_Z_))", "F": "H(G(INPUT(_Y_),INPUT(_Z_)))"}


def test_walk_lists_each_copy_once_at_its_first_depth():
    g = Graph(F=("H", ["A", "B"], {}), A=("G", ["B"], {}), B=("INPUT", [], {}))
    nodes, _, _ = g.analyse("F", "F")
    assert nodes == [("F", 0), ("A", 1), ("B", 1)]


def test_an_inner_variant_overrides_an_inherited_replacement():
    g = Graph(F=("H", ["V"], {}), V=("G", ["W"], {"X": "Y"}), W=("G2", ["X"], {"X": "Q"}),
              X=("INPUT", [], {}), Y=("INPUT", [], {}), Q=("INPUT", [], {}))
    nodes, _, info = g.analyse("F")
    # W's replacement Q is read in W's surroundings, under V's replacement.
    assert [n for n, _ in nodes] == ["F", "V__CTX_X_Y", "W__CTX_X_Q", "Q__CTX_X_Y"]
    assert transformed(info)["V__CTX_X_Y"] == ["W__CTX_X_Q"] and transformed(info)["W__CTX_X_Q"] == ["Q__CTX_X_Y"]


@pytest.mark.parametrize("graph, reads", [
    # The replacement X reads the feature it replaces: X itself, not a copy of X.
    (Graph(F=("H", ["V"], {}), V=("ADD", ["A"], {"A": "X"}), X=("ADD", ["A"], {}), A=("INPUT", [], {})),
     {"F": ["V__CTX_A_X"], "V__CTX_A_X": ["X"], "X": ["A"], "A": []}),
    # An outer variant's replacement of the inner one's replacement holds there
    # too: P reads B with X replaced by Y, and Y replaced by Q.
    (Graph(F=("H", ["P"], {}), P=("ADD", ["V"], {"Y": "Q"}), V=("ADD", ["X"], {"X": "Y"}),
           X=("INPUT", [], {}), Y=("INPUT", [], {}), Q=("INPUT", [], {})),
     {"F": ["P__CTX_Y_Q"], "P__CTX_Y_Q": ["V__CTX_X_Y_Y_Q"], "V__CTX_X_Y_Y_Q": ["Q"], "Q": []}),
])
def test_a_replacement_is_read_outside_the_variant_that_makes_it(graph, reads):
    _, _, info = graph.analyse("F")
    assert transformed(info) == reads


def test_contexts_differing_only_by_dash_share_one_copy():
    g = Graph(F=("H", ["V1", "V2"], {}), V1=("G", ["Z"], {"X": "a-b"}), V2=("G", ["Z"], {"X": "a_b"}),
              Z=("INPUT", [], {}))
    nodes, contexts, _ = g.analyse("F")
    assert [n for n, _ in nodes] == ["F", "V1__CTX_X_a_b", "V2__CTX_X_a_b", "Z__CTX_X_a_b"]
    assert contexts["Z__CTX_X_a_b"] == {"X": "a-b"}  # the copy reached first


def test_two_copies_of_a_variant_are_ambiguous():
    # P and Q are variants of features that read the variant V: V is copied
    # under three contexts and F, reading V itself, cannot choose.
    g = Graph(F=("H", ["V", "P", "Q"], {}), V=("G", ["X"], {"X": "Y"}), P=("G", ["V"], {"Y": "A"}),
              Q=("G", ["V"], {"Y": "B"}), X=("INPUT", [], {}), Y=("INPUT", [], {}), A=("INPUT", [], {}),
              B=("INPUT", [], {}))
    with pytest.raises(ApplicationException) as caught:
        g.analyse("F")
    assert caught.value.code == "VARIANT-AMBIGUOUS-A1"
    assert caught.value.message == ("Case A1: Too many or not enough choice: "
                                    "['V__CTX_X_Y', 'V__CTX_X_Y_Y_A', 'V__CTX_X_Y_Y_B']")


# Copies given directly: node N reads `param` under the context {X: Y}.
@pytest.mark.parametrize("param, copies, outcome", [
    # A literal replacement with two wider copies takes the later one.
    ("X", {"#L__CTX_X_#L_Z_Q": {"X": "#L", "Z": "Q"}, "#L__CTX_X_#L_Z_R": {"X": "#L", "Z": "R"}},
     ("#L__CTX_X_#L_Z_R", {"X": "#L"})),
    # B2 falls back to a copy that maps the same keys to other values ...
    ("Z", {"Z__CTX_X_Q": {"X": "Q"}}, ("Z__CTX_X_Q", {"X": "Y"})),
    # ... B1 does not.
    ("X", {"Y__CTX_X_Q": {"X": "Q"}}, "Case B1: Too many or not enough choice: []"),
    ("Z", {"Z__CTX_W_1_X_Y": {"X": "Y", "W": "1"}, "Z__CTX_W_2_X_Y": {"X": "Y", "W": "2"}},
     "Case B2: Too many or not enough choice: ['Z__CTX_W_1_X_Y', 'Z__CTX_W_2_X_Y']"),
])
def test_parameter_resolution_in_a_context(param, copies, outcome):
    g = Graph(N=("H", [param], {}), X=("INPUT", [], {}), Z=("INPUT", [], {}), Y=("INPUT", [], {}))
    context = outcome[1] if isinstance(outcome, tuple) else {"X": "Y"}
    node = rv.create_unique_node_name("N", context)
    dag_nodes = [(node, 0)] + [(name, 1) for name in copies]
    contexts = {node: context, **copies}
    if isinstance(outcome, str):
        with pytest.raises(ApplicationException) as caught:
            rv.node_analysis(dag_nodes, contexts, g.parameters, g.function, g.replacements)
        assert caught.value.message == outcome
    else:
        info = rv.node_analysis(dag_nodes, contexts, g.parameters, g.function, g.replacements)
        assert info[node]["transformed_parameters"] == [outcome[0]]


def test_path_expressions_of_literals_arrays_and_later_copies():
    info = {
        "A": {"original_name": "A", "level": 0, "function": "H",
              "transformed_parameters": ["B", "#L", '["C", "#M", "[\\"C\\"]"]', "[]"]},
        "B": {"original_name": "B", "level": 1, "function": "G", "transformed_parameters": ["C"]},
        "C": {"original_name": "C", "level": 1, "function": "K", "transformed_parameters": ["#L"]},
    }
    # B comes before C at the same level, so it reads C by its one-level formula.
    assert rv.compute_path_expressions_with_contexts(info) == {
        "B": "G(K())", "C": "K(#L())", "A": "H(G(K()),#L(),ARRAY(K(#L()),#M(),ARRAY(K(#L()))),ARRAY())"}
    info["A"]["transformed_parameters"] = ["NOWHERE"]
    with pytest.raises(ApplicationException) as caught:
        rv.compute_path_expressions_with_contexts(info)
    assert (caught.value.code, caught.value.message) == (
        "VARIANT-PROBLEM-TRANSFORMED-PARAM", "Impossible to find transformed parameter NOWHERE in expressions or node_info")


def record(original, params=(), replacements=None):
    return {"original_name": original, "level": 0, "function": "F", "original_parameters": list(params),
            "transformed_parameters": list(params), "replacements": replacements or {}}


@pytest.mark.parametrize("nodes, expressions, expected", [
    # Two copies of X computing the same: merged under the plain name.
    ({"X__CTX_a": record("X", replacements={"a": "1"}), "X__CTX_b": record("X", replacements={"b": "1"})},
     {"X__CTX_a": "E", "X__CTX_b": "E"}, {"X": ["X__CTX_a", "X__CTX_b"]}),
    # X and one copy with the same computation: merged under X.
    ({"X": record("X"), "X__CTX_a": record("X", replacements={"a": "1"})},
     {"X": "E", "X__CTX_a": "E"}, {"X": ["X__CTX_a"]}),
    # X computed two ways: each group keeps its own shortest name.
    ({"X__CTX_a": record("X"), "X__CTX_bb": record("X"), "X__CTX_c": record("X")},
     {"X__CTX_a": "E1", "X__CTX_bb": "E2", "X__CTX_c": "E2"}, {"X__CTX_a": [], "X__CTX_c": ["X__CTX_bb"]}),
    # Two features with equal computations merge under one plain name.
    ({"P": record("P"), "Q": record("Q")}, {"P": "E", "Q": "E"}, {"P": ["Q"]}),
])
def test_declutter_merges_equal_computations(nodes, expressions, expected):
    enhanced, decluttered = rv.enhance_and_declutter_dag(nodes, expressions)
    assert {n: r.get("equivalent_nodes", []) for n, r in decluttered.items()} == expected
    assert enhanced[next(iter(nodes))]["hash"] == rv.hash_str(expressions[next(iter(nodes))])


def test_declutter_rewrites_parameters_to_canonical_names():
    nodes = {"F": record("F", ["X__CTX_a", '["X__CTX_a", "X__CTX_b", "#L"]']),
             "X__CTX_a": record("X"), "X__CTX_b": record("X")}
    _, decluttered = rv.enhance_and_declutter_dag(nodes, {"F": "F(E)", "X__CTX_a": "E", "X__CTX_b": "E"})
    assert decluttered["F"]["transformed_parameters"] == ["X", '["X", "X", "#L"]']


def test_shape_decluttered_info():
    assert rv.shape_decluttered_info({}) == "\n*** Decluttered Node Info:"
    text = rv.shape_decluttered_info({"B": {"original_name": "B", "level": 1, "transformed_parameters": ["X"]},
                                      "A": {"original_name": "A", "level": 0, "transformed_parameters": []}})
    assert text.split("\n") == ["", "*** Decluttered Node Info:", "", "A:", "  original_name: A", "  level: 0",
                                "  transformed_parameters: []", "", "B:", "  original_name: B", "  level: 1",
                                "  transformed_parameters: ['X']"]


def test_step_helpers():
    assert rv.filter_out_duplicates({"h1": {"A"}, "h2": {"A"}, "h3": {"B", "C"}, "h4": {"C", "B", "D"}}) == {
        "h3": {"B", "C"}, "h4": {"B", "C", "D"}}
    assert rv.reverse_mapping({"X__CTX_a": "X", "Y": "Y", "X__CTX_b": "X"}) == {
        "X": ["X__CTX_a", "X__CTX_b"], "Y": ["Y"]}
    assert rv._get_canonical_param('["A", ["B"], "#L"]', {"A": "C"}) == '["C", ["B"], "#L"]'
    assert rv._get_canonical_param('["A", "[\\"A\\"]"]', {"A": "C"}) == '["C", "[\\"C\\"]"]'
    assert rv._generate_formula({"function": "INPUT", "original_name": "X"}) == "INPUT(_X_)"
    assert rv._generate_formula({"function": "ADD", "transformed_parameters": ["A"]}) == "ADD()"
    info = {"A": {"original_name": "A", "level": 0, "function": "K", "transformed_parameters": ["#L"]}}
    assert rv._get_expression_for_param('["A", "B"]', {"B": "G()"}, info) == "ARRAY(K(),G())"
