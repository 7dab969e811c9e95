import contextvars

import pytest
from builder_support import ROADS, register_catalogue

from velmora._engine.shared import context_state


@pytest.fixture(scope="session", autouse=True)
def catalogue():
    register_catalogue()


@pytest.fixture(params=ROADS, ids=["native", "interpreter"])
def parse(request):
    """Parses a query into its actions on one of the two roads."""
    return request.param


@pytest.fixture
def in_request():
    """Runs a body in a context of its own with the output level "default"
    and returns its result and the outputs it wrote there."""

    def run(body):
        def scoped():
            context_state.set_output_data_stack("default")
            result = body()
            return result, dict(context_state.get_output_data().get("default", {}))

        return contextvars.Context().run(scoped)

    return run
