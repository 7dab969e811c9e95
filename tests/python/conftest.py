import contextvars

import pytest

from postgres_cluster import PostgresCluster

from velmora._engine.shared import context_state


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


@pytest.fixture
def in_request():
    """Runs a body in a context of its own with the output level "default"
    and returns its result and the outputs it wrote there."""

    def run(body):
        def scoped():
            context_state.set_output_data_stack("default")
            result = body()
            return result, dict(context_state.get_output_data().get("default", {}))

        return contextvars.Context().run(scoped)

    return run
