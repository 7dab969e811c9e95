"""The request's DuckDB connection over the local SQLite registry file.

The connection is sealed (duckdb_extensions): the SQL it runs comes from the
request's text, so it must neither reach files nor see another project's
stored features. The registry file is therefore never attached to it: a
private connection attaches the file read-only, reads the rows of the
caller's project, and those rows are copied into tables of the request
connection under the schema the listings query. They are the rows as stored
when the request first asks for the connection.
"""

from __future__ import annotations

import duckdb

from velmora._engine.shared.exceptions import ApplicationException

_PREFIX = "registry_db"

# The registry's tables, under the names the listings query them by.
_TABLES = (("FEATURES", "features"), ("FEATURES_COMPUTED", "features_computed"))


def get_registry_db_prefix():
    return _PREFIX


def _quoted(name):
    return '"' + name.replace('"', '""') + '"'


def _project_rows(private, source):
    """The rows of the caller's project in each registry table of the
    database attached to `private` as `source`: (name, column types, frame)."""
    from velmora._engine.datamodel.features.converters import current_project_id

    project = current_project_id()
    tables = []
    for name, table in _TABLES:
        described = private.execute(f"SELECT * FROM {source}.{table} LIMIT 0").description
        columns = [(column[0], str(column[1])) for column in described]
        # Carried as text, which each column's type reads back exactly: the
        # data-frame layer would turn some types (time zones) into its own.
        texts = ", ".join(f"CAST({_quoted(column)} AS VARCHAR) AS {_quoted(column)}" for column, _ in columns)
        frame = private.execute(f"SELECT {texts} FROM {source}.{table} WHERE project_id = ?", [project]).df()
        tables.append((name, columns, frame))
    return tables


def _copy_into(con, tables):
    con.execute(f"CREATE SCHEMA {_PREFIX}")
    for name, columns, frame in tables:
        definition = ", ".join(f"{_quoted(column)} {type_text}" for column, type_text in columns)
        con.execute(f"CREATE TABLE {_PREFIX}.{name} ({definition})")
        con.register("registry_rows", frame)
        try:
            con.execute(f"INSERT INTO {_PREFIX}.{name} SELECT * FROM registry_rows")
        finally:
            con.unregister("registry_rows")


def sealed_registry_connection(attach, source):
    """A sealed connection holding the caller's project's registry rows:
    `attach(private)` attaches the registry as `source` on a private
    connection (loading what it needs), which is closed once they are read.
    DuckDB's errors pass through."""
    from velmora._engine.components.actions.duckdb_extensions import connect_in_memory
    from velmora._engine.components.actions.utils import setup_duckdb_connection_local

    private = connect_in_memory()
    try:
        attach(private)
        tables = _project_rows(private, source)
    finally:
        private.close()
    con = setup_duckdb_connection_local()
    try:
        _copy_into(con, tables)
    except BaseException:
        con.close()
        raise
    return con


def request_connection(connect):
    """The request's connection, made by `connect()` on first use and kept
    for the rest of the request."""
    from velmora._engine.shared.context_state import cv_duckdb_connection

    con = cv_duckdb_connection.get()
    if con is not None:
        return con
    con = connect()
    cv_duckdb_connection.set(con)
    return con


def _connect_registry_file():
    from velmora._engine.components.actions.utils import load_duckdb_extension
    from velmora._engine.shared.context_state import get_registry_store

    store = get_registry_store()
    if store is None or not hasattr(store, "db_path"):
        raise ApplicationException("LOCAL_REGISTRY_NOT_INITIALIZED", "Local registry has not been initialized yet.")
    path = str(store.db_path)

    def attach(private):
        load_duckdb_extension(private, "sqlite_scanner")
        private.execute("ATTACH '" + path.replace("'", "''") + "' AS sqlite_raw (TYPE sqlite, READ_ONLY)")

    try:
        return sealed_registry_connection(attach, "sqlite_raw.main")
    except duckdb.Error as error:
        raise ApplicationException("DATABASE_CONNECTION_FAILED", "Could not attach SQLite database at " + path + ".") from error


def setup_duckdb_connection():
    return request_connection(_connect_registry_file)
