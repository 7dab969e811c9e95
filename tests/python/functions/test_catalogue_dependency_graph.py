"""The dependency-graph entries on a listing query run on real DuckDB."""

import json
import sys

import pytest
from catalogue_support import Sql, render, template_of
from sql_support import duckdb_rows

from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.components.translator.functions.metadata import dependency_graph as graph
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.jinja import jinja_env

# name -> dependency map (the feature itself holds the largest integer).
MAPS = {
    "VL.DG.A": {"VL.DG.A": 0},
    "VL.DG.B": {"VL.DG.A": 0, "VL.DG.B": 1},
    "VL.DG.C": {"VL.DG.A": 0, "VL.DG.B": 1, "VL.DG.C": 2},
    "VL.DG.D": {"VL.DG.D": 0},
    "VL.DG.E": {},
    "VL.DG.Q": {"VL.DG.O'K": 0, "VL.DG.Q": 1},
}


@pytest.fixture
def stored(tmp_path):
    reset_context_state()
    store = SQLiteRegistryStore(tmp_path / "registry.db")
    features = []
    for name, dependencies in MAPS.items():
        f = Feature(
            name=name,
            function="VALUE",
            params={"value": Expression.LiteralBigint(1)},
            feature_type=deserialize_type("BIGINT"),
        )
        f.dependencies = dependencies
        f.properties = {"mode_overwrite": "NORMAL"}
        features.append(f)
    store.persist_features(LocalFeatures({f.name: f for f in features}))
    store.commit()
    with registry_store_scope(store):
        yield store
    store.close()
    reset_context_state()


def listing(condition):
    rows = ", ".join(
        "('{}', '{}')".format(name.replace("'", "''"), json.dumps(deps).replace("'", "''"))
        for name, deps in MAPS.items()
    )
    return duckdb_rows(
        f"SELECT NAME, {condition} FROM (SELECT NAME, DEPENDENCIES::JSON AS DEPENDENCIES "
        f"FROM (VALUES {rows}) t(NAME, DEPENDENCIES)) ORDER BY NAME"
    )


def by_name(target, builder):
    return dict(listing(render(builder(), "duckdb", feature_ref=Sql.text(target))))


def test_importing_adds_the_template_globals():
    assert jinja_env.globals["DEPENDENCIES_AS_MAP"] == "DEPENDENCIES::JSON::MAP(VARCHAR, INTEGER)"
    # Another test may import the module anew; the global is the newest import's.
    assert jinja_env.globals["GET_DEPENDENCIES_OF"] is sys.modules[graph.__name__].get_dependencies_of


def test_get_dependencies_of(stored, monkeypatch):
    assert graph.get_dependencies_of("'VL.DG.C'") == '{"VL.DG.A": 0, "VL.DG.B": 1, "VL.DG.C": 2}'
    assert graph.get_dependencies_of("VL.DG.C") == graph.get_dependencies_of("'VL.DG.C'")
    assert graph.get_dependencies_of("'VL.DG.E'") == "{}"
    # The store keeps a map with every feature; one read without it is refused.
    unmapped = Feature(name="VL.DG.N", function="VALUE", params={"value": Expression.LiteralBigint(1)})
    looked_up = []
    monkeypatch.setattr(graph, "get_feature", lambda name, local_features: looked_up.append(name) or unmapped)
    with pytest.raises(UserException) as err:
        graph.get_dependencies_of("'VL.DG.N'")
    assert looked_up == ["VL.DG.N"]
    assert err.value.code == "FEATURE-HAS-NO-DEPENDENCIES"
    assert err.value.message == "Feature VL.DG.N has no dependencies. Please check the feature definition."
    with pytest.raises(TypeError, match="str"):
        graph.get_dependencies_of(1)


def test_upstream_downstream_and_depth_on_duckdb(stored):
    up, down, depth = graph.is_upstream_of_function, graph.is_downstream_of_function, graph.depth_relative_to_function
    assert by_name("VL.DG.C", up) == {"VL.DG.A": True, "VL.DG.B": True, "VL.DG.C": False, "VL.DG.D": False, "VL.DG.E": False,
                                   "VL.DG.Q": False}  # fmt: skip
    assert by_name("VL.DG.A", down) == {"VL.DG.A": False, "VL.DG.B": True, "VL.DG.C": True, "VL.DG.D": False, "VL.DG.E": False,
                                     "VL.DG.Q": False}  # fmt: skip
    assert by_name("VL.DG.B", depth) == {"VL.DG.A": -1, "VL.DG.B": 0, "VL.DG.C": 1, "VL.DG.D": None, "VL.DG.E": None, "VL.DG.Q": None}
    # An empty map: nothing is upstream, and only downstream depths remain.
    assert set(by_name("VL.DG.E", up).values()) == {False}
    # A stored name holding a quote stays inside the JSON literal.
    assert by_name("VL.DG.Q", up)["VL.DG.Q"] is False


def test_other_dialects_are_not_supported():
    for builder in (graph.is_upstream_of_function, graph.is_downstream_of_function, graph.depth_relative_to_function):
        for dialect in ("trino", "bigquery", "datafusion"):
            assert template_of(builder(), dialect) is NOT_SUPPORTED
