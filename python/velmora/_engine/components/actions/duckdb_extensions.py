"""Where the engine's DuckDB extensions come from, and the sealed connections
on which the engine runs SQL of its own.

Extensions are native code loaded into the process, so they come only from
the pinned pip packages installed with the engine (`duckdb-ext-NAME`, whose
files are as trusted as the engine's own), never downloaded at run time and
never read from a shared folder that another user could write.

SQL that the engine runs by itself while it translates (a source
connection's configuration, constant formulas, listings) is built from the
request's text, so it runs sealed: no file, folder, network or database
outside the connection, no extension, and settings that SQL cannot change
back. An extension keeps its own functions once loaded (the SQLite scanner
reads any file even with external access off), so a sealed connection never
loads one: what it must read from a registry is read on a private connection
and copied in.
"""

from __future__ import annotations

import functools
import importlib.metadata
from pathlib import Path

import duckdb

# DuckDB names an extension after its scanner; the pip package after the engine.
_PACKAGE_OF = {"sqlite_scanner": "sqlite", "postgres_scanner": "postgres"}

# Connections the engine opens never fetch or auto-load extensions by themselves.
CONNECTION_CONFIG = {"autoinstall_known_extensions": "false", "autoload_known_extensions": "false"}


@functools.cache
def extension_file(extension_name: str) -> Path | None:
    """The extension's file for the running DuckDB release, from its pip
    package; None when no installed package holds it."""
    package = "duckdb-ext-" + _PACKAGE_OF.get(extension_name, extension_name)
    try:
        dist = importlib.metadata.distribution(package)
    except importlib.metadata.PackageNotFoundError:
        return None
    wanted = f"/v{duckdb.__version__}/"
    for file in dist.files or ():
        text = "/" + str(file)
        if text.endswith(f"/{extension_name}.duckdb_extension") and wanted in text:
            return Path(dist.locate_file(file)).resolve()
    return None


# DuckDB keeps its temporary folder (".tmp" below the working folder) open
# to reads and writes even without external access; the engine's queries are
# small and spill nothing, so a sealed connection has none.
SEALED_CONFIG = {"enable_external_access": "false", "lock_configuration": "true", "temp_directory": ""}


def connect_in_memory(**settings: str) -> duckdb.DuckDBPyConnection:
    """A fresh in-memory connection with the engine's settings, and `settings`
    on top of them."""
    return duckdb.connect(":memory:", config={**CONNECTION_CONFIG, **settings})


def connect_sealed() -> duckdb.DuckDBPyConnection:
    """A fresh in-memory connection that reaches nothing outside itself."""
    return connect_in_memory(**SEALED_CONFIG)
