"""The FORMAT statement and the formatting of a query before it runs.

`format_features(actions, language, feature_details_from_antlr_actions,
query="", options=None, debug_mode=False, reference=None,
features_non_affected=None, transform_funcs=None)` answers FORMAT with one
literal row holding the query's SELECT statements laid out again (options
"WIDTH", "ESCAPED", "FIX" of the last FORMAT statement), or, for a query that
cannot be formatted, the reason in a comment followed by the query.

`get_formatted_query(actions, feature_details_from_antlr_actions, width=80,
escaped=False, options=None, fix_strict=False)` returns that text, or None
when there is nothing to format.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_a = _core.components.actions

_BIND_FUNCTIONS = _a._BIND_FUNCTIONS
_UNNAMED_PREFIXES = _a._UNNAMED_PREFIXES
_RESOLVED_FUNCTIONS = _a._RESOLVED_FUNCTIONS

format_features = _a.format_features
get_formatted_query = _a.get_formatted_query
_formatting_unsupported_reason = _a._formatting_unsupported_reason
_build_clause_lists = _a._build_clause_lists
_build_query_attributes_for_action = _a._build_query_attributes_for_action

__all__ = ["format_features", "get_formatted_query"]
