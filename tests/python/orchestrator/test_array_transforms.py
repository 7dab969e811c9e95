"""The correlated (TRANSFORM_C), array (TRANSFORM_A) and list (TRANSFORM_L)
methods of TRANSFORM through the engine's entry: DuckDB runs what they write
and its rows are checked against values computed by hand, Trino's text is
parsed, and the dialects without the functions they need are refused."""

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows, parse_sql
from velmora._engine.components.translator.query_sql.transform_a import query_transform_a_return_output_type
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import DataTypeEnum
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

ITEMS = "WITH items := ARRAY[ROW(1 AS qty, 2 AS price), ROW(3 AS qty, 4 AS price), ROW(5 AS qty, 1 AS price)] "


def transform(using, method):
    return ITEMS + f"SELECT TRANSFORM(items USING ({using}) METHOD {method}) AS t"


# USING query -> the rows of the transformed array, in order when it sorts.
CORRELATED = [
    ("SELECT qty * price AS amount", None, [{"amount": 2}, {"amount": 12}, {"amount": 5}]),
    ("SELECT qty * price AS amount, qty AS q ORDER BY amount DESC", True,
     [{"amount": 12, "q": 3}, {"amount": 5, "q": 5}, {"amount": 2, "q": 1}]),
    ("SELECT qty AS q ORDER BY q DESC LIMIT 2", True, [{"q": 5}, {"q": 3}]),
    ("SELECT qty AS q ORDER BY q LIMIT 2 OFFSET 1", True, [{"q": 3}, {"q": 5}]),
    ("SELECT price AS p WHERE qty > 1", None, [{"p": 4}, {"p": 1}]),
    # The query's own WITH continues the declarations of the element columns.
    ("WITH total := qty * price SELECT total + 1 AS t1 ORDER BY t1", True, [{"t1": 3}, {"t1": 6}, {"t1": 13}]),
]


@pytest.mark.parametrize("using, ordered, expected", CORRELATED, ids=[u for u, _, _ in CORRELATED])
def test_a_correlated_transform_runs_its_query_per_array_on_duckdb(using, ordered, expected):
    level = outputs(request(transform(using, "CORRELATED")))
    (packed,), = [row[-1:] for row in duckdb_rows(level["query_sql"])]
    got = [dict(row) for row in packed]
    key = lambda row: sorted(row.items())  # noqa: E731
    assert (got if ordered else sorted(got, key=key)) == (expected if ordered else sorted(expected, key=key)), \
        level["query_sql"]


def test_a_correlated_transform_under_another_reference():
    # Its nested request is kept under the request's own reference.
    response = request(transform("SELECT qty AS q ORDER BY q", "CORRELATED"), reference="orders")
    (packed,), = [row[-1:] for row in duckdb_rows(outputs(response)["query_sql"])]
    assert [row["q"] for row in packed] == [1, 3, 5]


def test_a_correlated_transform_is_typed_by_its_nested_request():
    level = outputs(request(transform("SELECT qty * price AS amount, qty > 1 AS big", "CORRELATED")))
    assert level["query_outputs"] == [("T", "ARRAY<ROW<amount BIGINT, big BOOLEAN>>")]


def test_a_correlated_transform_over_rows_of_each_source_row():
    # Two rows, each with its own array: the subquery is correlated.
    query = ("WITH n := INPUT(BIGINT), items := ARRAY[ROW(n AS qty), ROW(n * 10 AS qty)] "
             "SELECT n AS n1, TRANSFORM(items USING (SELECT qty + 1 AS q) METHOD CORRELATED) AS t "
             "FOR n := BIND_VALUES(ARRAY[1, 2])")
    sql = outputs(request(query))["query_sql"]
    got = sorted((row[-2], sorted(e["q"] for e in row[-1])) for row in duckdb_rows(sql))
    assert got == [(1, [2, 11]), (2, [3, 21])]


def test_a_correlated_transform_for_trino_parses():
    sql = outputs(request(transform("SELECT qty * price AS amount ORDER BY amount DESC LIMIT 2", "CORRELATED"),
                          L.TRINO))["query_sql"]
    assert "UNNEST(" in sql and "slice(" in sql
    parse_sql(sql, "trino")


def test_a_correlated_transform_over_fields_named_with_a_dot():
    query = ('SELECT TRANSFORM(ARRAY[ROW(1 AS "q.t"), ROW(5 AS "q.t")] USING (SELECT "q.t" * 2 AS "o.k", '
             '"q.t" AS "a/b" ORDER BY "o.k") METHOD CORRELATED) AS t')
    (packed,), = [row[-1:] for row in duckdb_rows(outputs(request(query))["query_sql"])]
    assert [dict(row) for row in packed] == [{"o.k": 2, "a/b": 1}, {"o.k": 10, "a/b": 5}]
    parse_sql(outputs(request(query, L.TRINO))["query_sql"], "trino")


@pytest.mark.parametrize("language", [L.DATAFUSION, L.BIGQUERY])
def test_a_correlated_transform_is_refused_without_its_functions(language):
    with pytest.raises(UserException) as caught:
        request(transform("SELECT qty AS q", "CORRELATED"), language)
    assert caught.value.code == "TRANSFORM-NOT-IMPLEMENTED"


def test_an_array_transform_cannot_be_typed():
    # Its mapping part is a placeholder, no query of the language; the
    # catalogue declares no TRANSFORM_A, so the container is made by hand.
    items = Feature(name="ITEMS", function="INPUT", params={}, feature_type=deserialize_type("ARRAY<ROW<qty BIGINT>>"))
    t = Feature(name="T", function="TRANSFORM_A", params={
        "from": Expression.Identifier("ITEMS"), "raw_query": Expression.Literal("SELECT qty AS q", DataTypeEnum.QUERY)})
    lf = LocalFeatures({"ITEMS": items, "T": t})
    lf.set_language(L.DUCKDB)
    with pytest.raises(UserException) as caught:
        query_transform_a_return_output_type("T", lf)
    assert caught.value.code == "INTERNAL-NESTED-QUERY-FAILED"
    assert caught.value.message.startswith("An internal query operation failed for reference 'T'")
    assert caught.value.message.endswith("Query: NOT IMPLEMENTED YET")
