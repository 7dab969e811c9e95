import pytest

from query_support import ensure_library
from velmora._engine.shared.context_state import reset_context_state


@pytest.fixture(autouse=True)
def fresh_request():
    ensure_library()
    reset_context_state()
    yield
    reset_context_state()
