"""The request's DuckDB connection over a registry kept in PostgreSQL.

A private connection attaches the registry database read-only through
DuckDB's postgres extension (from its pinned pip package) and reads the rows
of the caller's project, which are copied into the sealed request connection
under the same schema as the local file's (local_tools), so the SHOW
statements query either alike. The connection text carries the database
password: it goes to DuckDB only, never into a log or an error message.
"""

from __future__ import annotations

import duckdb

from velmora._engine.components.actions.local_tools import (
    get_registry_db_prefix,
    request_connection,
    sealed_registry_connection,
)
from velmora._engine.shared.exceptions import ApplicationException

__all__ = ["get_registry_db_prefix", "setup_duckdb_connection"]

_LIBPQ_KEYWORDS = {"host": "host", "port": "port", "database": "dbname", "username": "user", "password": "password"}


def _libpq_value(value):
    return "'" + str(value).replace("\\", "\\\\").replace("'", "\\'") + "'"


def libpq_conninfo(url):
    """The libpq connection text of a SQLAlchemy URL (host and port may also
    come as query parameters, as for a Unix socket folder)."""
    parts = {}
    for attribute, keyword in _LIBPQ_KEYWORDS.items():
        value = getattr(url, attribute)
        if value is not None:
            parts[keyword] = value
    for keyword in ("host", "port"):
        if keyword in url.query:
            value = url.query[keyword]
            parts[keyword] = value[0] if isinstance(value, tuple) else value
    return " ".join(f"{keyword}={_libpq_value(value)}" for keyword, value in parts.items())


def _connect_registry_database():
    from velmora._engine.components.actions.utils import load_duckdb_extension
    from velmora._engine.shared.context_state import get_registry_store

    url = getattr(get_registry_store(), "bind_url", None)
    if url is None or not url.get_backend_name().startswith("postgresql"):
        raise ApplicationException("MANAGED_REGISTRY_NOT_INITIALIZED", "Managed registry has not been initialized yet.")
    shown = url.render_as_string(hide_password=True)

    def attach(private):
        load_duckdb_extension(private, "postgres_scanner")
        private.execute("ATTACH " + _sql_text(libpq_conninfo(url)) + " AS registry_raw (TYPE postgres, READ_ONLY)")

    try:
        return sealed_registry_connection(attach, "registry_raw.public")
    except duckdb.Error:
        # DuckDB's own message may quote the connection text.
        raise ApplicationException(
            "DATABASE_CONNECTION_FAILED", "Could not attach the registry database at " + shown + "."
        ) from None


def setup_duckdb_connection():
    return request_connection(_connect_registry_database)


def _sql_text(text):
    return "'" + text.replace("'", "''") + "'"
