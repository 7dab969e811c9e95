"""The registry in a local SQLite file, the embedded default.

One user, one file: by default "~/.velmora/registry.db". Every connection
runs in WAL mode, so the request's DuckDB connection can read the file (it
attaches `db_path` read-only) while the store's session writes. Processes
that write to the same file take turns: a writer waits for the file's write
lock (the driver's busy timeout) rather than failing at once.
"""

from pathlib import Path

from sqlalchemy import URL, create_engine, event
from sqlalchemy.orm import Session

from velmora._engine.components.registry.alchemy_registry import DatabaseRegistryStore, create_registry_tables

__all__ = ["DEFAULT_DB_PATH", "SQLiteRegistryStore"]

DEFAULT_DB_PATH = "~/.velmora/registry.db"


def _set_sqlite_pragma(dbapi_connection, connection_record):
    cursor = dbapi_connection.cursor()
    try:
        cursor.execute("PRAGMA journal_mode=WAL")
    finally:
        cursor.close()


class SQLiteRegistryStore(DatabaseRegistryStore):
    """The registry store on the SQLite file `db_path` (created with its
    folder and tables when missing). The store owns its engine and session;
    the host ends them with `close`."""

    def __init__(self, db_path=DEFAULT_DB_PATH):
        path = Path(db_path).expanduser().resolve()
        path.parent.mkdir(parents=True, exist_ok=True)
        # Built from its parts: in URL text a "?", "#" or "%" of the path would
        # be read as a query, a fragment or an escape, and open another file.
        engine = create_engine(URL.create("sqlite", database=str(path)), echo=False)
        event.listen(engine, "connect", _set_sqlite_pragma)
        try:
            create_registry_tables(engine)
        except BaseException:
            engine.dispose()
            raise
        super().__init__(Session(engine))
        self._engine = engine
        self.db_path = str(path)
