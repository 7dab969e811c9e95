"""What the statement listener learns during one walk: the action records and
the value store, kept by the engine core."""

from velmora._engine import _core

# The default strategy (and, with it, the access methods of the runtime's
# contexts) is in place before any state is made.
from velmora._engine.components.parser import parse_scopes as _parse_scopes  # noqa: F401

GlobalListenerState = _core.components.parser.antlr_state.GlobalListenerState
