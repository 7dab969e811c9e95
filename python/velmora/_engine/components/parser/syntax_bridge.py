"""The native parser bridge: a query's text in, its statements out.

`parse_actions` cleans the text, parses it natively, walks the tree with the
statement listener and returns `Success(AntlrActions)`, or `Failure` holding
the `UserException` that stopped the parse. The whole road runs in the
engine core; the tree classes here are views of the core's tree, made only
when asked for.
"""

import os
import sys
from typing import Union

import structlog
from antlr4.tree.Tree import ParseTreeListener
from antlr4.tree.Tree import TerminalNode as AntlrTerminalNode  # noqa: F401
from opentelemetry import trace
from returns.result import Failure, Result, Success

from velmora._engine import _core
from velmora._engine.components.parser import _native
from velmora._engine.components.parser.antlr.models import AntlrActions, ParserOpts
from velmora._engine.components.parser.antlr.state import GlobalListenerState  # noqa: F401
from velmora._engine.components.parser.debugger import get_antlr_debugger  # noqa: F401
from velmora._engine.components.parser.parse_scopes import CppContexts  # noqa: F401
from velmora._engine.components.parser.utils import clean_query  # noqa: F401
from velmora._engine.components.parser.utils_cpp import ast_node_to_dict  # noqa: F401
from velmora._engine.datamodel.misc.models import Location  # noqa: F401
from velmora._engine.shared.context_state import add_output_data  # noqa: F401
from velmora._engine.shared.exceptions import UserException

native_syntax = _native.native_syntax
_impl = _core.components.parser.syntax_bridge

# The library folder; the runtime is found through the modules' run path, so
# the library search variable is only read, never changed.
_antlr_dir = _native._antlr_dir
_ld_key = "DYLD_LIBRARY_PATH" if sys.platform == "darwin" else "LD_LIBRARY_PATH"
_prev = os.environ.get(_ld_key, "")

logger = structlog.get_logger()
tracer = trace.get_tracer(__name__)

logger.info(f"Loading the native ANTLR parser module, compiled {native_syntax.__compiled__} UTC")

Token = _impl.Token
CppNode = native_syntax.ASTNode
_parse_error_to_dict = _impl._parse_error_to_dict
_hidden_token_to_dict = _impl._hidden_token_to_dict
_DIRECTIVE_KEYWORDS = _impl._DIRECTIVE_KEYWORDS
_is_directive_comment = _impl._is_directive_comment
_extract_comment_tokens = _impl._extract_comment_tokens
_parse_error_to_location = _impl._parse_error_to_location
TreeNode = _impl.TreeNode
TerminalNode = _impl.TerminalNode
ErrorNode = _impl.ErrorNode
CppWalkListener = Union[ParseTreeListener, object]
ParseTreeWalkerCpp = _impl.ParseTreeWalkerCpp
build_tree = _impl.build_tree
parse_query = _impl.parse_query
build_actions = _impl.build_actions


def parse_actions(query: str, opts: ParserOpts) -> Result[AntlrActions, UserException]:
    try:
        return Success(_impl.parse_actions_or_raise(query, opts))
    except UserException as error:
        return Failure(error)
