"""USE, FORMAT, DESCRIBE and SHOW CREATE FEATURES through the engine's entry,
the way the host sends them: the answers' queries run on DuckDB."""

import json

import pytest

from actions_support import registry, request
from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import LanguageEnum as L, OlvexActionType
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

STORED = "CREATE FEATURES IN vl.s AS SELECT a := 40, b := a + 2, c := b * 2, d := a - 1"


@pytest.fixture(autouse=True)
def in_request():
    """Each test one caller's fresh context with no level open: the entry
    opens its own."""
    reset_context_state()
    token = cv_user_context.set(IdentityScope(id="tester", project_id="p1"))
    yield
    cv_user_context.reset(token)
    reset_context_state()


def answer(query, language=L.DUCKDB):
    # Each request in the state the host gives it: a cleared context, the
    # same caller (a second request would otherwise read the first's outputs).
    caller = cv_user_context.get()
    reset_context_state()
    cv_user_context.set(caller)
    response = query_vl_helper(query, language, reference="default")
    return response["data"][response["reference"]]


def test_use_namespaces_reach_the_select_that_follows(tmp_path):
    with registry(tmp_path / "r.db", STORED):
        level = answer("USE vl.s; SELECT b, c")
        assert duckdb_rows(level["query_sql"])[0][-2:] == (42, 84)
        with pytest.raises(UserException) as caught:
            answer("SELECT b")
    assert caught.value.code == "FEATURE-NOT-FOUND"


def test_format_answers_with_the_laid_out_text_and_runs_nothing_else():
    level = answer("FORMAT SELECT   b:=a*3   FOR a:=INPUT(BIGINT)")
    assert duckdb_rows(level["query_sql"]) == [("SELECT B := A * 3\nFOR\n    A := INPUT(BIGINT);",)]
    assert level["query_outputs"] == [("OUTPUT", "VARCHAR")]
    assert "local_features_base" not in level and "query_inputs" not in level


@pytest.mark.parametrize("query", [
    "WITH a := 1, b := a + 1 SELECT a, b; SELECT c := b * 10",
    "WITH x := INPUT(BIGINT) SELECT y := x * 10; SELECT z := x + 1 FOR x := BIND_VALUES(ARRAY[1, 2])",
    "SELECT a := 1; WITH b := a + 1 SELECT c := b * 2",
])
def test_formatted_statements_define_each_feature_once_and_give_the_same_rows(tmp_path, query):
    """The definitions belong to the whole query: written once, they run as
    the query does; written again in every statement, they would be refused
    as duplicates."""
    with registry(tmp_path / "r.db"):
        (text,), = duckdb_rows(answer("FORMAT; " + query)["query_sql"])
        assert text.count("WITH") == 1 and text.count(";") == 2, text
        assert sorted(duckdb_rows(answer(text)["query_sql"])) == sorted(duckdb_rows(answer(query)["query_sql"]))


def selected_items(text):
    actions, details = request(text)
    names = details.ids_to_feature_names
    return [[names.get(item, item) for item in r["features"]]
            for r in actions.to_dict_list() if r["action_type"] == OlvexActionType.SELECT_FEATURES]


@pytest.mark.parametrize("query", [
    "SELECT *(FEATURES IN VL.S), VL.S.A",
    "SELECT *(FEATURES LIKE 'a%')",
    "SELECT VL.S.*, *(FEATURES VL.S.A, VL.S.B)",
])
def test_a_star_with_feature_filters_is_formatted_as_written(query):
    (text,), = duckdb_rows(answer("FORMAT " + query)["query_sql"])
    assert selected_items(text) == selected_items(query), text


def test_comments_of_several_statements_are_written_once_and_format_to_themselves(tmp_path):
    query = "-- head\n\nWITH a := 1 -- on a\nSELECT a;\n-- before two\nSELECT a + 1 AS b, -- on b\n  c := 3 -- on c\n;"
    with registry(tmp_path / "r.db"):
        (text,), = duckdb_rows(answer("FORMAT; " + query)["query_sql"])
        for comment in ("-- HEAD", "-- ON A", "-- BEFORE TWO", "-- ON B", "-- ON C"):
            assert text.count(comment) == 1, text
        (again,), = duckdb_rows(answer("FORMAT; " + text)["query_sql"])
        assert again == text
        assert sorted(duckdb_rows(answer(text)["query_sql"])) == sorted(duckdb_rows(answer(query)["query_sql"]))


@pytest.mark.parametrize("definitions, shown, select", [
    ("x := INPUT(BIGINT), z := (x + 1) * 2", "VL.S.Z",
     "SELECT VL.S.Z FOR VL.S.X := BIND_VALUES(ARRAY[1, 4])"),
    ("x := INPUT(BIGINT), y := INPUT(BIGINT), z := IF(x > 2, x * 10, (y - 1) * 3), w := z + (x - (y - 1))",
     "VL.S.Z, VL.S.W",
     "SELECT VL.S.Z, VL.S.W FOR (VL.S.X, VL.S.Y) := BIND_VALUES(ARRAY[ROW(1, 5), ROW(4, 2)])"),
])
def test_show_create_text_of_nested_expressions_recreates_them(tmp_path, definitions, shown, select):
    """The parts of a definition written without a name belong inside it: the
    text lists the named features only, and stored again from that text they
    compute the same rows."""
    with registry(tmp_path / "first.db"):
        answer("CREATE FEATURES IN VL.S AS SELECT " + definitions)
        text = answer("SHOW CREATE FEATURES " + shown)["code_snippet"]
        expected = sorted(duckdb_rows(answer(select)["query_sql"]))
    items = [line.strip() for line in text.splitlines()[2:]]
    assert all(item.startswith("VL.S.") and " := " in item for item in items), text
    with registry(tmp_path / "second.db"):
        answer(text)
        assert sorted(duckdb_rows(answer(select)["query_sql"])) == expected


def test_describe_answers_with_the_stored_definitions(tmp_path):
    with registry(tmp_path / "r.db", STORED):
        level = answer("DESCRIBE VL.S.C, VL.S.A")
    assert [(e["name"], e["function"]) for e in level["entities"]] == [("VL.S.C", "MULTIPLY"), ("VL.S.A", "VALUE")]
    (text,), = duckdb_rows(level["query_sql"])
    assert [(e["name"], e["function"]) for e in json.loads(text)] == [("VL.S.C", "MULTIPLY"), ("VL.S.A", "VALUE")]


@pytest.mark.parametrize("query, line, column", [
    ("DESCRIBE VL.S.A,\n  vl.s.nope", 2, 2),
    ("-- \u00e9 'nope\nDESCRIBE /* nope */ VL.S.A, nope", 2, 28),
    ("SHOW CREATE FEATURES VL.S.A, \"VL.S.NOPE\"", 1, 29),
    ("WITH x := 'VL.S.NOPE' SELECT x; DESCRIBE x, VL.S.NOPE", 1, 44),
])
def test_an_unknown_name_that_describe_or_show_create_lists_is_refused_where_written(tmp_path, query, line, column):
    with registry(tmp_path / "r.db", STORED):
        with pytest.raises(UserException) as caught:
            answer(query)
    assert caught.value.code == "FEATURE-NOT-FOUND"
    assert (caught.value.location[0].line, caught.value.location[0].column) == (line, column)


def test_show_create_text_run_as_a_request_recreates_the_definitions(tmp_path):
    with registry(tmp_path / "first.db", STORED) as first:
        text = answer("SHOW CREATE FEATURES VL.S.C")["code_snippet"]
        originals = {n: first.get_feature(n) for n in ("VL.S.A", "VL.S.B", "VL.S.C")}
    reset_context_state()
    with registry(tmp_path / "second.db") as second:
        try:
            answer(text)
        except ApplicationException as refused:
            if refused.code != "ACTION-NOT-AVAILABLE":
                raise
            pytest.skip("CREATE FEATURES statements are not part of this build yet")
        for name, original in originals.items():
            recreated = second.get_feature(name)
            assert (recreated.function, recreated.params) == (original.function, original.params), name
        assert second.get_feature("VL.S.D") is None
