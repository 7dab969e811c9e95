"""The executed-SQL test support: DuckDB's extensions come from their pip
packages, and each engine's rows and parse failures reach the test."""

import sqlite3

import duckdb
import pytest
from sql_support import datafusion_rows, duckdb_extension_path, duckdb_rows, parse_sql


def test_extension_packages_load_from_their_files(duckdb_con, tmp_path):
    db = tmp_path / "it's.db"
    with sqlite3.connect(db) as con:
        con.executescript("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x'), (2, 'y');")
    path = str(db).replace("'", "''")
    duckdb_con.execute(f"ATTACH '{path}' AS s (TYPE sqlite, READ_ONLY)")
    assert duckdb_con.execute("SELECT b FROM s.t ORDER BY a").fetchall() == [("x",), ("y",)]
    for name in ["postgres", "tpch"]:
        extension = duckdb_extension_path(name)
        assert f"v{duckdb.__version__}" in extension.parts
        duckdb_con.execute("LOAD '" + str(extension).replace("'", "''") + "'")
    duckdb_con.execute("CALL dbgen(sf=0.001)")
    assert duckdb_con.execute("SELECT count(*) > 0 FROM lineitem").fetchall() == [(True,)]
    loaded = duckdb_con.execute(
        "SELECT extension_name, installed FROM duckdb_extensions() "
        "WHERE loaded AND extension_name IN ('sqlite_scanner', 'postgres_scanner', 'tpch') ORDER BY 1"
    ).fetchall()
    # Loaded from the package files, installed nowhere.
    assert loaded == [("postgres_scanner", False), ("sqlite_scanner", False), ("tpch", False)]


def test_nothing_loads_by_itself():
    con = duckdb.connect(config={"autoinstall_known_extensions": "false", "autoload_known_extensions": "false"})
    with pytest.raises(duckdb.Error):
        con.execute("SELECT * FROM sqlite_scan('missing.db', 't')")


def test_rows_in_column_order():
    sql = "SELECT 1 AS b, 'x' AS a, [1, 2] AS l UNION ALL SELECT 2, NULL, [] ORDER BY 1"
    assert duckdb_rows(sql) == datafusion_rows(sql) == [(1, "x", [1, 2]), (2, None, [])]
    assert datafusion_rows("SELECT 1 AS a WHERE FALSE") == []


def test_a_text_that_does_not_parse_fails_the_test():
    assert parse_sql("SELECT `a`.b FROM t", "bigquery")
    with pytest.raises(pytest.fail.Exception, match="SQLGlot \\(trino\\) cannot parse"):
        parse_sql("SELECT (1 FROM", "trino")
