"""The binding templates rendered and run: DuckDB and DataFusion execute
them, SQLGlot parses the Trino and BigQuery forms."""

import pytest
from datafusion import SessionContext
from catalogue_support import Sql, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.sql import bind
from velmora._engine.components.translator.utils import bound_column_identifier
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import DataTypeEnum as T

FEATURES = Sql.array([Sql.feature("A"), Sql.feature("B")])


def rows_array(dialect, first, second):
    """The rows (1, 'x') and (2, 'y') as the dialect writes them, their fields
    named `first` and `second` in the value and in its type alike."""
    pairs = [(1, "'x'"), (2, "'y'")]
    written = {
        "duckdb": [f"{{'{first}': {v}, '{second}': {w}}}" for v, w in pairs],
        "datafusion": [f"named_struct('{first}', {v}, '{second}', {w})" for v, w in pairs],
        "trino": [f"ROW({v}, {w})" for v, w in pairs],
        "bigquery": [f"STRUCT({v} AS {first}, {w} AS {second})" for v, w in pairs],
    }[dialect]
    sql = ("ARRAY[{}]" if dialect == "trino" else "[{}]").format(", ".join(written))
    return Sql(sql, type=f"ARRAY<ROW<{first} BIGINT, {second} VARCHAR>>")


VALUES = {
    "duckdb": Sql("[1, 2, 3]", type="ARRAY<BIGINT>"),
    "datafusion": Sql("[1, 2, 3]", type="ARRAY<BIGINT>"),
    "trino": Sql("ARRAY[1, 2, 3]", type="ARRAY<BIGINT>"),
    "bigquery": Sql("[1, 2, 3]", type="ARRAY<BIGINT>"),
}


def rows_of(dialect, subquery):
    sql = f"SELECT * FROM {subquery} ORDER BY 1"
    if dialect == "duckdb":
        return duckdb_rows(sql)
    if dialect == "datafusion":
        return datafusion_rows(sql)
    parse_sql(sql, dialect)
    return None


# Unnamed fields are named field_k; named ones bind by position too, so the
# first field binds A whatever its name says.
@pytest.mark.parametrize("first, second", [("field_1", "field_2"), ("b", "a")], ids=["unnamed", "named"])
@pytest.mark.parametrize("dialect", ["duckdb", "datafusion", "trino", "bigquery"])
def test_bind_values_over_rows_and_plain_values(dialect, first, second):
    config = bind.bind_values_function()
    rows = render(config, dialect, array=rows_array(dialect, first, second), features=FEATURES)
    # DuckDB and BigQuery bind only the first feature to plain values; the
    # others alias every listed feature, so they are given one.
    plain = FEATURES if dialect in ("duckdb", "bigquery") else Sql.array([Sql.feature("A")])
    values = render(config, dialect, array=VALUES[dialect], features=plain)
    if dialect == "duckdb":
        assert f"t['{first}'] as \"A\"" in rows and f"t['{second}'] as \"B\"" in rows
    if dialect == "bigquery":
        assert f"{first} as `A`" in rows and f"{second} as `B`" in rows
    if dialect == "datafusion":
        assert "UNNEST(UNNEST(" in rows
    if dialect == "trino":
        assert rows.count("UNNEST(") == 1
    assert "ORDINALITY" not in rows + values
    expected_rows = [(1, "x"), (2, "y")]
    expected_values = [(1,), (2,), (3,)]
    got = rows_of(dialect, rows)
    assert got in (None, expected_rows)
    got = rows_of(dialect, values)
    assert got in (None, expected_values)


def test_bind_columns_selects_pairs_and_quotes_table_names(duckdb_con):
    config = bind.bind_table_function()
    duckdb_con.execute('CREATE SCHEMA s; CREATE TABLE s.t AS SELECT 1 AS c1, 2 AS c2, 3 AS c3')
    columns = Sql.array([Sql.feature("c1"), Sql.feature("c2"), Sql.feature("c3")])
    table = render(config, "duckdb", columns=columns, source_type=Sql.text("TABLE"),
                   source_content=Sql.text("s.t"), features=FEATURES)  # fmt: skip
    assert 'FROM "s"."t"' in table
    # Three columns, two features: two pairs.
    assert duckdb_rows(f"SELECT * FROM {table}", duckdb_con) == [(1, 2)]
    query = "SELECT 5 AS c1, 6 AS c2"
    sql = render(config, "duckdb", columns=columns, source_type=Sql.text("SQL"),
                 source_content=Sql.text(query), features=FEATURES)  # fmt: skip
    assert f"({query}) AS _source" in sql
    assert duckdb_rows(f"SELECT * FROM {sql}") == [(5, 6)]
    # A table name cannot end the identifier and add SQL of its own.
    hostile = render(config, "duckdb", columns=columns, source_type=Sql.text("TABLE"),
                     source_content=Sql.text('t" ; DROP TABLE s.t; --'), features=FEATURES)  # fmt: skip
    with pytest.raises(Exception, match="does not exist"):
        duckdb_rows(f"SELECT * FROM {hostile}", duckdb_con)
    assert duckdb_rows("SELECT count(*) FROM s.t", duckdb_con) == [(1,)]
    bigquery = render(config, "bigquery", columns=columns, source_type=Sql.text("TABLE"),
                      source_content=Sql.text("p.d.t"), features=FEATURES)  # fmt: skip
    assert "FROM `p__d__t`" in bigquery
    parse_sql(f"SELECT * FROM {bigquery}", "bigquery")


@pytest.mark.parametrize("dialect", ["duckdb", "datafusion", "trino", "bigquery"])
def test_bind_sql_and_bind_sql_or_read_named_columns(dialect):
    quote = "`" if dialect == "bigquery" else '"'
    query = Sql(f"SELECT 1 AS {quote}A{quote}, 'x' AS {quote}B{quote}")
    other = Sql(f"SELECT 2 AS {quote}A{quote}, 'y' AS {quote}B{quote}")
    one = render(bind.bind_sql_function(), dialect, query=query, features=FEATURES)
    first = render(bind.bind_sql_or_function(), dialect, queries=Sql.array([query, other]), features=FEATURES)
    # One text serves every dialect but for its quoted names.
    assert one.replace("`", '"') == render(bind.bind_sql_function(), "duckdb", query=query, features=FEATURES).replace("`", '"')
    for sql in (one, first):
        assert rows_of(dialect, sql) in (None, [(1, "x")])


# Inner queries spelling the columns A and B of the rows (1, 'x'), (2, 'y')
# in other ways than the features' quoted upper-case names, which DataFusion
# (folding unquoted names to lower case) would not find.
SPELLED = {
    "bare aliases": "SELECT 1 AS A, 'x' AS b UNION ALL SELECT 2, 'y'",
    "aliases without AS": "SELECT v a, w B FROM (VALUES (1, 'x'), (2, 'y')) AS t(v, w)",
    "qualified columns": "SELECT t.a, t.B FROM (VALUES (1, 'x'), (2, 'y')) AS t(a, b)",
    "mixed case quoted": """SELECT v AS "a", w AS "B" FROM (VALUES (1, 'x'), (2, 'y')) AS t(v, w)""",
    "after a WITH": "WITH w AS (SELECT 1 AS n, 'x' AS s, 'A, B' AS c) SELECT n AS a, s b FROM w "
                    "UNION ALL SELECT 2, 'y'",
    "comments and texts": "SELECT /* , AS z */ 1 AS a, -- AS b\n 'x, y' AS junk, 'x' AS b UNION ALL SELECT 2, '', 'y'",
}


@pytest.mark.parametrize("name", SPELLED)
def test_datafusion_finds_a_bound_column_however_the_query_spells_it(name):
    query = Sql(SPELLED[name])
    for sql in (render(bind.bind_sql_function(), "datafusion", query=query, features=FEATURES),
                render(bind.bind_sql_or_function(), "datafusion", queries=Sql.array([query]), features=FEATURES)):
        assert datafusion_rows(f'SELECT "A", "B" FROM {sql} ORDER BY 1') == [(1, "x"), (2, "y")], sql


@pytest.mark.parametrize("query, read", [
    ("SELECT 1 AS a", '"a"'),
    ('SELECT 1 AS "A"', '"A"'),
    ('SELECT 1 AS a, 2 AS "A"', '"A"'),        # the exact name wins
    ('SELECT 1 AS a, 2 AS "a"', '"A"'),        # two columns named a: left to fail loudly
    ("SELECT *, 1 AS a FROM t", '"A"'),        # a star hides the names
    ("SELECT a + 1 FROM t", '"A"'),            # an expression has no name of its own
    ("SELECT CASE WHEN x THEN 1 END FROM t", '"A"'),
    ("(SELECT 1 AS a)", '"A"'),
    ("SELECT (SELECT 1 AS a) AS z", '"A"'),
])
def test_bound_column_identifier(query, read):
    assert bound_column_identifier(query, "A", L.DATAFUSION) == read
    assert bound_column_identifier(query, "A", L.DUCKDB) == '"A"'


def test_extract_from_table_casts_the_column_to_the_features_type():
    config = bind.extract_from_table_function()
    feature = Sql.feature("F")
    assert render(config, "duckdb", feature=feature, feature_types={"F": "BIGINT"}) == 'CAST("F" AS BIGINT)'
    assert render(config, "bigquery", feature=feature, feature_types={"F": "BIGINT"}) == "CAST(`F` AS INT64)"
    assert duckdb_rows('SELECT CAST("F" AS BIGINT) FROM (SELECT \'7\' AS "F")') == [(7,)]


def test_keyset_signatures():
    assert list(bind.keyset_function().signatures) == [
        (T.VARCHAR, T.ENTITY, T.VARCHAR, T.ARRAYVARCHAR, T.TABLE),
        (T.VARCHAR, T.ENTITY, T.VARCHAR, T.EMPTY, T.TABLE),
    ]


def test_bind_columns_and_extract_on_datafusion_and_trino():
    ctx = SessionContext()
    ctx.sql('CREATE TABLE t AS SELECT 1 AS "c1", 2 AS "c2"').collect()
    columns = Sql.array([Sql.feature("c1"), Sql.feature("c2")])
    sql = render(bind.bind_table_function(), "datafusion", columns=columns, source_type=Sql.text("TABLE"),
                 source_content=Sql.text("t"), features=FEATURES)  # fmt: skip
    assert datafusion_rows(f"SELECT * FROM {sql}", ctx) == [(1, 2)]
    parse_sql(f"SELECT * FROM {render(bind.bind_table_function(), 'trino', columns=columns, source_type=Sql.text('TABLE'), source_content=Sql.text('s.t'), features=FEATURES)}", "trino")
    cast = render(bind.extract_from_table_function(), "datafusion", feature=Sql.feature("F"), feature_types={"F": "BIGINT"})
    assert datafusion_rows(f"SELECT {cast} FROM (SELECT '7' AS \"F\")") == [(7,)]
