"""The keys ("feature_keys") of ARRAY_MERGE_JOIN_FN features: their INPUT
dependencies."""

from velmora._engine import _core

_t = _core.translator.table_rewrites

merge_join_rewrite = _t.merge_join_rewrite
get_input_features_from_dependencies = _t.get_input_features_from_dependencies
