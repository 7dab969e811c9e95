"""Services the statement actions share: picking parsed statements, feature
names from statement expressions, the last touch on DataFusion SQL, plain
lists from DuckDB results, and the engine's own DuckDB queries, every one
of them on a sealed connection (duckdb_extensions).

The registry-database utilities (the request's DuckDB connection over the
registry, and the schema that shows it) follow the registry store bound to
the request: the local SQLite file's (`local_tools`) for a store on a file,
the managed database's (`utils_managed`) for a store on PostgreSQL. Without
a bound store that tells, the host settings choose.
"""

from __future__ import annotations

import importlib
import json

import duckdb
import structlog

from velmora._engine import _core
from velmora._engine.components.actions.duckdb_extensions import connect_in_memory, connect_sealed, extension_file
from velmora._engine.shared.config import get_settings
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import loaded_numpy, transform_outside_quotes

logger = structlog.get_logger()

_SELECTION_KEYS = ("query_num", "action_type")


def select_antlr_actions(antlr_actions, criteria):
    """The actions whose "query_num" and "action_type" equal those of
    `criteria` (only the keys `criteria` holds count; with neither, none)."""
    keys = [key for key in _SELECTION_KEYS if key in criteria]
    if not keys:
        return []
    return [action for action in antlr_actions if all(action.get(key) == criteria.get(key) for key in keys)]


# Feature names of statement expressions, and of the listing a query gives
# (through a nested request).
feature_expressions_to_feature_names = _core.components.actions.feature_names.feature_expressions_to_feature_names
feature_names_from_query = _core.components.actions.feature_names.feature_names_from_query


def postprocess_query_sql(language, query_sql):
    if language == LanguageEnum.DATAFUSION:
        return transform_outside_quotes(query_sql, str.lower)
    return query_sql


def numpy_to_python_type(obj):
    numpy = loaded_numpy()
    if numpy is not None and isinstance(obj, numpy.ndarray):
        return obj.tolist()
    if isinstance(obj, dict):
        return {key: numpy_to_python_type(value) for key, value in obj.items()}
    if isinstance(obj, (list, tuple)):
        return [numpy_to_python_type(item) for item in obj]
    return obj


_LOCAL_TOOLS = "velmora._engine.components.actions.local_tools"
_MANAGED_TOOLS = "velmora._engine.components.actions.utils_managed"


def registry_db_utils():
    """The module of the registry-database utilities for the store bound to
    the request. A registry given on the command line or by the host is the
    one the request reads and writes: its connection must reach that same
    registry, whatever the process-wide setting says."""
    from velmora._engine.shared.context_state import get_registry_store

    store = get_registry_store()
    if store is not None:
        if getattr(store, "db_path", None) is not None:
            return importlib.import_module(_LOCAL_TOOLS)
        url = getattr(store, "bind_url", None)
        if url is not None and url.get_backend_name().startswith("postgresql"):
            return importlib.import_module(_MANAGED_TOOLS)
    if get_settings().registry_store == "sqlite":
        return importlib.import_module(_LOCAL_TOOLS)
    return importlib.import_module(_MANAGED_TOOLS)


def get_registry_db_prefix():
    return registry_db_utils().get_registry_db_prefix()


def setup_duckdb_connection():
    return registry_db_utils().setup_duckdb_connection()


def _extension_path_text(extension_name):
    path = extension_file(extension_name)
    return str(path) if path is not None else f"the package of {extension_name}"


def _ensure_extension_installed(extension_name):
    """Makes sure `extension_name` can be loaded: its file is in its pip
    package, or DuckDB already has it (built in). Nothing is downloaded."""
    if extension_name in _installed_extensions:
        return
    if extension_file(extension_name) is None:
        try:
            con = connect_in_memory()
            try:
                rows = con.execute(
                    "SELECT installed FROM duckdb_extensions() WHERE extension_name = ?", [extension_name]
                ).fetchall()
            finally:
                con.close()
        except duckdb.Error as error:
            raise RuntimeError("Could not install extension " + extension_name) from error
        if not rows or not rows[0][0]:
            raise RuntimeError("Could not install extension " + extension_name)
    _installed_extensions.add(extension_name)


def load_duckdb_extension(con, extension_name):
    _ensure_extension_installed(extension_name)
    path = extension_file(extension_name)
    if path is not None:
        try:
            con.execute("LOAD '" + str(path).replace("'", "''") + "'")
            return
        except duckdb.Error:
            pass
    try:
        con.execute("LOAD " + _quoted_identifier(extension_name))
    except duckdb.Error as error:
        raise RuntimeError(
            "Could not load extension " + extension_name + " from " + _extension_path_text(extension_name) + " or auto-load"
        ) from error


def _quoted_identifier(name):
    return '"' + name.replace('"', '""') + '"'


def setup_duckdb_connection_local():
    """A fresh in-memory connection for SQL the engine built from the
    request's text (constant formulas, listings over rows handed in): sealed,
    see duckdb_extensions."""
    return connect_sealed()


def _query_failed(sql_query, error):
    details = str(error)
    return ApplicationException(
        "DUCKDB-QUERY-FAILED",
        "An error occurred in the generated DuckDB query.\n\nQuery:\n" + sql_query + "\n\nError:\n" + details,
        extensions={"sql_query": sql_query, "error_details": details},
    )


def _records(con, sql_query):
    """One map per row, column name to value. Read from the rows themselves:
    through a data frame a NULL text or timestamp would come back as NaN."""
    try:
        result = con.execute(sql_query)
        names = [column[0] for column in result.description]
        return [dict(zip(names, row)) for row in result.fetchall()]
    except Exception as error:
        raise _query_failed(sql_query, error) from error


def _registrable(value):
    """A row value as the data-frame layer can hand it to DuckDB: a map as
    its JSON text, since maps of different keys in one column cannot share
    one DuckDB type."""
    return json.dumps(value, default=str) if isinstance(value, dict) else value


def query_duckdb(sql_query):
    return _records(setup_duckdb_connection(), sql_query)


def query_duckdb_values(sql_query):
    """The rows of `sql_query` with DuckDB's own values (dates as dates,
    decimals as decimals, lists and structs as lists and dicts), as the
    metaprogramming step writes them back as literals: on the request's
    connection, or without a registry bound to the request on a fresh sealed
    one, which has no registry rows to show."""
    from velmora._engine.shared.context_state import get_registry_store

    own = get_registry_store() is None
    con = setup_duckdb_connection_local() if own else setup_duckdb_connection()
    try:
        relation = con.sql(sql_query)
        # The language's TIMESTAMP is DuckDB's without a time zone (now()
        # gives one with it, which DuckDB hands over only through pytz).
        zoned = [name for name, kind in zip(relation.columns, relation.types) if str(kind) == _ZONED_TIMESTAMP]
        if zoned:
            casts = ", ".join(f"CAST({_quoted_identifier(name)} AS TIMESTAMP) AS {_quoted_identifier(name)}" for name in zoned)
            relation = con.sql(f"SELECT * REPLACE ({casts}) FROM ({sql_query}\n)")
        columns = relation.columns
        return [dict(zip(columns, row)) for row in relation.fetchall()]
    except Exception as error:
        raise _query_failed(sql_query, error) from error
    finally:
        if own:
            con.close()


_ZONED_TIMESTAMP = "TIMESTAMP WITH TIME ZONE"


def query_duckdb_local(sql_query):
    con = setup_duckdb_connection_local()
    try:
        return _records(con, sql_query)
    finally:
        con.close()


def query_dict_with_duckdb(data_dict, sql_query):
    # Loaded here, by the one action that needs a data frame: see loaded_numpy.
    import pandas

    con = setup_duckdb_connection_local()
    try:
        try:
            rows = [{key: _registrable(value) for key, value in row.items()} for row in data_dict]
            con.register("data_table", pandas.DataFrame(rows))
        except Exception as error:
            raise _query_failed(sql_query, error) from error
        records = _records(con, sql_query)
    finally:
        con.close()
    return numpy_to_python_type(records)


_installed_extensions: set[str] = set()
