"""The per-layer computation of a query's features, through the module and
through the container's own methods."""

import pytest

from layering_support import build, container, feature
from velmora._engine.components.translator.core import (
    ComputeFeaturesPerLayerOutput,
    _node_positions_to_layers,
    _plan_to_layers_with_report,
    compute_features_per_layer,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import get_output_data
from velmora._engine.shared.exceptions import ApplicationException, UserException


def layered(lf, finals, **kwargs):
    kwargs.setdefault("follow_feature_literals", False)
    return compute_features_per_layer(finals, lf, **kwargs)


def audits():
    return {k: v for k, v in get_output_data().get("unknown", {}).items() if k.startswith("ast_layering_audit")}


def test_inputs_read_by_a_final_node():
    out = layered(build("c = ADD(a, b)", "a = INPUT()", "b = INPUT()"), ["c"])
    assert out.explicit_nodes == ["c", "a", "b"]
    assert out.layer_for_feature_min == {"a": 0, "b": 0, "c": 1}
    assert out.features_per_layer_min == out.features_per_layer_max == {0: ["a", "b"], 1: ["c"]}
    assert out.features_per_layer_with_report == {0: ["a", "b"], 1: ["c"]}
    assert out.dependencies_recursive_explicit_nodes["a"] == []
    assert sorted(out.dependencies_recursive_explicit_nodes["c"]) == ["a", "b"]
    [audit] = audits().values()
    assert audit.startswith("Column dependencies: {") and audit.endswith("Plan valid: True")


def test_a_feature_that_is_no_explicit_node_is_seen_through():
    out = layered(build("c = ADD(d)", "d = ADD(a)", "a = INPUT()"), ["c"])
    assert out.feature_names == ["c", "a", "d"]
    assert out.dependencies_direct_explicit_nodes == {"c": ["a"], "a": []}
    assert list(out.dependencies_direct_all_nodes.items()) == [("c", ["d"]), ("a", []), ("d", ["a"])]
    assert out.layer_for_feature_min == {"a": 0, "c": 1}


@pytest.mark.parametrize("definitions, columns", [
    # Read once: written inside its reader.
    (["c = ADD(m)", "m = ADD(a)"], ["c", "a"]),
    # Read by two features, or twice by one: a column of its own.
    (["c = ADD(m, n)", "n = ADD(m)", "m = ADD(a)"], ["c", "a", "m"]),
    (["c = ADD(m, m)", "m = ADD(a)"], ["c", "a", "m"]),
    # Twice through a reader that is itself written out twice.
    (["c = ADD(n, n)", "n = ADD(m)", "m = ADD(a)"], ["c", "a", "n"]),
    # A generated part of a formula stays where it is written; what it reads
    # twice over is a column.
    (["c = ADD(UNNAMED_X, UNNAMED_X)", "UNNAMED_X = ADD(m)", "m = ADD(a)"], ["c", "a", "m"]),
])
def test_a_feature_written_out_more_than_once_becomes_a_column(definitions, columns):
    out = layered(build(*definitions, "a = INPUT()"), ["c"])
    assert out.explicit_nodes == columns
    assert max(out.layer_for_feature_min.values()) == len(columns) - 1


def test_a_type_read_twice_stays_written_out():
    # A type is read by the templates of its readers, never as a column. (A
    # column read inside a function's own query stays written out too: the
    # case index_by_field shows it on DataFusion.)
    lf = build("c = ADD(m, n)", "n = ADD(t)", "a = INPUT()")
    lf["m"] = feature("m", "ADD", "t", "a")
    lf["t"] = feature("t", "ADD", type_="TYPE")
    assert layered(lf, ["c"]).explicit_nodes == ["c", "a"]
    lf["t"] = feature("t", "ADD", type_="BIGINT")
    assert layered(lf, ["c"]).explicit_nodes == ["c", "a", "t"]


def test_explicit_nodes_come_from_finals_sources_intermediaries_isolated_and_bindings():
    lf = build("c = ADD(m)", "m = ADD(s)", "s = ADD(a)", "a = INPUT()", "other = INPUT()")
    lf["bind"] = feature("bind", "BIND_VALUES", params={"features": ArrayExpr(value=[Expression.Identifier("a")]),
                                                        "array": Expression.Identifier("a")})
    lf["unbound"] = feature("unbound", "BIND_VALUES", params={
        "features": ArrayExpr(value=[Expression.Identifier("other")]), "array": Expression.Identifier("other")})
    out = layered(lf, ["c", "c"], intermediary_nodes=["m", "a"], isolated_features=["s"])
    assert out.explicit_nodes == ["c", "a", "m", "s", "bind"]
    # The binding waits a layer: the isolated feature is computed alone.
    assert out.layer_for_feature_min == {"a": 0, "s": 1, "bind": 2, "m": 2, "c": 3}
    assert out.features_per_layer_with_report[1] == ["s", "a"]


def test_isolated_features_get_a_layer_of_their_own():
    lf = build("f = ADD(x, y)", "x = INPUT()", "y = INPUT()")
    out = layered(lf, ["f"], isolated_features=["x"])
    assert out.layer_for_feature_min == {"x": 0, "y": 1, "f": 2}
    assert out.features_per_layer_with_report == {0: ["x"], 1: ["y", "x"], 2: ["f"]}


def test_feature_literals_are_loaded_but_never_layered_edges():
    lf = build("a = INPUT()", "hidden = ADD(a)")
    lf["f"] = feature("f", params={"p": Expression.Literal("hidden", deserialize_type("FEATURE")),
                                   "q": Expression.Identifier("a")})
    out = layered(lf, ["f"], follow_feature_literals=True)
    assert "hidden" in out.feature_names
    assert out.dependencies_direct_all_nodes["f"] == ["a"]
    assert "hidden" not in out.dependencies_direct_all_nodes


def test_a_cycle_names_its_features_and_stores_no_audit():
    with pytest.raises(UserException) as err:
        layered(build("a = ADD(b)", "b = ADD(a)"), ["a", "b"])
    assert (err.value.code, err.value.message) == (
        "CYCLE-DETECTED", "Some cycles have been detected in the dependency graph: ['a, b']")
    assert audits() == {}


def test_refusals_of_the_arguments():
    lf = build("a = INPUT()")
    with pytest.raises(ApplicationException) as err:
        compute_features_per_layer([], lf)
    assert err.value.code == "FOLLOW-FEATURE-LITERALS-NOT-SET"
    with pytest.raises(ApplicationException) as err:
        compute_features_per_layer([], lf, follow_feature_literals=False)
    assert (err.value.code, err.value.message) == ("NO-FEATURES-TO-DISPLAY", "No features to display.")
    for kwargs, kind in [
        ({"final_nodes": "a"}, "list"),
        ({"intermediary_nodes": 3}, "list"),
        ({"additional_dependencies": []}, "dict or None"),
        ({"follow_feature_literals": 1}, "bool or None"),
    ]:
        args = {"final_nodes": ["a"], "local_features": lf, "follow_feature_literals": False} | kwargs
        with pytest.raises(TypeError, match=kind):
            compute_features_per_layer(**args)


def test_untyped_features_are_typed_by_the_installed_inference():
    lf = build("c = ADD(a)")
    lf["a"] = feature("a", "INPUT", type_=None, params={"type": Expression.LiteralType(deserialize_type("DOUBLE"))})
    layered(lf, ["c"])
    assert str(lf["a"].feature_type) == "DOUBLE" and lf["a"].signature == "INPUT.custom.DOUBLE"


def test_the_container_lays_out_its_own_nodes():
    lf = build("c = ADD(m)", "m = ADD(a)", "a = INPUT()")
    lf.set_final_nodes(["c"])
    # A hand-set list survives the loads only while the container does not
    # recompute its intermediary nodes after them.
    lf._suppress_refresh = True
    lf.intermediary_nodes = ["m"]
    expected = layered(lf, ["c"], intermediary_nodes=["m"])
    assert lf.compute_features_per_layer(follow_feature_literals=False) == expected
    assert lf.prepare_query() == expected
    with pytest.raises(ApplicationException) as err:
        lf.compute_features_per_layer()
    assert err.value.code == "FOLLOW-FEATURE-LITERALS-NOT-SET"
    # Each successful layering adds its audit; a second one under a derived name.
    assert len(audits()) == 3


def test_stored_features_are_pulled_from_the_registry_once_each(store):
    store.store(feature("VL.S.B", "ADD", "VL.S.C", "VL.S.D"), feature("VL.S.C", "ADD", "VL.S.D"),
                feature("VL.S.D", "INPUT"))
    lf = build("final = ADD(VL.S.B, VL.S.C)")
    out = layered(lf, ["final"])
    # C is read by final and by B: a column of its own, not written out twice.
    assert out.explicit_nodes == ["final", "VL.S.D", "VL.S.C"]
    assert out.layer_for_feature_min == {"VL.S.D": 0, "VL.S.C": 1, "final": 2}
    assert set(out.feature_names) == {"final", "VL.S.B", "VL.S.C", "VL.S.D"}
    assert store.get_calls == {"VL.S.B": 1, "VL.S.C": 1, "VL.S.D": 1}
    # Another container of the same request reuses what was fetched.
    layered(build("other = ADD(VL.S.C)"), ["other"])
    assert store.get_calls == {"VL.S.B": 1, "VL.S.C": 1, "VL.S.D": 1}


def test_the_record_and_its_conversions():
    assert _node_positions_to_layers({"z": 1, "b": 0, "a": 1}) == {0: ["b"], 1: ["a", "z"]}
    assert _plan_to_layers_with_report({1: {"computed": ["c"], "reported": ["a"]}, 0: {"computed": ["a"]}}) == {
        1: ["c", "a"], 0: ["a"]}
    fields = dict(feature_names=["a"], explicit_nodes=["a"], dependencies_recursive_explicit_nodes={"a": []},
                  dependencies_direct_explicit_nodes={"a": []}, dependencies_direct_all_nodes={"a": []},
                  layer_for_feature_min={"a": 0}, features_per_layer_min={0: ["a"]},
                  features_per_layer_max={0: ["a"]}, features_per_layer_with_report={0: ["a"]})
    record = ComputeFeaturesPerLayerOutput(**fields)
    assert record.model_dump() == fields
    assert list(ComputeFeaturesPerLayerOutput.model_fields) == list(fields)
    assert record.model_copy(update={"explicit_nodes": []}).explicit_nodes == []
    with pytest.raises(TypeError, match="missing"):
        ComputeFeaturesPerLayerOutput(feature_names=[])
    with pytest.raises(TypeError, match="must be a list"):
        ComputeFeaturesPerLayerOutput(**fields | {"feature_names": {}})
    # The fields hold names and layer numbers, down to their items.
    for field, value in [("feature_names", [1]), ("dependencies_direct_all_nodes", {"a": "b"}),
                         ("layer_for_feature_min", {"a": "0"}), ("features_per_layer_max", {"0": ["a"]})]:
        with pytest.raises(TypeError, match=f"ComputeFeaturesPerLayerOutput.{field}"):
            ComputeFeaturesPerLayerOutput(**fields | {field: value})


def test_the_fields_read_from_a_layering_are_its_own_lists_and_dicts():
    out = layered(build("c = ADD(a)", "a = INPUT()"), ["c"])
    assert out.features_per_layer_with_report == {0: ["a"], 1: ["c"]}
    out.explicit_nodes.append("x")
    out.features_per_layer_min[0].append("b")
    assert out.explicit_nodes == ["c", "a", "x"]
    assert out.model_dump()["features_per_layer_min"] == {0: ["a", "b"], 1: ["c"]}
    assert out.model_copy(update={"feature_names": []}).explicit_nodes == ["c", "a", "x"]
