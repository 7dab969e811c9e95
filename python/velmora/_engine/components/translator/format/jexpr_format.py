"""Expressions of the request's features back into layout documents.

`jexpr_format_factory(local_features)` gives the renderer `jexpr_fn(node, *,
top_level=False, ctx=CTX_ROOT)`: literals and identifiers print as written,
a feature written inline (a generated name) or the top-level node prints as
its definition: through the formatting function its catalogue entry names,
parenthesised where the precedence rule asks, or in the functional or chained
call form. Credentials in connection forms are masked unless the renderer is
made with ``mask_credentials=False`` (the FORMAT of the user's own text).

`_call_formatting_function(fn, recurse, p, ne, local_features,
stylistic_form, chaining_operator, stylistic_details)` calls one formatting
function; a host callable gets the details when its signature takes
``stylistic_details`` (read once per callable, kept in
`_ACCEPTS_KWARGS_CACHE`).
"""

from velmora._engine import _core
from velmora._engine.components.translator.format import precedence as _precedence  # noqa: F401

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_format = _core.format

jexpr_format_factory = _format.jexpr_format_factory
_jexpr_format = _format._jexpr_format
_call_formatting_function = _format._call_formatting_function
_ACCEPTS_KWARGS_CACHE = _format._ACCEPTS_KWARGS_CACHE
_quote_identifier = _format._quote_identifier
_build_function_doc = _format._build_function_doc
_jexpr_recurse = _format._jexpr_recurse
_feature_param_by_name = _format._feature_param_by_name
_expr_is_nonempty = _format._expr_is_nonempty
_get_positions = _format._get_positions
_display_function_name = _format._display_function_name
_build_functional = _format._build_functional
_build_chained = _format._build_chained
_collect_args = _format._collect_args

__all__ = ["jexpr_format_factory"]
