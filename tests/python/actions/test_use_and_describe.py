"""The USE properties of a request, and DESCRIBE: the definitions of the
named features, from the request's own text or the registry, as entities
and as a one-row query."""

import json

import pytest

from actions_support import outputs, parse, registry, request
from sql_support import duckdb_rows
from velmora._engine.components.actions.describe import describe
from velmora._engine.components.actions.use_global_properties import use_global_properties
from velmora._engine.components.parser.antlr.models import AntlrActions
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import OlvexActionType as T
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.utils import MyJSONEncoder


def test_use_statements_merge_in_order_the_later_value_winning():
    assert use_global_properties(parse("SELECT 1 AS x")) == {}
    merged = use_global_properties(parse("USE ns1 AS a; USE ns2; SELECT 1 AS x"))
    assert merged["namespace_used"] == "NS2"
    assert [p["namespace"] for p in merged["namespace_used_multiple"]] == ["NS2"]

    records = [{"action_type": T.USE_GLOBAL_PROPERTIES, "properties": {"x": 1, "y": [1]}},
               {"action_type": T.SELECT_FEATURES, "properties": {"z": 0}},
               {"action_type": T.USE_GLOBAL_PROPERTIES},
               {"action_type": T.USE_GLOBAL_PROPERTIES, "properties": {"w": 2, "x": 3}}]
    actions = AntlrActions.from_dict_list(records)
    merged = use_global_properties(actions)
    assert list(merged.items()) == [("x", 3), ("y", [1]), ("w", 2)]
    merged["x"] = 9
    assert use_global_properties(actions)["x"] == 3  # a new dict every call


def run_describe(query, language=L.DUCKDB):
    actions, det = request(query)
    describe(actions, {}, False, language, det)
    return outputs()


def test_features_of_the_request_and_of_the_registry_are_described_in_order(tmp_path):
    with registry(tmp_path / "r.db", "CREATE FEATURES IN vl.s AS SELECT stored := 'ünï'"):
        out = run_describe("WITH local_a := 1 + 2 SELECT local_a; DESCRIBE LOCAL_A, VL.S.STORED; DESC LOCAL_A")
    names = [e["name"] for e in out["entities"]]
    assert names == ["LOCAL_A", "VL.S.STORED", "LOCAL_A"]
    assert [e["function"] for e in out["entities"]] == ["ADD", "VALUE", "ADD"]
    assert out["query_outputs"] == [("OUTPUT", "VARCHAR")]
    (text,), = duckdb_rows(out["query_sql"])
    # The host's own JSON writer gives the same text: one line, keys in the
    # features' order, non-ASCII escaped.
    assert text == json.dumps(out["entities"], cls=MyJSONEncoder)
    assert "\\u00fc" in text and "\n" not in text
    assert json.loads(text) == json.loads(json.dumps(out["entities"], cls=MyJSONEncoder))
    assert [k for k in out if k in ("entities", "query_sql", "query_outputs")] == ["entities", "query_sql", "query_outputs"]


def test_nothing_to_describe_writes_nothing():
    actions, det = request("SELECT 1 AS x")
    describe(actions, {}, False, L.DUCKDB, det)
    assert "entities" not in outputs() and "query_sql" not in outputs()


def test_entities_already_listed_in_the_level_are_not_overwritten():
    actions, det = request("WITH a := 1 SELECT a; DESCRIBE A")
    cs.add_output_data("entities", [{"NAME": "listed"}])
    with pytest.raises(ApplicationException) as caught:
        describe(actions, {}, False, L.DUCKDB, det)
    assert (caught.value.code, caught.value.message) == ("ENTITIES-OVERWRITTEN", "Entities already defined")
    assert outputs()["entities"] == [{"NAME": "listed"}] and "query_sql" not in outputs()


def test_an_unknown_feature_fails_before_anything_is_written(tmp_path):
    with registry(tmp_path / "r.db"):
        actions, det = request("WITH a := 1 SELECT a; DESCRIBE A, NOWHERE")
        with pytest.raises(UserException) as caught:
            describe(actions, {}, False, L.DUCKDB, det)
    assert caught.value.code == "FEATURE-NOT-FOUND"
    assert "entities" not in outputs()


@pytest.mark.parametrize("written, name", [("_x", "_X"), ('VL.S."1X"', 'VL.S."1X"'), ('"VL.S.A B"', "VL.S.A B")])
def test_a_malformed_name_is_the_users_error(tmp_path, written, name):
    with registry(tmp_path / "r.db"):
        actions, det = request(f"WITH a := 1 SELECT a; DESCRIBE A, {written}")
        with pytest.raises(UserException) as caught:
            describe(actions, {}, False, L.DUCKDB, det)
    assert (caught.value.code, caught.value.message) == ("INVALID-FEATURE-NAME-TO-SELECT", f"Invalid feature name: {name}")
    assert "entities" not in outputs()


def test_arguments_of_the_wrong_kind_are_type_errors():
    actions, det = request("DESCRIBE A")
    for args in [(["not actions"], {}, False, L.DUCKDB, det), (actions, {}, False, "DUCKDB?", det),
                 (actions, {}, False, L.DUCKDB, {}), (actions, [], False, L.DUCKDB, det)]:
        with pytest.raises(TypeError):
            describe(*args)
