"""Bind-keyset tokens through the request entry: the KEYSET features stored
in the registry (a SQLite file and PostgreSQL) bind the query's keys, and
the lookup reads the caller's project alone, every one of its keysets."""

import contextvars

import pytest

from sql_support import duckdb_rows
from velmora._engine.components.meta import meta
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

import statement_support  # noqa: F401  (registers the catalogue the statements call)

# The request's DuckDB connection over the database of the test.
pytestmark = pytest.mark.usefixtures("statement_requests")


def in_request(store, project, work):
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id=project))
        try:
            with cs.registry_store_scope(store), cs.registry_sql_session_scope(store.session):
                return work()
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def request(store, query, project):
    def work():
        response = query_vl_helper(query, L.DUCKDB, reference="default")
        return response["data"]["default"]

    return in_request(store, project, work)


def keysets(*definitions):
    return "CREATE FEATURES IN VL.S AS SELECT CUSTOMER := ENTITY(), " + ", ".join(definitions)


BOUND = "WITH c := INPUT(BIGINT) SELECT c, c * 10 AS x FOR c := @bind_keyset(ACTIVE, customer, 1 + 2)"


def test_a_token_is_bound_by_the_keyset_of_the_callers_project(registry_db):
    store = registry_db.open_store()
    request(store, keysets("K := KEYSET('active', CUSTOMER, 'SELECT i AS c FROM range(0, 10) t(i) WHERE i < $1')"), "p1")
    # Another project's keyset of the same name and entity is never seen.
    request(store, keysets("K := KEYSET('ACTIVE', CUSTOMER, 'SELECT 42 AS c')"), "p2")
    level = request(store, BOUND, "p1")
    assert level["query_meta_transformation"]["query_after_bind_keyset"] == (
        "WITH C := INPUT(BIGINT) SELECT C, C * 10 AS X FOR C := BIND_SQL(SELECT i AS c FROM range(0, 10) t(i) WHERE i < 3)")
    assert duckdb_rows(level["query_sql"]) == [(0, 0), (1, 10), (2, 20)]
    assert duckdb_rows(request(store, BOUND, "p2")["query_sql"]) == [(42, 420)]
    with pytest.raises(UserException) as refused:
        request(store, BOUND, "p3")
    assert refused.value.code == "META-BIND-KEYSET-NOT-FOUND"


def test_several_keysets_give_one_query_block_each(registry_db):
    store = registry_db.open_store()
    request(store, keysets("A := KEYSET('active', CUSTOMER, 'SELECT i AS c FROM range(0, 2) t(i)', ARRAY['t'])",
                           "B := KEYSET('active', CUSTOMER, 'SELECT $1 AS c', ARRAY['u', 'v'])"), "p1")
    level = request(store, BOUND, "p1")
    assert level["query_meta_transformation"]["query_after_bind_keyset"].endswith(
        "FOR C := BIND_SQL_OR(QUERY (SELECT i AS c FROM range(0, 2) t(i)) FOR TABLE t, "
        "QUERY (SELECT 3 AS c) FOR TABLES (u, v))")
    assert sorted(duckdb_rows(level["query_sql"])) == [(0, 0), (1, 10)]


def test_every_keyset_of_the_project_is_read(registry_db):
    store = registry_db.open_store()
    names = [f"K{n:03}" for n in range(1, 106)]
    request(store, keysets(*(f"{name} := KEYSET('{name}', CUSTOMER, 'SELECT {n} AS c')"
                             for n, name in enumerate(names, start=1))), "p1")
    found = in_request(store, "p1", lambda: [meta.lookup_all_keysets_from_registry(name, "customer") for name in names])
    assert found == [[(f"SELECT {n} AS c", [])] for n in range(1, 106)]


def test_a_request_whose_metaprogramming_step_reads_the_registry_ends_what_it_read_in(registry_db):
    """The keysets are read through the request's session before its
    statements are known. A request that then writes nothing ends that read
    as it ends its own: on PostgreSQL the read's transaction stayed open, and
    every later request of the store read without a snapshot."""
    store = registry_db.open_store()
    request(store, keysets("K := KEYSET('active', CUSTOMER, 'SELECT i AS c FROM range(0, 10) t(i) WHERE i < $1')"), "p1")
    reader = registry_db.open_store()
    assert duckdb_rows(request(reader, BOUND, "p1")["query_sql"]) == [(0, 0), (1, 10), (2, 20)]
    assert not reader.session.in_transaction()
    # A writer whose step read the keysets stores its definitions in a transaction of its own.
    written = request(reader, "CREATE FEATURES IN VL.T AS SELECT N := 1 + 2 FOR c := @bind_keyset(ACTIVE, customer, 1)", "p1")
    assert written["features_result"]["VL.T.N"][0] == "CREATED"
    reader.commit()
    assert registry_db.execute("SELECT count(*) FROM features WHERE name = 'VL.T.N'") == [(1,)]
