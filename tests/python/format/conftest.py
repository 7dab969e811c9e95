import pytest
from format_support import Features

from velmora._engine.shared.context_state import reset_context_state


@pytest.fixture
def features():
    """A fresh container; the entries it registers are dropped afterwards."""
    reset_context_state()
    yield Features()
    reset_context_state()
