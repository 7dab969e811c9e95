"""`beautify` changes the layout of SQL, never what it does: every query of the
corpus gives the same rows before and after, on DuckDB and DataFusion, and the
same syntax tree in SQLGlot's Trino and BigQuery parsers."""

import re
import sqlite3

import pytest
import sqlglot
from beautify_corpus import BIGQUERY, DATAFUSION, DUCKDB, FIXTURE_SQL, TRINO
from sql_support import datafusion_rows, parse_sql

from velmora._engine.components.translator.utils import beautify
from velmora._engine.shared.enums import LanguageEnum as L


@pytest.fixture
def corpus_db(duckdb_con, tmp_path):
    registry = tmp_path / "registry.db"
    with sqlite3.connect(registry) as db:
        db.executescript(
            "CREATE TABLE features (name TEXT, function TEXT);"
            "INSERT INTO features VALUES ('VL.b', 'INPUT'), ('VL.a', 'AGG_SUM'), ('LOCAL.c', 'VALUE');"
        )
    duckdb_con.execute(FIXTURE_SQL)
    path = str(registry).replace("'", "''")
    duckdb_con.execute(f"ATTACH '{path}' AS registry (TYPE sqlite, READ_ONLY)")
    return duckdb_con


def all_rows(con, sql):
    """The rows of every statement of the text, in order."""
    return [con.execute(statement).fetchall() for statement in split_statements(con, sql)]


def split_statements(con, sql):
    return [statement.query for statement in con.extract_statements(sql)]


def without_white_space(sql):
    return re.sub(r"\s+", "", sql)


@pytest.mark.parametrize("name", DUCKDB)
def test_duckdb_rows_unchanged(corpus_db, name):
    sql = DUCKDB[name]
    expected = all_rows(corpus_db, sql)
    assert any(rows for rows in expected)
    for language in [None, L.DUCKDB]:
        laid_out = beautify(sql, language=language)
        assert all_rows(corpus_db, laid_out) == expected
        # Only white space moved, and a second pass changes nothing.
        assert without_white_space(laid_out) == without_white_space(sql)
        assert beautify(laid_out, language=language) == laid_out


def test_layout_of_generated_layers():
    laid_out = beautify(DUCKDB["generated layers"], language=L.DUCKDB)
    lines = laid_out.splitlines()
    assert lines[0] == "/* START_OF_QUERY reference: default */"
    assert lines[1:3] == ["WITH", "CTE_4KD9QZ2A_0 AS ("]
    assert "    SELECT order_id AS \"LOCAL.ORDER_ID\"," in lines
    assert "        CASE" in lines and "            ELSE '/* small */'" in lines
    assert "),\nCTE_4KD9QZ2A_1 AS (" in laid_out
    assert "FROM CTE_4KD9QZ2A_2\nORDER BY \"LOCAL.ORDER_ID\" DESC NULLS LAST\nLIMIT 10\nOFFSET 0\n" in laid_out
    assert lines[-1] == "/* END_OF_QUERY reference: default */"
    assert "" not in lines


@pytest.mark.parametrize("name", DATAFUSION)
def test_datafusion_rows_unchanged(name):
    sql = DATAFUSION[name]
    expected = datafusion_rows(sql)
    for language in [None, L.DATAFUSION]:
        assert datafusion_rows(beautify(sql, language=language)) == expected


@pytest.mark.parametrize(
    "corpus, dialect, language", [(TRINO, "trino", L.TRINO), (BIGQUERY, "bigquery", L.BIGQUERY)]
)
def test_trino_and_bigquery_trees_unchanged(corpus, dialect, language):
    for sql in corpus.values():
        before = [s.sql(dialect=dialect, comments=False) for s in parse_sql(sql, dialect)]
        laid_out = beautify(sql, language=language)
        assert laid_out != sql
        after = [s.sql(dialect=dialect, comments=False) for s in parse_sql(laid_out, dialect)]
        assert after == before


def test_texts_that_dialects_read_differently():
    # DuckDB reads 'a\' as a whole text; BigQuery reads an escaped quote. Not
    # knowing which, beautify leaves the text as it is.
    sql = "SELECT 'a\\'   ,   'b  c' ,x FROM   t"
    assert beautify(sql) == sql
    assert beautify(sql, language=L.DUCKDB) == "SELECT 'a\\',\n    'b  c',\n    x\nFROM t"
    # In BigQuery the first text runs to the second quote, and the last one is
    # left open to the end.
    assert beautify(sql, language=L.BIGQUERY) == "SELECT 'a\\'   ,   'b c' ,x FROM   t"
    # A # starts a comment in BigQuery only.
    hashed = "SELECT 1 # 2\n, 3"
    assert beautify(hashed) == hashed


def test_hostile_and_large_inputs():
    deep = "SELECT " + "(" * 5000 + "1" + ")" * 5000
    laid_out = beautify(deep)
    assert without_white_space(laid_out) == without_white_space(deep)
    nested = "SELECT 1 FROM " + "(SELECT 1 FROM " * 300 + "t" + ")" * 300
    laid_out = beautify(nested)
    assert max(len(line) - len(line.lstrip()) for line in laid_out.splitlines()) <= 32 * 4
    for odd in ["", "   ", ")))", "(((", "'unclosed", "/* unclosed", "-- only", "\"unclosed name", "CASE END END"]:
        assert without_white_space(beautify(odd)) == without_white_space(odd)
    with pytest.raises(TypeError):
        beautify(None)


def test_sqlglot_agrees_on_the_generated_layers():
    sql = DUCKDB["generated layers"]
    tree = lambda text: sqlglot.parse_one(text, read="duckdb").sql(comments=False)  # noqa: E731
    assert tree(beautify(sql)) == tree(sql)
