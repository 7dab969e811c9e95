import pytest

from velmora._engine.shared.context_state import reset_context_state


@pytest.fixture(autouse=True)
def fresh_request():
    reset_context_state()
    yield
    reset_context_state()
