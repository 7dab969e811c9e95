"""The correlated (TRANSFORM_C), array (TRANSFORM_A) and lambda (TRANSFORM_L)
methods of TRANSFORM through the engine's entry: DuckDB runs what they write
and its rows are checked against values computed by hand, Trino's and
BigQuery's texts are parsed, and what a method cannot do is refused where
the TRANSFORM is written."""

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows, parse_sql
from velmora._engine.components.translator.query_sql.transform_a import query_transform_a_return_output_type
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import DataTypeEnum
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora.cli import load_catalogue

load_catalogue()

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


# USING query -> the rows of the transformed array (field names compared in
# lower case: the lambda method names them after the selected features).
LAMBDA = [
    ("SELECT qty * price AS amount", [{"amount": 2}, {"amount": 12}, {"amount": 5}]),
    ("SELECT qty * price AS amount, qty AS q ORDER BY amount DESC",
     [{"amount": 12, "q": 3}, {"amount": 5, "q": 5}, {"amount": 2, "q": 1}]),
    ("SELECT qty AS q ORDER BY q DESC LIMIT 2", [{"q": 5}, {"q": 3}]),
    ("SELECT price AS p WHERE qty > 1", [{"p": 4}, {"p": 1}]),
    ("WITH total := qty * price SELECT total + 1 AS t1 ORDER BY t1", [{"t1": 3}, {"t1": 6}, {"t1": 13}]),
    # A field of the element selected as it is.
    ("SELECT qty, price * 2 AS p2 ORDER BY qty DESC", [{"qty": 5, "p2": 2}, {"qty": 3, "p2": 8}, {"qty": 1, "p2": 4}]),
    # One aggregate folds the elements into one.
    ("WITH s := SUM(qty * price) SELECT s * 2 AS d", [{"d": 38}]),
]


def lowered(packed):
    return None if packed is None else [{k.lower(): v for k, v in dict(row).items()} for row in packed]


@pytest.mark.parametrize("using, expected", LAMBDA, ids=[u for u, _ in LAMBDA])
def test_a_lambda_transform_computes_each_element_from_its_query(using, expected):
    level = outputs(request(transform(using, "LAMBDA")))
    (packed,), = [row[-1:] for row in duckdb_rows(level["query_sql"])]
    assert lowered(packed) == expected, level["query_sql"]
    [(_, typed)] = level["query_outputs"]
    assert typed == "ARRAY<ROW<" + ", ".join(f"{k} BIGINT" for k in expected[0]) + ">>"
    for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        parse_sql(outputs(request(transform(using, "LAMBDA"), language))["query_sql"], dialect)


def test_a_lambda_transform_keeps_empty_and_null_arrays_per_row():
    query = ("WITH n := INPUT(BIGINT), items := IF(n = 1, ARRAY[ROW(n AS qty), ROW(n * 10 AS qty)], "
             "IF(n = 2, CAST(ARRAY[] AS ARRAY<ROW<qty BIGINT>>))) "
             "SELECT n AS n1, TRANSFORM(items USING (SELECT qty + 1 AS q WHERE qty > 1) METHOD LAMBDA) AS t "
             "FOR n := BIND_VALUES(ARRAY[1, 2, 3])")
    sql = outputs(request(query))["query_sql"]
    got = sorted((row[-2], lowered(row[-1])) for row in duckdb_rows(sql))
    assert got == [(1, [{"q": 11}]), (2, []), (3, None)], sql


@pytest.mark.parametrize("text, language, code", [
    (transform("SELECT qty AS q", "ARRAY"), L.DUCKDB, "TRANSFORM-METHOD-NOT-IMPLEMENTED"),
    (transform("SELECT qty AS q", "ARRAY"), L.DATAFUSION, "TRANSFORM-NOT-IMPLEMENTED"),
    (transform("SELECT qty AS q", "LAMBDA"), L.DATAFUSION, "TRANSFORM-NOT-IMPLEMENTED"),
    (transform("SELECT qty AS q", "LAMBDA KEY items"), L.DUCKDB, "TRANSFORM-LAMBDA-CLAUSE-NOT-SUPPORTED"),
    (transform("SELECT qty AS q ORDER BY q LIMIT 2 OFFSET 1", "LAMBDA"), L.DUCKDB,
     "TRANSFORM-LAMBDA-CLAUSE-NOT-SUPPORTED"),
    (transform("SELECT qty AS q ORDER BY q NULLS LAST", "LAMBDA"), L.TRINO, "TRANSFORM-LAMBDA-CLAUSE-NOT-SUPPORTED"),
    (transform("SELECT SUM(price) AS s, COUNT(qty) AS n", "LAMBDA"), L.DUCKDB,
     "TRANSFORM-LAMBDA-AGGREGATES-NOT-SUPPORTED"),
    (transform("SELECT qty AS q, SUM(price) AS s", "LAMBDA"), L.DUCKDB, "TRANSFORM-LAMBDA-AGGREGATES-NOT-SUPPORTED"),
], ids=["array", "array on DataFusion", "lambda on DataFusion", "lambda with a key", "lambda with an offset",
        "lambda with nulls placed", "lambda with two aggregates", "lambda with a field beside an aggregate"])
def test_what_a_transform_method_cannot_do_is_refused_at_the_transform(text, language, code):
    with pytest.raises(UserException) as caught:
        request(text, language)
    assert caught.value.code == code
    # Where the TRANSFORM is written: its select item, on the query's one line.
    assert [(loc.line, loc.column) for loc in caught.value.location][:1] == [(1, text.index("TRANSFORM("))]
