"""Every store test runs on a SQLite file and on a PostgreSQL database."""

import pytest

from registry_support import RegistryDatabase


@pytest.fixture(params=["sqlite", "postgresql"])
def registry_db(request, tmp_path):
    if request.param == "sqlite":
        db = RegistryDatabase("sqlite", tmp_path / "registry.db")
        yield db
        db.close()
        return
    cluster = request.getfixturevalue("postgres_cluster")
    name = cluster.create_database()
    db = RegistryDatabase("postgresql", cluster.url(name))
    try:
        yield db
    finally:
        db.close()
        cluster.drop_database(name)


@pytest.fixture
def store(registry_db):
    return registry_db.open_store()


@pytest.fixture
def statement_requests(monkeypatch, registry_db):
    """Feature statements on `registry_db`: the request's DuckDB connection
    follows the store bound to the request, so the SHOW listing behind DROP
    and ALTER FEATURES runs over that registry."""
