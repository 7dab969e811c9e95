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
