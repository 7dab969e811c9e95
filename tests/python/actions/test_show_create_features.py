"""SHOW CREATE FEATURES: one CREATE FEATURES text for the named stored
features and the others of their layer plan, as a snippet and as a one-row
query in the dialect the statement names."""

import pytest

from actions_support import outputs, registry, request
from sql_support import duckdb_rows
from velmora._engine.components.actions.show_create_features import show_create_features
from velmora._engine.components.actions.show_entities import generate_query_sql_to_return_static_data as static
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

STORED = "CREATE FEATURES IN vl.s AS SELECT a := INPUT(BIGINT), b := a + 1, c := b * 2, d := a - 1"


def show(query, language=L.TRINO):
    actions, det = request(query)
    show_create_features(actions, {}, False, language, det)
    return outputs()


def definitions(lf):
    """Each named feature's function and parameters, without positions."""
    def plain(e):
        d = e.to_dict()
        d.pop("location", None)
        return d
    return {n: (f.function, {k: plain(v) for k, v in f.params.items()}) for n, f in lf.items()
            if not n.startswith(("UNNAMED_", "ANONYMOUS_"))}


def test_the_text_defines_the_features_and_their_plan_once(tmp_path):
    with registry(tmp_path / "r.db", STORED):
        out = show("SHOW CREATE FEATURES VL.S.C, VL.S.A; SHOW CREATE FEATURES (LANGUAGE DUCKDB) VL.S.A")
    text = out["code_snippet"]
    assert text.startswith("CREATE FEATURES AS\n") and text.endswith(";")
    for name in ("A", "B", "C"):
        assert text.count(f"VL.S.{name} := ") == 1, text
    assert "VL.S.D" not in text
    assert duckdb_rows(out["query_sql"]) == [(text,)]  # the last statement's language
    assert out["query_outputs"] == [("OUTPUT", "VARCHAR")]
    assert [k for k in out if k in ("code_snippet", "query_sql", "query_outputs")] == [
        "code_snippet", "query_sql", "query_outputs"]


# A reserved word as a part of a name reads back only inside a quoted name.
RESERVED = ('CREATE FEATURES IN vl.s AS SELECT "SELECT" := INPUT(BIGINT), "ORDER" := "SELECT" + 1, '
            'c := "ORDER" * 2, d := 1')


@pytest.mark.parametrize("stored_text, plan", [
    (STORED, {"VL.S.A", "VL.S.B", "VL.S.C"}),
    (RESERVED, {"VL.S.SELECT", "VL.S.ORDER", "VL.S.C"})])
def test_the_text_run_as_a_request_recreates_the_definitions(tmp_path, stored_text, plan):
    with registry(tmp_path / "r.db", stored_text):
        text = show("SHOW CREATE FEATURES VL.S.C")["code_snippet"]
        stored = request("SHOW CREATE FEATURES VL.S.C")[1]  # nothing defined by the text itself
        assert not stored.local_features.keys()
    recreated = request(text)[1].local_features
    original = request(stored_text)[1].local_features
    assert set(definitions(recreated)) == plan, text
    assert definitions(recreated) == {n: d for n, d in definitions(original).items() if n != "VL.S.D"}


@pytest.mark.parametrize("clause, language", [
    ("", L.OLVEX), ("(LANGUAGE BIGQUERY)", L.BIGQUERY), ("(LANGUAGE NOPE)", L.OLVEX)])
def test_the_statement_chooses_the_dialect_not_the_request(tmp_path, clause, language):
    with registry(tmp_path / "r.db", STORED):
        out = show(f"SHOW CREATE FEATURES {clause} VL.S.A", language=L.DUCKDB)
    assert out["query_sql"] == static([{"OUTPUT": out["code_snippet"]}], [("OUTPUT", "VARCHAR")], language)


def test_without_names_nothing_is_written():
    out = show("SELECT 1 AS x")
    assert not {"code_snippet", "query_sql"} & set(out)


# A part quoted on its own keeps its quotes in the name, an alias of USE is no
# namespace here and a blank is no name character: each is refused as written,
# before anything is written for the valid name beside it.
@pytest.mark.parametrize("written, name", [
    ('VL.S."1X"', 'VL.S."1X"'), ("_s.B", "_S.B"), ('"VL.S.A B"', "VL.S.A B")])
def test_a_malformed_name_is_the_users_error(tmp_path, written, name):
    with registry(tmp_path / "r.db", STORED):
        with pytest.raises(UserException) as raised:
            show(f"USE VL.S AS _s; SHOW CREATE FEATURES VL.S.A, {written}")
        out = outputs()
    assert (raised.value.code, raised.value.message) == ("INVALID-FEATURE-NAME-TO-SELECT", f"Invalid feature name: {name}")
    assert not {"code_snippet", "query_sql"} & set(out)
