"""The interpreter-side parse path: the generated Python lexer and parser on
the interpreter's ANTLR runtime, the same statement listener as the native
road.

The runtime's tree is read once into the engine's tree and walked there with
the interpreter-side strategy, so both roads give the same records. The
parser's trace goes to a buffer given to the parser itself; the process's
standard output is never replaced.
"""

import io
import time

import structlog
from antlr4 import CommonTokenStream, InputStream
from opentelemetry import trace

from velmora._engine import _core
from velmora._engine.components.parser.antlr.CustomOlvexErrorListener import CustomOlvexErrorListener
from velmora._engine.components.parser.antlr.models import AntlrAction
from velmora._engine.components.parser.antlr.state import GlobalListenerState  # noqa: F401
from velmora._engine.components.parser.utils import clean_query
from velmora._engine.ext.olvex.generated.OlvexLexer import OlvexLexer
from velmora._engine.ext.olvex.generated.OlvexParser import OlvexParser
from velmora._engine.shared.exceptions import ApplicationException

_bridge = _core.components.parser.syntax_bridge

logger = structlog.get_logger()
tracer = trace.get_tracer(__name__)


@tracer.start_as_current_span("parse_query_py")
def parse_query(query, debug_mode=False):
    if not isinstance(debug_mode, bool):
        raise TypeError(f"debug_mode must be a bool, not {type(debug_mode).__name__}")
    original, query = query, clean_query(query)
    captured = io.StringIO()
    try:
        started = time.time()
        lexer = OlvexLexer(InputStream(query))
        tokens = CommonTokenStream(lexer)
        parser = OlvexParser(tokens, output=captured)
        if debug_mode:
            tokens.fill()
            for token in tokens.tokens:
                logger.debug(f"Token {token.type}: {token.text}")
            parser.setTrace(True)
        else:
            parser.setTrace(False)
            lexer.removeErrorListeners()
            parser.removeErrorListeners()
        error_listener = CustomOlvexErrorListener()
        lexer.addErrorListener(error_listener)
        parser.addErrorListener(error_listener)
        tree = parser.multiStatement()
        logger.info(f"PY - Time to get the nodes and build the tree: {time.time() - started}")

        started = time.time()
        actions, debug_log = _bridge.walk_runtime_tree(tree, query, debug_mode, original)
        logger.info(f"PY - Time to walk the tree: {time.time() - started}")
        if error_listener.get_errors():
            errors = error_listener.get_errors()
            logger.debug("Error while parsing olVex", extra={"errors": errors})
            raise ApplicationException("ERROR-WHILE-PARSING-OLVEX", f"Error while parsing olVex errors={errors!r}")
    except RecursionError as exc:
        # The generated parser recurses once per nesting level of the text.
        logger.debug("Exception while parsing olVex", extra={"exception": exc})
        raise ApplicationException(
            "ERROR-WHILE-PARSING-OLVEX", "Error while parsing olVex: the text nests deeper than the parser can follow"
        ) from exc
    except Exception as exc:
        logger.debug("Exception while parsing olVex", extra={"exception": exc})
        raise
    if debug_mode and captured.getvalue():
        logger.info("Antlr trace captured when debug_mode=True", extra={"trace": captured.getvalue()})
    return [AntlrAction.from_dict(action) for action in actions], debug_log
