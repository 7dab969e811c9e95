"""The feature builder: from the parsed statements of one query to the
request's features.

`get_feature_details_from_antlr_actions(antlr_actions, used_global_properties,
skip_namespace_resolution=False)` selects the records of the defining
statements, makes their names absolute (unless skipped), builds expressions
and features into a new `LocalFeatures` and returns the record
`GetFeatureDetailsFromAntlrActionsOutput` (antlr_features,
ids_to_feature_names, ids_to_exprs, local_features), also stored as the
output "get_feature_details_from_antlr_actions".

An integer literal beyond 64 bits keeps its exact value (a Python int).
`update_type_entities_with_resolved_names` returns the updated type: types
are immutable.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_antlr = _core.translator.antlr
_functions = _core.function_registry

GetFeatureDetailsFromAntlrActionsOutput = _antlr.GetFeatureDetailsFromAntlrActionsOutput
get_feature_details_from_antlr_actions = _antlr.get_feature_details_from_antlr_actions
get_antlr_features_from_antlr_actions = _antlr.get_antlr_features_from_antlr_actions
_get_applicable_properties = _antlr._get_applicable_properties
_property_is_null = _antlr._property_is_null

add_absolute_names_to_antlr_features = _antlr.add_absolute_names_to_antlr_features
get_absolute_names_from_antlr_features_new = _antlr.get_absolute_names_from_antlr_features_new

load_functions_in_local_function_registry = _functions.load_functions_in_local_function_registry
is_function_registered_or_alias = _functions.is_function_registered_or_alias

get_features_from_antlr_features = _antlr.get_features_from_antlr_features
update_type_entities_with_resolved_names = _antlr.update_type_entities_with_resolved_names
get_position_info_for_feature = _antlr.get_position_info_for_feature
get_formatting_info_for_feature = _antlr.get_formatting_info_for_feature
replace_id_by_feature_in_params_scalar = _antlr.replace_id_by_feature_in_params_scalar
replace_id_by_feature_in_params = _antlr.replace_id_by_feature_in_params

LITERAL_EQUIVALENTS = _antlr._literal_equivalents()
get_value_with_the_right_type = _antlr.get_value_with_the_right_type
is_strict_true_false = _antlr.is_strict_true_false
parse_interval_string = _antlr.parse_interval_string

_create_unnamed_name = _antlr._create_unnamed_name
_resolve_param_identity = _antlr._resolve_param_identity
_get_absolute_name = _antlr._get_absolute_name
_set_local_feature_or_raise_if_exists = _antlr._set_local_feature_or_raise_if_exists

__all__ = [
    "LITERAL_EQUIVALENTS",
    "GetFeatureDetailsFromAntlrActionsOutput",
    "add_absolute_names_to_antlr_features",
    "get_absolute_names_from_antlr_features_new",
    "get_antlr_features_from_antlr_actions",
    "get_feature_details_from_antlr_actions",
    "get_features_from_antlr_features",
    "get_formatting_info_for_feature",
    "get_position_info_for_feature",
    "get_value_with_the_right_type",
    "is_function_registered_or_alias",
    "is_strict_true_false",
    "load_functions_in_local_function_registry",
    "parse_interval_string",
    "replace_id_by_feature_in_params",
    "replace_id_by_feature_in_params_scalar",
    "update_type_entities_with_resolved_names",
]
