"""The request's DuckDB connection over the local SQLite registry file."""

from __future__ import annotations

import duckdb

from velmora._engine.shared.exceptions import ApplicationException

_PREFIX = "registry_db"


def get_registry_db_prefix():
    return _PREFIX


def registry_views(source):
    """The statements that expose the registry tables of the attached
    database `source` under the schema the SHOW statements query."""
    return [
        f"CREATE SCHEMA IF NOT EXISTS {_PREFIX}",
        f"CREATE VIEW {_PREFIX}.FEATURES AS SELECT * FROM {source}.features",
        f"CREATE VIEW {_PREFIX}.FEATURES_COMPUTED AS SELECT * FROM {source}.features_computed",
    ]


def request_connection(attach):
    """The request's connection, made on first use: `attach(con)` exposes the
    registry on a new in-memory connection, which is kept only when it did."""
    from velmora._engine.components.actions.utils import setup_duckdb_connection_local
    from velmora._engine.shared.context_state import cv_duckdb_connection

    con = cv_duckdb_connection.get()
    if con is not None:
        return con
    con = setup_duckdb_connection_local()
    try:
        attach(con)
    except BaseException:
        con.close()
        raise
    cv_duckdb_connection.set(con)
    return con


def _attach_registry_file(con):
    from velmora._engine.components.actions.utils import load_duckdb_extension
    from velmora._engine.shared.context_state import get_registry_store

    store = get_registry_store()
    if store is None or not hasattr(store, "db_path"):
        raise ApplicationException("LOCAL_REGISTRY_NOT_INITIALIZED", "Local registry has not been initialized yet.")
    path = str(store.db_path)
    load_duckdb_extension(con, "sqlite_scanner")
    try:
        con.execute("ATTACH '" + path.replace("'", "''") + "' AS sqlite_raw (TYPE sqlite, READ_ONLY)")
        for statement in registry_views("sqlite_raw.main"):
            con.execute(statement)
    except duckdb.Error as error:
        raise ApplicationException("DATABASE_CONNECTION_FAILED", "Could not attach SQLite database at " + path + ".") from error


def setup_duckdb_connection():
    return request_connection(_attach_registry_file)
