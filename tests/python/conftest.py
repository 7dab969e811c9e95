import pytest

from postgres_cluster import PostgresCluster


@pytest.fixture(scope="session")
def postgres_cluster():
    """One PostgreSQL cluster for the whole run, started on first use. A
    cluster that cannot start fails the tests that need it."""
    cluster = PostgresCluster()
    try:
        yield cluster.start()
    finally:
        cluster.stop()


@pytest.fixture
def duckdb_con():
    """An in-memory DuckDB connection with the SQLite scanner loaded from its
    pip package (sql_support.duckdb_connection)."""
    from sql_support import duckdb_connection

    con = duckdb_connection()
    try:
        yield con
    finally:
        con.close()


@pytest.fixture
def datafusion_ctx():
    """A fresh DataFusion session."""
    import datafusion

    return datafusion.SessionContext()
