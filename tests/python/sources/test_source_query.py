"""The body of a SOURCE layer: a binding feature's sources described and
joined into one SELECT, run on DuckDB over a fixture table and compared with
the same rows asked for by hand."""

import json

import pytest

from sql_support import create_orders_table, duckdb_connection
from velmora._engine.components.translator.query import query_source
from velmora._engine.components.translator.sources import (
    create_source_query,
    create_source_query_adapt,
    create_source_query_generate,
    replace_dots_in_double_quotes,
)
from velmora._engine.datamodel.expr_and_features.classes import (
    ArrayExpr,
    Expression,
    LiteralExpr,
    LocalFeatures,
    create_feature_or_raise,
)
from velmora._engine.datamodel.types.Type import ScalarType, deserialize_type
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

BWS = "EXTERNAL_WITH_BINDINGS_X"


def feature(name, function, **params):
    return create_feature_or_raise(name=name, function=function, params=params)


def binding_container(*catalog, sources=None):
    """The request's container: the binding feature over `catalog`."""
    names = sources or [f.name for f in catalog if f.function.startswith(("BIND_", "EXTERNAL_SQL_QUERY"))]
    bws = feature(BWS, "EXTERNAL_WITH_BINDINGS", key=Expression.Identifier("ONLY_ONE"),
                  sources=Expression.IdentifierList(names),
                  catalog=ArrayExpr(value=[LiteralExpr(value=f, type=ScalarType(name="FEATURE")) for f in catalog]))
    return LocalFeatures({BWS: bws})


def external(name, query, on=None, table=None):
    return feature(name, "EXTERNAL_SQL_QUERY", query=Expression.LiteralVarchar(query),
                   on_condition=Expression.LiteralVarchar(on) if on else Expression.Empty(),
                   source_table=Expression.LiteralVarchar(table) if table else Expression.Empty())


def extract(name, source, column, type_="BIGINT"):
    return feature(name, "EXTERNAL_SQL_EXTRACT", source=Expression.Identifier(source),
                   column=Expression.LiteralVarchar(column), type=Expression.LiteralType(deserialize_type(type_)))


def bind_sql(name, query, *bound):
    return feature(name, "BIND_SQL", query=Expression.Literal(query, "QUERY"), features=Expression.IdentifierList(bound))


def typed_input(name, type_):
    f = feature(name, "INPUT", type=Expression.LiteralType(deserialize_type(type_)))
    f.feature_type = deserialize_type(type_)
    return f


@pytest.fixture
def orders():
    con = duckdb_connection(sqlite=False)
    create_orders_table(con)
    yield con
    con.close()


def run(con, lf, language=L.DUCKDB, layer=1):
    sql = create_source_query({"identifiers": [BWS], "language": language, "layer": layer}, lf)
    return sql, con.execute(f"SELECT * FROM ({sql}) ORDER BY ALL NULLS LAST").fetchall()


def test_bindings_and_an_external_source_join_on_the_bound_values(orders, in_request):
    lf = binding_container(
        bind_sql("KEYS", "SELECT * FROM (VALUES ('c1'), ('it''s'), ('none')) AS t(\"CUST\")", "CUST"),
        typed_input("CUST", "VARCHAR"),
        external("O_QUERY", "SELECT id, amount, customer FROM orders", on="SELF.customer=%CUST", table="orders"),
        extract("AMOUNT", "O_QUERY", "amount"),
        feature("SQL_QUERY_CONSTANTS", "VALUE",
                value=Expression.LiteralVarchar(json.dumps({"query": 'SELECT 7 AS "SEVEN"', "columns": ["SEVEN"]}))))
    (sql, rows), outputs = in_request(lambda: run(orders, lf))
    expected = orders.execute("SELECT k.c, 7, o.amount FROM (VALUES ('c1'), ('it''s'), ('none')) AS k(c) "
                              "LEFT JOIN orders o ON o.customer = k.c ORDER BY ALL NULLS LAST").fetchall()
    assert rows == expected and len(rows) == 7
    assert "LEFT JOIN LATERAL (" in sql and "CROSS JOIN (" in sql
    description = outputs["create_source_query_adapt"]
    assert list(description) == ["sources", "preprocessing", "on_condition", "column_aliases", "nature", "language"]
    assert description["sources"] == ["KEYS", "O_QUERY"]  # bindings before external sources
    assert list(description["column_aliases"]) == ["KEYS", "CONSTANTS", "O_QUERY"]
    assert description["on_condition"]["O_QUERY"] == '"source_O_QUERY".customer="source_KEYS"."CUST"'


@pytest.mark.parametrize("source_type, content", [
    ("TABLE", "orders"),
    ("SQL", "SELECT id, customer FROM orders WHERE id < 4"),
    ("CSV", "ID,customer\n1,c1\n2,c2\n3,it's"),
    ("JSON", '[{"id": 1, "customer": "c1"}, {"id": 2, "customer": "c2"}, {"id": 3, "customer": "it\'s"}]'),
])
def test_bind_columns_sources(orders, in_request, source_type, content):
    lf = binding_container(
        feature("COLS", "BIND_COLUMNS", columns=Expression.IdentifierList(["id", "customer"]),
                source_type=Expression.LiteralVarchar(source_type), source_content=Expression.LiteralVarchar(content),
                features=Expression.IdentifierList(["K", "C"])),
        typed_input("K", "BIGINT"), typed_input("C", "VARCHAR"))
    (_, rows), _ = in_request(lambda: run(orders, lf))
    limit = "" if source_type == "TABLE" else " WHERE id < 4"
    assert rows == orders.execute(f"SELECT id, customer FROM orders{limit} ORDER BY ALL").fetchall()


def test_bind_sql_or_takes_the_query_over_a_table_an_external_source_reads(in_request):
    queries = ["SELECT 1 AS \"K\"", "SELECT 2 AS \"K\"", "SELECT 3 AS \"K\""]
    lf = binding_container(
        feature("OR", "BIND_SQL_OR", queries=ArrayExpr(value=[Expression.LiteralVarchar(q) for q in queries]),
                tables_per_query=ArrayExpr(value=[Expression.LiteralVarchar(t) for t in ["", "a, b", "c"]]),
                features=Expression.IdentifierList(["K"])),
        external("E", "SELECT 1 AS x", table="b"), external("F", "SELECT 1 AS x", table="c"))
    description, _ = in_request(lambda: create_source_query_adapt(BWS, "CTE_0", lf, L.DUCKDB))
    assert description["preprocessing"]["OR"] == queries[1]
    assert description["on_condition"] == {"E": "TRUE", "F": "TRUE"}
    assert "CONSTANTS" not in description["column_aliases"] and description["preprocessing"]["CONSTANTS"] == "SELECT 1"


@pytest.mark.parametrize("catalog, code", [
    ([feature("V", "BIND_VALUE", value=Expression.LiteralBigint(1), features=Expression.IdentifierList(["K"])),
      feature("W", "INPUT", type=Expression.LiteralType(deserialize_type("BIGINT")))], "SOURCES-EXCEPTIONS"),
    ([feature("COLS", "BIND_COLUMNS", columns=Expression.IdentifierList(["id"]),
              source_type=Expression.LiteralVarchar("table"), source_content=Expression.LiteralVarchar("t"),
              features=Expression.IdentifierList(["K"]))], "BIND-COLUMNS-UNSUPPORTED-SOURCE"),
])
def test_refused_sources(catalog, code):
    lf = binding_container(*catalog, sources=[f.name for f in catalog])
    with pytest.raises(UserException) as caught:
        create_source_query_adapt(BWS, "CTE_0", lf, L.DUCKDB)
    assert caught.value.code == code
    if code == "SOURCES-EXCEPTIONS":
        assert caught.value.message == ("Source source='V' has an unknown function source_function='BIND_VALUE'\n"
                                        "Source source='W' has an unknown function source_function='INPUT'")


DESCRIPTION = dict(sources=["B", "A"], preprocessing={"CONSTANTS": "SELECT 1", "A": "SELECT 1 AS x", "B": "SELECT 2 AS y"},
                   on_condition={"A": "TRUE"}, column_aliases={"A": {"x": "X"}, "B": {"y": "Y"}},
                   nature={"A": "EXTERNAL", "B": "BINDING"})


@pytest.mark.parametrize("language, join", [(L.DUCKDB, "LEFT JOIN LATERAL ("), (L.TRINO, "LEFT JOIN LATERAL ("),
                                            (L.BIGQUERY, "LEFT JOIN ("), (L.DATAFUSION, "LEFT JOIN (")])
def test_generation_per_dialect(language, join):
    sql = create_source_query_generate(**DESCRIPTION, language=language)
    assert join in sql and "CROSS JOIN (" in sql
    assert sql.index("AS") < sql.index("Y") and sql.index("X") < sql.index("Y")  # column_aliases order
    assert sql.index("SELECT 2 AS y") < sql.index("SELECT 1 AS x")  # join order of sources


def test_generation_refusals_and_unknown_nature():
    with pytest.raises(UserException) as caught:
        create_source_query_generate(**{**DESCRIPTION, "sources": []}, language=L.DUCKDB)
    assert (caught.value.code, caught.value.message) == ("SOURCES-AT-LEAST-ONE-SOURCE-REQUIRED",
                                                         "At least one source is required.")
    sql = create_source_query_generate(**{**DESCRIPTION, "nature": {"A": "EXTERNAL"}}, language=L.DUCKDB)
    assert "-- This should not happen: source: B, nature: None, preprocessing: SELECT 2 AS y" in sql


def test_source_cte_frame(orders, in_request):
    lf = binding_container(bind_sql("KEYS", "SELECT 1 AS \"K\"", "K"), typed_input("K", "BIGINT"))
    params = {"identifiers": [BWS], "language": L.DUCKDB, "layer": 2, "last_layer": 3, "cte_prefix": "CTE_"}
    text, _ = in_request(lambda: query_source(params, lf))
    assert text.startswith("CTE_2 AS (\n") and text.endswith("\n), \n")
    last, _ = in_request(lambda: query_source({**params, "last_layer": 2}, lf))
    assert last.endswith("\n)")
    assert orders.execute(f"WITH {last} SELECT * FROM CTE_2").fetchall() == [(1,)]


@pytest.mark.parametrize("text, expected", [
    ('a.b = "x.y" AND "p.q.r" = 1', 'a.b = "x__y" AND "p__q__r" = 1'),
    ('"" and "open.x', '"" and "open.x'),
])
def test_dots_in_double_quotes(text, expected):
    assert replace_dots_in_double_quotes(text) == expected


def test_datafusion_join_condition_keeps_the_dots_of_the_sources_own_columns(in_request):
    # The joined source's derived table names its columns as written; other
    # quoted dotted names of the condition are still renamed.
    lf = binding_container(
        bind_sql("KEYS", 'SELECT 1 AS "K"', "K"), typed_input("K", "BIGINT"),
        external("O_QUERY", 'SELECT 1 AS "X.Y"', on='SELF."X.Y"=%K AND "p.q"."r.s" = 1 AND SELF."open.x'))
    description, _ = in_request(lambda: create_source_query_adapt(BWS, "", lf, L.DATAFUSION))
    assert description["on_condition"]["O_QUERY"] == (
        '"source_O_QUERY"."X.Y"="source_KEYS"."K" AND "p__q"."r__s" = 1 AND "source_O_QUERY"."open.x')
