"""What the tests of outputs written when first read share: the error-free
DuckDB case files, a registry store for a module's requests, a request run
with deferral on or off, and the entries of one output name that a response's
levels hold, as stored and not read."""

import contextvars

import pytest

from velmora._engine import _core
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.output_level import OutputLevel
from velmora._engine.shared.user_context_state import cv_user_context

from case_files import all_cases
from velmora.cli import load_catalogue

load_catalogue()
CASES = [case for case in all_cases() if case.error is None and "duckdb" in case.dialects]


@pytest.fixture(scope="module")
def store(tmp_path_factory):
    store = SQLiteRegistryStore(tmp_path_factory.mktemp("late") / "registry.db")
    yield store
    store.close()


def respond(store, text, deferred=True, **arguments):
    def run():
        cv_user_context.set(IdentityScope(id="late", project_id="late"))
        with registry_store_scope(store):
            try:
                return query_vl_helper(text, LanguageEnum.DUCKDB, reference="default", **arguments)
            finally:
                reset_context_state()

    previous = _core.shared.set_output_deferral(deferred)
    try:
        return contextvars.copy_context().run(run)
    finally:
        _core.shared.set_output_deferral(previous)


def stored_outputs(response, name):
    """(level, name, what the level holds) of every output of `name` (or of
    `name` with a drawn suffix), without reading it."""
    return [(ns, key, dict.__getitem__(level, key)) for ns, level in response["data"].items()
            if isinstance(level, OutputLevel) for key in dict.keys(level)
            if key == name or key.startswith(name + "_")]
