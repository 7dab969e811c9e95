"""Requests through the engine's entry with a SQLite registry bound, as the
host sends them, and what the metaprogramming step recorded."""

import contextlib

from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context


@contextlib.contextmanager
def bound(store):
    """The store and its session bound to the requests of the block."""
    with cs.registry_store_scope(store), cs.registry_sql_session_scope(store.session):
        yield store


@contextlib.contextmanager
def local_registry(path):
    store = SQLiteRegistryStore(path)
    try:
        with bound(store):
            yield store
    finally:
        store.close()


def request(query, language=LanguageEnum.DUCKDB):
    """The outputs of one request's level; the context is cleared before it,
    keeping the caller and the registry bindings."""
    caller = cv_user_context.get(None)
    store, session = cs.get_registry_store(), cs.get_registry_sql_session()
    cs.reset_context_state()
    cv_user_context.set(caller or IdentityScope(id="tester", project_id="p1"))
    with cs.registry_store_scope(store), cs.registry_sql_session_scope(session):
        response = query_vl_helper(query, language, reference="default")
    return response["data"]["default"]
