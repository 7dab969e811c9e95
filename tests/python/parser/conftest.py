import pytest

from velmora._engine.components.parser import syntax_bridge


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
