"""EXTEND: its output type (`compute_extend_output_type(feature_final,
local_features)`, with the base fields from
`extract_base_fields_from_base_row_feature(base, local_features)`) and its
CTE (`query_extend(feature_final, local_features, jinja_params,
features_non_affected=None, language=None)`), which has the fetch driver
translate the added features in a nested query; `get_template_extend(step,
mode, language, jinja_params)` gives the templates and
`get_local_features_dependencies_extend(feature_name, local_features,
features_with_internal_bindings=None)` the nested graph of one added feature.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_e = _core.translator.query_sql.extend

extract_base_fields_from_base_row_feature = _e.extract_base_fields_from_base_row_feature
compute_extend_output_type = _e.compute_extend_output_type
get_template_extend = _e.get_template_extend
get_local_features_dependencies_extend = _e.get_local_features_dependencies_extend
query_extend = _e.query_extend
