"""Queries written per element of an array of rows (the "transform_a"
option, the element query of a list transform): DuckDB runs them over a
`source_transform` relation made here and its rows are checked against
values computed by hand; Trino's and BigQuery's texts are parsed; DataFusion,
which has no lambda functions, is refused."""

import re

import duckdb
import pytest
from query_support import container, feature, fold_graph, ident, lit, translate
from sql_support import parse_sql

from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.enums import DataTypeEnum
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

E = Expression.Empty()
# Two source rows: x = 1, 3, NULL, 2 and an empty array.
SOURCE = ("CREATE TEMP TABLE source_transform AS "
          "SELECT * FROM (VALUES (7, [{'x': 1}, {'x': 3}, {'x': NULL}, {'x': 2}]), (8, []::STRUCT(x BIGINT)[])) "
          "AS t(\"carried.id\", intermediary_array)")


def element_graph(language=L.DUCKDB):
    """y = x * 2, keep = y > 2, per element."""
    return container(
        feature("x", "INPUT_TRANSFORM_L"),
        feature("y", "QA_MUL", a="x", b=lit(2)),
        feature("keep", "QA_GT", type_="BOOLEAN", a="y", b=lit(2)),
        options=["transform_a"], language=language,
    )


def names(*items):
    return ArrayExpr(value=[ident(n) for n in items])


def keywords(*words):
    return ArrayExpr(value=[Expression.Literal(w, DataTypeEnum.KEYWORD) if w else E for w in words])


def order(*pairs):
    return {"order_by": names(*[k for k, _ in pairs]), "order_by_asc_desc": keywords(*[d for _, d in pairs]),
            "order_by_nulls": keywords(*[None for _ in pairs])}


def run(sql, field="y"):
    """The `field` of the elements of each transformed array, by carried id."""
    con = duckdb.connect()
    try:
        con.execute(SOURCE)
        return {carried: None if packed is None else [e[field] for e in packed]
                for carried, packed in con.execute(sql).fetchall()}
    finally:
        con.close()


# clauses -> y of the elements kept, per source row (x = 1, 3, NULL, 2)
CASES = [
    ("no clause", None, {}, [2, 6, None, 4]),
    ("where", "keep", {}, [6, 4]),
    ("limit", None, {"limit": lit(2)}, [2, 6]),
    ("descending", None, order(("y", "DESC")), [6, 4, 2, None]),
    ("ascending, nulls first", None, order(("y", None)), [None, 2, 4, 6]),
    ("having, sorted, cut", None, {"having": ident("keep"), "limit": lit(1), **order(("y", "ASC"))}, [4]),
    ("where and sorted", "keep", order(("y", "DESC")), [6, 4]),
]


@pytest.mark.parametrize("where, clauses, kept", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_duckdb_runs_the_element_query_per_array(where, clauses, kept):
    finals = ["y", "keep"]
    sql = translate(element_graph(), ["y"], where=where, finals=finals, features_non_affected=["carried.id"],
                    clauses=clauses)
    assert run(sql) == {7: kept, 8: []}, sql


def test_trino_sorts_by_several_keys_with_one_comparator():
    sql = translate(element_graph(L.TRINO), ["y"], finals=["y", "keep"], language=L.TRINO,
                    clauses=order(("keep", "DESC"), ("y", None)))
    assert "COALESCE(NULLIF(" in sql
    parse_sql(sql, "trino")


def test_duckdb_folds_the_elements_by_key():
    lf = fold_graph(L.DUCKDB)
    sql = translate(lf, ["s"], features_non_affected=["carried.id"])
    # Keys false (x = 1), true (3 + 2) and NULL (x is NULL), sorted by key
    # text; an empty array folds into no value.
    assert run(sql, "s") == {7: [1.0, 5.0, None], 8: None}, sql


@pytest.mark.parametrize("where, clauses", [c[1:3] for c in CASES], ids=[c[0] for c in CASES])
def test_bigquery_element_query_parses(where, clauses):
    sql = translate(element_graph(L.BIGQUERY), ["y"], where=where, finals=["y", "keep"], language=L.BIGQUERY,
                    features_non_affected=["carried.id"], clauses=clauses)
    assert re.search(r"WITH\s+OFFSET\s+AS\s+element_position", sql, re.IGNORECASE), sql
    parse_sql(sql, "bigquery")
    parse_sql(translate(fold_graph(L.BIGQUERY), ["s"], language=L.BIGQUERY), "bigquery")


def test_datafusion_is_refused():
    with pytest.raises(UserException) as caught:
        translate(element_graph(L.DATAFUSION), ["y"], language=L.DATAFUSION)
    assert caught.value.code == "TRANSFORM-NOT-IMPLEMENTED"
    assert caught.value.message.startswith("TRANSFORM_L is not implemented for language=")
