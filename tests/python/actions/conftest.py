import pytest

from velmora._engine.shared.context_state import reset_context_state, set_output_data_stack


@pytest.fixture(autouse=True)
def in_request():
    """Each test is one request whose output level "default" is open."""
    reset_context_state()
    set_output_data_stack("default")
    yield
    reset_context_state()
