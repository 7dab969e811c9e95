import sys
from pathlib import Path

import pytest

from velmora._engine.shared.context_state import reset_context_state

# The fetch tests' helpers take a query from Olvex text to the fetch driver.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "fetch"))


@pytest.fixture(autouse=True)
def fresh_request():
    reset_context_state()
    yield
    reset_context_state()
