import pytest

from velmora.cli import load_catalogue
from velmora._engine.shared.context_state import reset_context_state, set_output_data_stack
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

load_catalogue()


@pytest.fixture(autouse=True)
def caller():
    """Each test is one caller's fresh request context, its level "default" open."""
    reset_context_state()
    token = cv_user_context.set(IdentityScope(id="tester", project_id="p1"))
    set_output_data_stack("default")
    yield
    cv_user_context.reset(token)
    reset_context_state()
