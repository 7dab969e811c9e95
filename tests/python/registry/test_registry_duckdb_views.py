"""The engine's own DuckDB queries over the registry: the request connection
shows the caller's project's stored features under registry_db, on the local
file and on PostgreSQL alike, copied once per request."""

import contextvars

import pytest

from registry_support import container, create, feature, project

from velmora._engine.components.actions import local_tools, utils_managed
from velmora._engine.components.actions import utils
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.context_state import cv_duckdb_connection, registry_store_scope, reset_context_state
from velmora._engine.shared.exceptions import ApplicationException



def _in_fresh_context(function, *args):
    return contextvars.copy_context().run(function, *args)


def test_request_connection_shows_the_projects_stored_features_once_per_request(registry_db, store):
    with project("p1"):
        create(store, feature("VL.S.A"), feature("VL.S.B", dependencies={"VL.S.A": 1}))
    with project("p2"):
        create(store, feature("VL.S.OTHER"))

    def request():
        with project("p1"), registry_store_scope(store):
            first = utils.query_duckdb("SELECT name, project_id FROM registry_db.FEATURES ORDER BY name")
            con = cv_duckdb_connection.get()
            second = utils.query_duckdb("SELECT count(*) AS n, min(project_id) AS p FROM registry_db.FEATURES_COMPUTED")
            assert cv_duckdb_connection.get() is con
            # Only the copied rows: the registry itself is not attached.
            databases = {row["database_name"] for row in utils.query_duckdb("SELECT database_name FROM duckdb_databases()")}
            types = dict(con.execute(
                "SELECT column_name, data_type FROM duckdb_columns() WHERE table_name = 'FEATURES'").fetchall())
            reset_context_state()
            assert cv_duckdb_connection.get() is None
            return first, second, databases, types

    first, second, databases, types = _in_fresh_context(request)
    assert [(row["name"], row["project_id"]) for row in first] == [("VL.S.A", "p1"), ("VL.S.B", "p1")]
    assert (second[0]["n"], second[0]["p"]) == (2, "p1")
    assert databases == {"memory", "system", "temp"}
    # Each column keeps the type the registry's scanner gives it.
    assert types["position"] == "DOUBLE" and types["created_at"].startswith("TIMESTAMP")
    assert len(registry_db.dump()["features"]) == 3


def test_registry_file_path_with_a_quote_attaches(tmp_path):
    store = SQLiteRegistryStore(tmp_path / "it's here" / "registry.db")
    try:
        with project("p1"):
            create(store, feature("VL.S.A"))

        def request():
            with project("p1"), registry_store_scope(store):
                return local_tools.setup_duckdb_connection().execute("SELECT name FROM registry_db.FEATURES").fetchall()

        assert _in_fresh_context(request) == [("VL.S.A",)]
    finally:
        store.close()


def test_setup_without_a_store_fails_and_keeps_nothing(tmp_path):
    store = SQLiteRegistryStore(tmp_path / "registry.db")

    def request():
        with pytest.raises(ApplicationException) as raised:
            local_tools.setup_duckdb_connection()
        assert (raised.value.code, raised.value.message) == (
            "LOCAL_REGISTRY_NOT_INITIALIZED",
            "Local registry has not been initialized yet.",
        )
        assert cv_duckdb_connection.get() is None
        with registry_store_scope(store):
            assert local_tools.setup_duckdb_connection() is cv_duckdb_connection.get()
        reset_context_state()

    try:
        _in_fresh_context(request)
    finally:
        store.close()


def test_managed_connection_failure_never_shows_the_password(postgres_cluster):
    url = postgres_cluster.url("postgres").set(password="s3cret-Pa55", database="no_such_database")

    class Store:
        bind_url = url

    def request():
        with registry_store_scope(Store()):
            with pytest.raises(ApplicationException) as raised:
                utils_managed.setup_duckdb_connection()
        return raised.value

    error = _in_fresh_context(request)
    assert error.code == "DATABASE_CONNECTION_FAILED"
    assert "s3cret" not in error.message and "***" in error.message
    assert error.__cause__ is None and error.__suppress_context__


def test_libpq_text_quotes_every_value():
    from sqlalchemy import URL

    url = URL.create("postgresql+psycopg", username="u", password="a b'c\\d", database="db", query={"host": "/tmp/x y"})
    assert utils_managed.libpq_conninfo(url) == "dbname='db' user='u' password='a b\\'c\\\\d' host='/tmp/x y'"
