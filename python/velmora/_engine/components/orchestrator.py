"""The engine's entry: one Olvex text in, one response dictionary out.

- `query_vl_helper(query, language, debug_mode=False, options=None,
  reference=None, features_non_affected=None, transform_funcs=None)`: runs one
  request and returns {"data": the output data by reference, "errors": None,
  "debug_mode": ..., "reference": the request's dotted reference}.
- `exec_query(antlr_actions, language, query, ...)`: the statement pipeline
  of parsed statements (called by `query_vl_helper`).
- `safe_query_vl_helper(*args, **kwargs)`: the same entry for the engine's own
  nested requests; any failure becomes the `UserException`
  "INTERNAL-NESTED-QUERY-FAILED" naming the reference, the cause and the text.
- `get_details_from_response(response, reference=None)`: the outputs of the
  level a response names.
- `_log_format_compare(original, formatted)`: appends the texts that
  format-before-execution compares to the files under `_FORMAT_COMPARE_DIR`.

The request road runs in the engine core; this module re-exports it and
wraps host callables with the nested-request error handling.
"""

import functools

import structlog
from opentelemetry import trace

from velmora._engine import _core
from velmora._engine.components.actions import utils as _utils  # noqa: F401  (the DuckDB utilities the actions use)
from velmora._engine.components.parser import syntax_bridge  # noqa: F401  (the parse deliverable)
from velmora._engine.components.translator import fetch as _fetch  # noqa: F401  (the fetch deliverable)
from velmora._engine.shared import enums as _enums  # noqa: F401  (members cross as LanguageEnum)
from velmora._engine.shared.exceptions import ApplicationException, UserException

logger = structlog.get_logger()
tracer = trace.get_tracer(__name__)

_m = _core.components.orchestrator

_FORMAT_COMPARE_DIR = _m._FORMAT_COMPARE_DIR

query_vl_helper = _m.query_vl_helper
exec_query = _m.exec_query
get_details_from_response = _m.get_details_from_response
_log_format_compare = _m._log_format_compare


def _error_text(error):
    # The engine's errors print as nothing of their own: name the code and message.
    if isinstance(error, (UserException, ApplicationException)):
        return f"{error.code}: {error.message}"
    return str(error)


def _with_query_error_handling_wrapper(func, *args, **kwargs):
    reference = args[4] if len(args) >= 5 else kwargs.get("reference")
    try:
        return func(*args, **dict(kwargs))
    except Exception as error:
        query = args[0] if args else kwargs.get("query")
        raise _m._nested_query_failure(reference, query, _error_text(error))


def with_query_error_handling(func):
    @functools.wraps(func)
    def wrapper(*args, **kwargs):
        return _with_query_error_handling_wrapper(func, *args, **kwargs)

    return wrapper


def safe_query_vl_helper(*args, **kwargs):
    response = query_vl_helper(*args, **dict(kwargs))
    if not isinstance(response, dict):
        raise TypeError(f"query_vl_helper must return a dict, not {type(response).__name__}")
    return response


safe_query_vl_helper = with_query_error_handling(safe_query_vl_helper)
