"""The features read from outside rows gathered into one EXTERNAL_WITH_BINDINGS
table feature and read back through EXTRACT_FROM_TABLE features."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_t = _core.translator.table_rewrites

rewrite_features_tables = _t.rewrite_features_tables
get_local_input_features_from_feature_names = _t.get_local_input_features_from_feature_names
_jexpr_for_bind_columns_template = _t._jexpr_for_bind_columns_template
