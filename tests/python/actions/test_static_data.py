"""Answers computed by the engine, as a query over literal rows: run on
DuckDB and DataFusion, parsed for Trino and BigQuery."""

import json

import pytest

from sql_support import datafusion_rows, duckdb_rows, emulated_rows, parse_sql
from velmora._engine.components.actions.show_entities import generate_query_sql_to_return_static_data as static
from velmora._engine.shared.enums import LanguageEnum as L

ROWS = [
    {"NAME": "it's\nhere", "N": 3, "EXTRA": "dropped"},
    {"N": None},
    {"NAME": "ünï", "META": {"b": [1, 2], "a": True}},
]
COLUMNS = [("NAME", "VARCHAR"), ("N", "BIGINT"), ("META", "JSON")]


def test_rows_come_back_typed_in_the_fixed_columns_on_duckdb():
    con_rows = duckdb_rows(static(ROWS, COLUMNS, L.DUCKDB))
    assert [(name, n) for name, n, _ in con_rows] == [("it's\nhere", 3), (None, None), ("ünï", None)]
    assert con_rows[0][2] is None and json.loads(con_rows[2][2]) == {"a": True, "b": [1, 2]}


def test_without_fixed_columns_the_keys_in_first_appearance_order_are_texts():
    sql = static([{"A": 1}, {"B": "x", "A": 2.5}], None, L.DUCKDB)
    assert duckdb_rows(sql) == [("1", None), ("2.5", "x")]


def test_datafusion_reads_json_columns_as_text():
    sql = static(ROWS, COLUMNS, L.DATAFUSION)
    assert " AS JSON" not in sql
    rows = datafusion_rows(sql)
    assert [r[:2] for r in rows] == [("it's\nhere", 3), (None, None), ("ünï", None)]


# Elements that a list read back from its JSON text loses: escapes, letters
# outside ASCII, list punctuation inside an element.
ELEMENTS = ['a"b', "back\\slash", "line\nnext", "[z], y", "NULL", "", "it's", "é"]
LIST_ROWS = [
    {"A": [1, None], "B": ELEMENTS, "N": [[1], [], None]},
    {"A": [], "B": None, "N": []},
    {},
]
LIST_COLUMNS = [("A", "ARRAY(BIGINT)"), ("B", "ARRAY(VARCHAR)"), ("N", "ARRAY(ARRAY(BIGINT))")]
LISTS_BACK = [([1, None], ELEMENTS, [[1], [], None]), ([], None, []), (None, None, None)]


@pytest.mark.parametrize("run", [
    lambda: duckdb_rows(static(LIST_ROWS, LIST_COLUMNS, L.DUCKDB)),
    lambda: datafusion_rows(static(LIST_ROWS, LIST_COLUMNS, L.DATAFUSION)),
    lambda: emulated_rows(static(LIST_ROWS, LIST_COLUMNS, L.TRINO), "trino"),
], ids=["duckdb", "datafusion", "trino"])
def test_lists_in_array_columns_come_back_element_for_element(run):
    assert run() == LISTS_BACK


def test_a_nul_in_a_list_element_survives():
    rows = [{"B": ["\x00z"]}]
    columns = [("B", "ARRAY(VARCHAR)")]
    assert duckdb_rows(static(rows, columns, L.DUCKDB)) == [(["\x00z"],)]
    assert datafusion_rows(static(rows, columns, L.DATAFUSION)) == [(["\x00z"],)]


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_trino_and_bigquery_texts_parse(language, dialect):
    parse_sql(static(ROWS, COLUMNS, language), dialect)
    parse_sql(static(LIST_ROWS, LIST_COLUMNS, language), dialect)


def test_bigquery_rows_are_string_structures():
    flat = "".join(static([{"OUTPUT": "x"}], [("OUTPUT", "BIGINT")], L.BIGQUERY).split())
    assert "STRUCT('x')" in flat and "ARRAY<STRUCT<`OUTPUT`STRING>>" in flat and "BIGINT" not in flat


def test_no_rows_or_no_columns():
    assert static([], None, L.DUCKDB) == "\n            SELECT NULL\n        "
    assert duckdb_rows(static([], None, L.DUCKDB)) == [(None,)]
    assert duckdb_rows(static([], [("OUTPUT", "VARCHAR")], L.DUCKDB)) == []
    parse_sql(static([], [("OUTPUT", "VARCHAR")], L.BIGQUERY), "bigquery")


@pytest.mark.parametrize("data, columns", [
    ({"A": 1}, None),                       # data not a list
    ([{"A": 1}], [("A",)]),                  # not a pair
    ([{"A": 1}], [("A", 1)]),                # type not a text
    (["row"], None),                         # a row that is not a map
])
def test_argument_faults_are_type_errors(data, columns):
    with pytest.raises(TypeError):
        static(data, columns, L.DUCKDB)
