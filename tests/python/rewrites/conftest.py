import sys
from pathlib import Path

import pytest

from velmora._engine.shared.context_state import reset_context_state

# The Olvex-to-container helpers of the fetch driver's tests and the
# hand-built containers of the query writer's.
for helpers in ("fetch", "query"):
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent / helpers))


@pytest.fixture(autouse=True)
def fresh_request():
    reset_context_state()
    yield
    reset_context_state()
