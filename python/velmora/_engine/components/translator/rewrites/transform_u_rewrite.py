"""The aggregation keys ("feature_keys") of TRANSFORM_U features."""

from velmora._engine import _core

_t = _core.translator.table_rewrites

transform_u_rewrite = _t.transform_u_rewrite
get_input_features_from_dependencies = _t.get_input_features_from_dependencies
is_constant_context = _t.is_constant_context
