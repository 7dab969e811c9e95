"""One parsed statement back as Olvex text.

`format_olvex(query_attributes, local_features, *, ...)` lays a statement out
clause by clause (USE, CONST, WITH, SELECT, FROM, FOR, WHERE, ORDER BY,
LIMIT, OFFSET) within ``width`` and closes it with ";". Given any of
``with_features``, ``select_features`` and ``for_features`` it writes those
clause lists, with the query's ``comment_tokens`` placed beside their
features: the FORMAT of the user's own text. Otherwise it writes the flat
``features_to_format`` grouped by each feature's own clause: SHOW CREATE
FEATURES. Credentials in connection forms are printed as written by the
first and masked by the second, unless ``mask_credentials`` says otherwise.

The comment records `FeatureComments` and `CommentAssociation` and the
clause builders live here too.
"""

from dataclasses import dataclass, field

from velmora._engine import _core
from velmora._engine.components.translator.format import precedence as _precedence  # noqa: F401

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_format = _core.format


class _TypedFields:
    """Fields that accept only a value of their declared kind and stay."""

    _KINDS: dict = {}

    def __setattr__(self, name, value):
        kind = self._KINDS.get(name)
        if kind is not None and not isinstance(value, kind):
            raise TypeError(f"{type(self).__name__}.{name} must be a {kind.__name__}, not {type(value).__name__}")
        object.__setattr__(self, name, value)

    def __delattr__(self, name):
        raise AttributeError(f"{type(self).__name__}.{name} cannot be removed")


@dataclass(slots=True)
class FeatureComments(_TypedFields):
    """The comments of one feature: above it, and after it on its line."""

    _KINDS = {"leading": list, "trailing": list}
    leading: list[str] = field(default_factory=list)
    trailing: list[str] = field(default_factory=list)


@dataclass(slots=True)
class CommentAssociation(_TypedFields):
    """Where the comments of one statement go."""

    _KINDS = {"pre_query": list, "feature_comments": dict}
    pre_query: list[str] = field(default_factory=list)
    feature_comments: dict[str, FeatureComments] = field(default_factory=dict)


def _associate_comments_with_features(comment_tokens, ordered_features, local_features):
    """Places each comment token: before the statement, or leading or trailing
    one of the features (see the core's comment association)."""
    pre_query, feature_comments = _format._associate_comments_with_features(
        comment_tokens, ordered_features, local_features
    )
    return CommentAssociation(pre_query=pre_query, feature_comments=feature_comments)


format_olvex = _format.format_olvex


def _format_with_clause_lists(
    query_attributes,
    local_features,
    const_features,
    with_features,
    select_features,
    for_features,
    is_create,
    width,
    has_trace,
    has_for_cross,
    comment_tokens=None,
    from_tables=None,
    from_aliases=None,
    use_namespaces=None,
):
    """The clause-list layout (the four lists are lists)."""
    return format_olvex(
        query_attributes,
        local_features,
        const_features=const_features,
        with_features=with_features,
        select_features=select_features,
        for_features=for_features,
        is_create=is_create,
        width=width,
        has_trace=has_trace,
        has_for_cross=has_for_cross,
        comment_tokens=comment_tokens,
        from_tables=from_tables,
        from_aliases=from_aliases,
        use_namespaces=use_namespaces,
    )


def _format_legacy(
    query_attributes, local_features, features_to_format, is_create, width, select_feature_names, has_trace, has_for_cross
):
    """The flat-list layout."""
    return format_olvex(
        query_attributes,
        local_features,
        features_to_format=features_to_format,
        select_feature_names=select_feature_names,
        is_create=is_create,
        width=width,
        has_trace=has_trace,
        has_for_cross=has_for_cross,
    )


_compute_ref_only = _format._compute_ref_only
_legacy_format_sort_key = _format._legacy_format_sort_key
_query_clause_order = _format._query_clause_order
_BIND_FUNCTIONS = _format._BIND_FUNCTIONS
_is_unnamed_feature = _format._is_unnamed_feature
_build_feature_def = _format._build_feature_def
_build_const_clause = _format._build_const_clause
_build_with_clause = _format._build_with_clause
_build_select_clause = _format._build_select_clause
_build_for_clause = _format._build_for_clause
_build_clause_items = _format._build_clause_items
_build_leading_comments = _format._build_leading_comments
_build_trailing_comment = _format._build_trailing_comment
_build_use_clause = _format._build_use_clause
_from_clause_table_text = _format._from_clause_table_text
_build_from_clause = _format._build_from_clause
_build_where_clause = _format._build_where_clause
_build_order_by_clause = _format._build_order_by_clause
_expr_to_str = _format._expr_to_str
_append_tail_clauses = _format._append_tail_clauses

__all__ = ["CommentAssociation", "FeatureComments", "format_olvex"]
