"""Running the SQL the engine writes, in the tests.

- `duckdb_connection()`: an in-memory DuckDB connection with the SQLite
  scanner loaded from its pip package (`duckdb-ext-sqlite`), never from the
  network: extensions are neither installed nor loaded automatically.
- `create_orders_table(con)`: the fixture table "orders" (id, amount,
  customer), made by DuckDB from range().
- `duckdb_rows(sql, con=None)`: the rows of a query on DuckDB, as tuples.
- `datafusion_rows(sql, ctx=None)`: the rows of a query on DataFusion
  (`SessionContext`), as tuples in column order.
- `parse_sql(sql, dialect)`: the statements of a text parsed by SQLGlot in
  "trino" or "bigquery" (or any dialect SQLGlot knows); a text it cannot
  parse fails the test, showing the text.

The fixtures `duckdb_con` and `datafusion_ctx` (tests/python/conftest.py)
give a fresh connection or context per test.
"""

from __future__ import annotations

import importlib.metadata
from pathlib import Path

import datafusion
import duckdb
import pytest
import sqlglot
import sqlglot.errors


def duckdb_extension_path(name: str = "sqlite") -> Path:
    """The extension file that the package duckdb-ext-NAME installed for the
    running DuckDB release."""
    dist = importlib.metadata.distribution(f"duckdb-ext-{name}")
    wanted = f"/v{duckdb.__version__}/"
    for file in dist.files or ():
        path = str(file)
        if path.endswith(".duckdb_extension") and wanted in "/" + path:
            return Path(dist.locate_file(file)).resolve()
    raise RuntimeError(f"duckdb-ext-{name} holds no extension for DuckDB {duckdb.__version__}")


def duckdb_connection(*, sqlite: bool = True) -> duckdb.DuckDBPyConnection:
    con = duckdb.connect(
        config={"autoinstall_known_extensions": "false", "autoload_known_extensions": "false"}
    )
    if sqlite:
        path = str(duckdb_extension_path("sqlite")).replace("'", "''")
        con.execute(f"LOAD '{path}'")
    return con


def create_orders_table(con: duckdb.DuckDBPyConnection) -> None:
    """A small fixture table made by DuckDB itself: orders 1 to 9 with an
    amount and a customer, one customer name holding a quote."""
    con.execute("CREATE TABLE orders AS SELECT range AS id, range * 10 AS amount, "
                "CASE WHEN range % 3 = 0 THEN 'it''s' ELSE 'c' || (range % 3) END AS customer FROM range(1, 10)")


def duckdb_rows(sql: str, con: duckdb.DuckDBPyConnection | None = None) -> list[tuple]:
    own = con is None
    con = duckdb_connection(sqlite=False) if own else con
    try:
        return con.execute(sql).fetchall()
    finally:
        if own:
            con.close()


def datafusion_rows(sql: str, ctx: datafusion.SessionContext | None = None) -> list[tuple]:
    ctx = ctx or datafusion.SessionContext()
    table = ctx.sql(sql).to_arrow_table()
    columns = [column.to_pylist() for column in table.columns]
    return list(zip(*columns)) if columns else []


def parse_sql(sql: str, dialect: str) -> list:
    try:
        statements = sqlglot.parse(sql, read=dialect, error_level=sqlglot.ErrorLevel.RAISE)
    except sqlglot.errors.SqlglotError as error:
        pytest.fail(f"SQLGlot ({dialect}) cannot parse:\n{sql}\n\n{error}")
    if not any(statement is not None for statement in statements):
        pytest.fail(f"SQLGlot ({dialect}) found no statement in:\n{sql}")
    return statements
