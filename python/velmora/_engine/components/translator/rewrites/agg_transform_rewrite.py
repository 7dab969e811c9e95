"""Aggregates of a query written per array element take the SELECT's GROUP BY
and WHERE; returns the final nodes of the SELECT."""

from velmora._engine import _core

_t = _core.translator.table_rewrites

agg_transform_rewrite = _t.agg_transform_rewrite
_sanitize_nodes = _t._sanitize_nodes
feature_to_feature_ref = _t.feature_to_feature_ref
