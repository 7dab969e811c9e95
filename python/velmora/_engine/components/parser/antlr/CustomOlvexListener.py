"""The statement listener of the parse and its debug trace listener, kept by
the engine core: one depth-first walk turns every expression node into a
feature or token record in the walk's `GlobalListenerState` and every
statement into an action record. The engine's walker (`ParseTreeWalkerCpp`)
walks either road's tree with them."""

from enum import Enum

from velmora._engine import _core

# The default strategy is in place before any listener is made.
from velmora._engine.components.parser import parse_scopes as _parse_scopes  # noqa: F401
from velmora._engine.components.parser.antlr.state import GlobalListenerState  # noqa: F401

_listener = _core.components.parser.listener


class ParserLang(str, Enum):
    """The two kinds of tree a listener walks."""

    CPP = "cpp"
    PYTHON = "python"


get_canonical_type = _listener.get_canonical_type
get_operators_that_look_like_functions = _listener.get_operators_that_look_like_functions
get_bind_functions = _listener.get_bind_functions
safe_pop = _listener.safe_pop
is_terminal_node = _listener.is_terminal_node
DebugListener = _listener.DebugListener
get_error_locations = _listener.get_error_locations
get_error_locations_2 = _listener.get_error_locations_2
get_position_info = _listener.get_position_info
raise_user_exception = _listener.raise_user_exception
_find_feature_name = _listener._find_feature_name
raise_syntax_infringement = _listener.raise_syntax_infringement
_extract_position = _listener._extract_position
CustomOlvexListener = _listener.CustomOlvexListener
