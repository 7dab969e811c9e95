import contextvars

import pytest

from velmora._engine.components.parser import syntax_bridge
from velmora._engine.shared import context_state


@pytest.fixture
def in_request():
    """Runs a body in a context of its own with the output level "default"
    and returns the outputs the body wrote there."""

    def run(body):
        def scoped():
            context_state.set_output_data_stack("default")
            result = body()
            return result, dict(context_state.get_output_data().get("default", {}))

        return contextvars.Context().run(scoped)

    return run


@pytest.fixture
def statement_listener():
    """Registers a host class as the statement listener of both parse roads
    for one test."""
    registered = []

    def register(listener_class):
        syntax_bridge._impl.set_host_statement_listener(listener_class)
        registered.append(listener_class)

    yield register
    syntax_bridge._impl.set_host_statement_listener(None)
