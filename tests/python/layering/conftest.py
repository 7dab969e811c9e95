import pytest

from layering_support import CountingStore, ensure_library
from velmora._engine.shared.context_state import registry_store_scope, reset_context_state


@pytest.fixture(autouse=True)
def fresh_request():
    ensure_library()
    reset_context_state()
    yield
    reset_context_state()


@pytest.fixture
def store(tmp_path):
    """A counting SQLite registry, bound to the request for the test."""
    s = CountingStore(tmp_path / "registry.db")
    with registry_store_scope(s):
        yield s
    s.close()
