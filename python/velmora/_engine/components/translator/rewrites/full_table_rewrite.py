"""Aggregates that share a group-by merged into one AGGREGATE feature, each
read back by position through an EXTRACT feature under its own name."""

from velmora._engine import _core

_t = _core.translator.table_rewrites

full_table_rewrite = _t.full_table_rewrite
feature_to_feature_ref = _t.feature_to_feature_ref
_group_by_to_group_by_ref = _t._group_by_to_group_by_ref
