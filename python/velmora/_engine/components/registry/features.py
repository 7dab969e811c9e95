"""What a feature name denotes for the request: a feature of the request's
`LocalFeatures` container (matched exactly), else a feature of the registry
store bound to the request; its function, parameters and types; the type and
shape of an expression; and near names for a function name the request calls
but cannot resolve.

A stored feature is fetched from the store once per request; later questions
about it are answered from what was fetched (each caller still gets a feature
of its own).
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_features = _core.registry.features

ParamName = str

get_feature_or_none = _features.get_feature_or_none
get_feature = _features.get_feature
is_feature = _features.is_feature
get_feature_from_local_features = _features.get_feature_from_local_features
get_feature_from_registry = _features.get_feature_from_registry
get_feature_function = _features.get_feature_function
get_feature_param = _features.get_feature_param
get_feature_param_type = _features.get_feature_param_type
get_feature_type = _features.get_feature_type
get_expr_type = _features.get_expr_type
get_inner_exprs_universal = _features.get_inner_exprs_universal
is_empty_expr_universal = _features.is_empty_expr_universal
expr_has_array_shape_or_empty = _features.expr_has_array_shape_or_empty
MIN_SIMILARITY_THRESHOLD = _features.MIN_SIMILARITY_THRESHOLD
BACKUP_THRESHOLD = _features.BACKUP_THRESHOLD
get_all_available_function_names = _features.get_all_available_function_names
calculate_function_similarity_score = _features.calculate_function_similarity_score
suggest_similar_function_names = _features.suggest_similar_function_names
is_potential_function_call_error = _features.is_potential_function_call_error
suggest_similar_types = _features.suggest_similar_types

__all__ = [
    "BACKUP_THRESHOLD",
    "MIN_SIMILARITY_THRESHOLD",
    "ParamName",
    "calculate_function_similarity_score",
    "expr_has_array_shape_or_empty",
    "get_all_available_function_names",
    "get_expr_type",
    "get_feature",
    "get_feature_from_local_features",
    "get_feature_from_registry",
    "get_feature_function",
    "get_feature_or_none",
    "get_feature_param",
    "get_feature_param_type",
    "get_feature_type",
    "get_inner_exprs_universal",
    "is_empty_expr_universal",
    "is_feature",
    "is_potential_function_call_error",
    "suggest_similar_function_names",
    "suggest_similar_types",
]
