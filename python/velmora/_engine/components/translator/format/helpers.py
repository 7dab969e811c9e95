"""The formatting functions of the function catalogue.

A catalogue entry's ``formatting_function`` is one of the ``format_*``
functions below or the product of a factory (``binary_op``, ``between_like``,
``format_aggregation``, ...), which binds the family's configuration. Each is
called as ``fn(recurse, p, ne, local_features, stylistic_form,
chaining_operator)`` and returns a `Doc`; ``format_row_constructor``,
``format_array_constructor``, ``format_concat_fn`` and the products of
``binary_op`` also take ``stylistic_details`` by keyword.
"""

from collections.abc import Callable
from typing import Any

from velmora._engine import _core
from velmora._engine.components.translator.format import precedence as _precedence  # noqa: F401

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_format = _core.format

Doc = _format.Doc
FormattingFunction = _format.FormattingFunction

# The callback types of the calling convention.
Recurse = Callable[..., Doc]
P = Callable[[str], Any]
Ne = Callable[[Any], bool]
FormattingFn = Callable[..., Doc]

# Factories: each returns a formatting function with its configuration bound.
Prec = _precedence.Prec


def binary_op(symbol, *, has_digits=False, prec=Prec.ATOM):
    """Infix symbol operator over "expr1" and "expr2" (and the decimal places
    "digits" of the comparisons when `has_digits`)."""
    return _format.binary_op(symbol, has_digits=has_digits, prec=prec)


def binary_op_named(symbol, left, right, *, prec=Prec.ATOM):
    """Infix symbol operator over the parameters `left` and `right`."""
    return _format.binary_op_named(symbol, left, right, prec=prec)


def binary_keyword(keyword, left="expr1", right="expr2", *, prec=Prec.ATOM):
    """Infix keyword operator (AND, LIKE, ...)."""
    return _format.binary_keyword(keyword, left, right, prec=prec)


def unary_prefix(keyword, param="expr1", *, prec=Prec.ATOM):
    """Prefix keyword or symbol, followed by one blank and the operand."""
    return _format.unary_prefix(keyword, param, prec=prec)


def postfix_keyword(keyword, param="expr", *, prec=Prec.ATOM):
    """The operand followed by a keyword."""
    return _format.postfix_keyword(keyword, param, prec=prec)


def postfix_keyword_typed(keyword, *, prec=Prec.ATOM):
    """The operand followed by a keyword and, when given, "::" and the type."""
    return _format.postfix_keyword_typed(keyword, prec=prec)


def between_like(keyword="BETWEEN", *, prec=Prec.PREDICATE):
    """x BETWEEN lower AND upper (with decimal places when given)."""
    return _format.between_like(keyword, prec=prec)


def like_keyword(keyword, *, prec=Prec.PREDICATE):
    """x LIKE pattern, then ESCAPE and the escape character when given."""
    return _format.like_keyword(keyword, prec=prec)


def in_list_like(keyword="IN", *, prec=Prec.PREDICATE):
    """x IN (items)."""
    return _format.in_list_like(keyword, prec=prec)


cast_like = _format.cast_like
format_variadic_op = _format.format_variadic_op
format_index_function = _format.format_index_function
format_source_with_properties = _format.format_source_with_properties
format_aggregation = _format.format_aggregation
format_window_function = _format.format_window_function

# Formatting functions.
format_case_when = _format.format_case_when
format_case_when_value = _format.format_case_when_value
format_parenthesized = _format.format_parenthesized
format_backtick_constructor = _format.format_backtick_constructor
format_extract = _format.format_extract
format_external_sql = _format.format_external_sql
format_input = _format.format_input
format_eval_const = _format.format_eval_const
format_related = _format.format_related
format_variant = _format.format_variant
format_macro = _format.format_macro
format_extend = _format.format_extend
format_carry = _format.format_carry
format_row_constructor = _format.format_row_constructor
format_array_constructor = _format.format_array_constructor
format_element_at_pos = _format.format_element_at_pos
format_elements_at_pos = _format.format_elements_at_pos
format_slice_end = _format.format_slice_end
format_concat_fn = _format.format_concat_fn
format_concat_ws_fn = _format.format_concat_ws_fn
format_array_concat_fn = _format.format_array_concat_fn
format_zip_fn = _format.format_zip_fn
format_array_merge_join_fn = _format.format_array_merge_join_fn
format_bind_values = _format.format_bind_values
format_bind_value = _format.format_bind_value
format_transform = _format.format_transform
format_potential_macro = _format.format_potential_macro
format_external_columns = _format.format_external_columns
format_external_sql_query = _format.format_external_sql_query
format_external_sql_extract = _format.format_external_sql_extract
format_external_view = _format.format_external_view
format_external_view_query = _format.format_external_view_query
format_external_view_extract = _format.format_external_view_extract
format_bind_columns = _format.format_bind_columns
format_bind_sql = _format.format_bind_sql
format_bind_sql_or = _format.format_bind_sql_or
format_null = _format.format_null
format_empty = _format.format_empty
format_udf = _format.format_udf
format_prepared_statement = _format.format_prepared_statement
format_position = _format.format_position
format_at_literal = _format.format_at_literal
format_const_definition = _format.format_const_definition
format_bind_keyset = _format.format_bind_keyset
format_aggregation_array_agg = _format.format_aggregation_array_agg
format_external_redis = _format.format_external_redis
format_external_http = _format.format_external_http

# Shared pieces.
_render_bare_type = _format._render_bare_type
_build_type_doc = _format._build_type_doc
_render_bare_value = _format._render_bare_value
_render_source_footer = _format._render_source_footer
_build_order_by_items = _format._build_order_by_items
_render_extract_item = _format._render_extract_item

__all__ = [name for name in dir() if name.startswith(("format_", "binary_", "unary_", "postfix_"))] + [
    "FormattingFn",
    "Ne",
    "P",
    "Recurse",
    "between_like",
    "cast_like",
    "in_list_like",
    "like_keyword",
]
