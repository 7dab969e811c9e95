"""Bound values and outside rows end to end: Olvex text through the fetch
driver, the SQL run on DuckDB over a fixture table made by DuckDB itself, and
the rows compared with a plain query written by hand."""

import pytest

from fetch_support import fetch, load_catalogue
from datafusion import SessionContext

from sql_support import create_orders_table, datafusion_rows, duckdb_connection, parse_sql
from velmora._engine.shared.enums import LanguageEnum as L

load_catalogue()
import velmora._engine.components.translator.functions.olvex.source  # noqa: E402,F401


@pytest.fixture(scope="module")
def db():
    con = duckdb_connection(sqlite=False)
    create_orders_table(con)
    yield con
    con.close()


def rows(con, query, count):
    """The selected columns (the last `count`) of the translation, sorted."""
    sql = fetch(query, L.DUCKDB).query
    return sorted(row[-count:] for row in con.execute(sql).fetchall()), sql


# Upper case: the parser upper-cases names in the query text around them.
HOSTILE = ["IT'S", "A\\B", "-- NOT A COMMENT", "/* NOR THIS */", "'); DROP TABLE ORDERS; --"]


@pytest.mark.parametrize("query, expected", [
    ("WITH x := INPUT(BIGINT) SELECT x * 10 AS y FOR x := BIND_VALUES(ARRAY[1, 2, 3])",
     "SELECT range * 10 FROM range(1, 4)"),
    ("WITH a := INPUT(BIGINT), b := INPUT(VARCHAR) SELECT a * 2 AS x, b AS y "
     "FOR (a, b) := BIND_VALUES(ARRAY[ROW(1, 'p'), ROW(2, 'it''s')])",
     "SELECT * FROM (VALUES (2, 'p'), (4, 'it''s'))"),
    ("WITH a := INPUT(BIGINT), b := INPUT(VARCHAR), rs := ARRAY[ROW(1 AS b, 'p' AS a), ROW(2 AS b, 'q' AS a)] "
     "SELECT a * 2 AS x, b AS y FOR (a, b) := BIND_VALUES(rs)",
     "SELECT * FROM (VALUES (2, 'p'), (4, 'q'))"),
    ("WITH k := INPUT(BIGINT) SELECT k + 1 AS n FOR k := BIND_SQL(SELECT id AS k FROM orders WHERE id < 4)",
     "SELECT id + 1 FROM orders WHERE id < 4"),
    ("WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc FOR (k, c) := BIND_COLUMNS(id, customer FROM TABLE(orders))",
     "SELECT id, customer FROM orders"),
    ("WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc "
     "FOR (k, c) := BIND_COLUMNS(id, customer FROM SQL(SELECT * FROM orders WHERE amount > 50))",
     "SELECT id, customer FROM orders WHERE amount > 50"),
    ("WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc "
     "FOR (k, c) := BIND_COLUMNS(id, customer FROM CSV(ID,customer\n1,it's\n2,\"a,b\"))",
     "SELECT * FROM (VALUES (1, 'it''s'), (2, 'a,b'))"),
    ("WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc "
     "FOR (k, c) := BIND_COLUMNS(id, customer FROM JSON([{\"id\": 1, \"customer\": \"x\"}, {\"id\": 2}]))",
     "SELECT * FROM (VALUES (1, 'x'), (2, NULL))"),
], ids=["values", "rows", "named-rows-feature", "sql", "columns-table", "columns-sql", "columns-csv", "columns-json"])
def test_bindings_reach_sql(db, query, expected):
    want = sorted(db.execute(expected).fetchall())
    got, sql = rows(db, query, len(want[0]))
    assert got == want, sql


def test_bound_values_and_inline_rows_come_back_verbatim(db):
    csv = "v\n" + "\n".join('"' + v + '"' for v in HOSTILE)
    got, sql = rows(db, f"WITH v := INPUT(VARCHAR) SELECT v AS w FOR v := BIND_COLUMNS(v FROM CSV({csv}))", 1)
    assert got == sorted((v,) for v in HOSTILE), sql
    array = ", ".join("'" + v.replace("'", "''") + "'" for v in HOSTILE)
    got, sql = rows(db, f"WITH v := INPUT(VARCHAR) SELECT v AS w FOR v := BIND_VALUES(ARRAY[{array}])", 1)
    assert got == sorted((v,) for v in HOSTILE), sql
    assert db.execute("SELECT count(*) FROM orders").fetchone() == (9,)


def test_bind_sql_or(db):
    got, sql = rows(db, "WITH k := INPUT(BIGINT) SELECT k AS kk FOR k := BIND_SQL_OR("
                        "QUERY (SELECT id AS k FROM orders WHERE id < 3) FOR TABLE orders, "
                        "QUERY (SELECT 100 AS k) FOR TABLE other)", 1)
    assert got == [(1,), (2,)], sql


@pytest.mark.parametrize("query, expected", [
    ("WITH k := INPUT(BIGINT) SELECT k + 1 AS n FOR k := BIND_SQL(SELECT id AS k FROM orders WHERE id < 4)",
     [(2,), (3,), (4,)]),
    ('WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc '
     'FOR (k, c) := BIND_SQL(SELECT id k, o.customer c FROM orders o WHERE id IN (1, 3))', [(1, "c1"), (3, "it's")]),
    # Two bindings: the source layer reads each one's columns.
    ("WITH k := INPUT(BIGINT), c := INPUT(VARCHAR) SELECT k AS kk, c AS cc "
     "FOR k := BIND_SQL(SELECT id AS k FROM orders WHERE id < 3), c := BIND_VALUES(ARRAY['p'])", [(1, "p"), (2, "p")]),
], ids=["one column", "two columns", "beside another binding"])
def test_bind_sql_on_datafusion_reads_the_columns_as_the_query_names_them(db, query, expected):
    # The parser upper-cases the names of the inline query, which DataFusion
    # then folds to lower case: the columns are k and customer.
    ctx = SessionContext()
    ctx.register_record_batches("orders", [db.execute("SELECT * FROM orders").arrow().read_all().to_batches()])
    sql = fetch(query, L.DATAFUSION).query
    assert sorted(row[-len(expected[0]):] for row in datafusion_rows(sql, ctx)) == expected, sql
    want = sorted(row[-len(expected[0]):] for row in db.execute(fetch(query, L.DUCKDB).query).fetchall())
    assert want == expected


@pytest.mark.parametrize("external", [
    "EXTERNAL_COLUMNS(id BIGINT, amount BIGINT, customer VARCHAR BIND TO c FROM TABLE(orders))",
    "EXTERNAL_COLUMNS(id BIGINT, amount AS amt BIGINT, customer VARCHAR BIND TO c "
    "FROM SQL(SELECT id, amount, customer FROM orders))",
])
def test_external_columns_read_a_table(db, external):
    field = "amt" if "AS amt" in external else "amount"
    query = (f"WITH c := INPUT(VARCHAR), o := {external}, a := o[{field}] SELECT c AS cc, a AS aa "
             "FOR c := BIND_VALUES(ARRAY['c1', 'it''s', 'nobody'])")
    got, sql = rows(db, query, 2)
    want = db.execute("SELECT k.c, o.amount FROM (VALUES ('c1'), ('it''s'), ('nobody')) k(c) "
                      "LEFT JOIN orders o ON o.customer = k.c").fetchall()
    assert sorted(got, key=str) == sorted(want, key=str), sql


def test_external_sql_reads_a_table(db):
    query = ("WITH k := INPUT(BIGINT), o := EXTERNAL_SQL('SELECT id, amount FROM orders' ON 'SELF.id = %K' "
             "AS ROW(id BIGINT, amount BIGINT)), a := o[amount] SELECT k AS kk, a AS aa FOR k := BIND_VALUES(ARRAY[2, 5, 42])")
    got, sql = rows(db, query, 2)
    want = db.execute("SELECT k, o.amount FROM (VALUES (2), (5), (42)) t(k) LEFT JOIN orders o ON o.id = t.k")
    assert sorted(got, key=str) == sorted(want.fetchall(), key=str), sql


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_source_layer_parses_in_other_dialects(language, dialect):
    query = ("WITH c := INPUT(VARCHAR), o := EXTERNAL_COLUMNS(id BIGINT, amount BIGINT, customer VARCHAR BIND TO c "
             "FROM TABLE(orders)), a := o[amount] SELECT c AS cc, a AS aa FOR c := BIND_VALUES(ARRAY['c1', 'it''s'])")
    sql = fetch(query, language).query
    assert "CROSS JOIN (" in sql and ("LEFT JOIN (" if language == L.BIGQUERY else "LEFT JOIN LATERAL (") in sql
    parse_sql(sql, dialect)
