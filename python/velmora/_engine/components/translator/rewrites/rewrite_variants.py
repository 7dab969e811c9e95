"""The variant rewrite: VARIANT features become contextualised copies of
their base's dependency graph.

`rewrite_variants(local_features)` rewrites a container in place (the fetch
driver runs it on every SELECT's container) and writes its analysis as the
output "rewrite_variants". The analysis itself is public:

- text forms of expressions: `hash_str`, `serialize_expr`, `deserialize_expr`,
  `extract_ref_type_and_value`, `serialize_params`, `deserialize_params`,
  `feature_obj_to_dict`, and the helpers on array texts
  (`is_serialized_array`, `get_identifiers_from_array`,
  `apply_replacements_to_array`, `transform_array_identifiers`,
  `extract_string_from_json_list_of_one`);
- contexts and copies: `sanitize_replacement_name`, `create_unique_node_name`,
  `traverse_dag_with_contexts`, `node_analysis`;
- path expressions and merging: `compute_path_expressions_with_contexts`,
  `enhance_and_declutter_dag`, `filter_out_duplicates`, `reverse_mapping`,
  `dag_with_variants`, `shape_decluttered_info`;
- the steps' helpers `_dag_with_variants_get_feature_dict` (and its
  `_function`, `_parameters`, `_replacements`), `_get_canonical_param`,
  `_generate_formula`, `_get_expression_for_param`.

Serialising records each expression in an `ExprCatalog` given as the keyword
`expr_catalog`, from which `deserialize_expr` returns the very same object.
A catalogue belongs to its caller: the rewrite makes one per call, so nothing
is kept between requests and concurrent requests never share one.
"""

import datetime
import json

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.datamodel.expr_and_features import classes as _classes  # noqa: F401
from velmora._engine.shared.utils import loaded_numpy

_v = _core.translator.rewrites.rewrite_variants

ExprCatalog = _v.ExprCatalog
hash_str = _v.hash_str
serialize_expr = _v.serialize_expr
deserialize_expr = _v.deserialize_expr
extract_ref_type_and_value = _v.extract_ref_type_and_value
serialize_params = _v.serialize_params
deserialize_params = _v.deserialize_params
feature_obj_to_dict = _v.feature_obj_to_dict
is_serialized_array = _v.is_serialized_array
get_identifiers_from_array = _v.get_identifiers_from_array
apply_replacements_to_array = _v.apply_replacements_to_array
transform_array_identifiers = _v.transform_array_identifiers
extract_string_from_json_list_of_one = _v.extract_string_from_json_list_of_one
sanitize_replacement_name = _v.sanitize_replacement_name
create_unique_node_name = _v.create_unique_node_name
traverse_dag_with_contexts = _v.traverse_dag_with_contexts
node_analysis = _v.node_analysis
compute_path_expressions_with_contexts = _v.compute_path_expressions_with_contexts
enhance_and_declutter_dag = _v.enhance_and_declutter_dag
dag_with_variants = _v.dag_with_variants
shape_decluttered_info = _v.shape_decluttered_info
rewrite_variants = _v.rewrite_variants
_dag_with_variants_get_feature_dict = _v._dag_with_variants_get_feature_dict
_dag_with_variants_get_function = _v._dag_with_variants_get_function
_dag_with_variants_get_parameters = _v._dag_with_variants_get_parameters
_dag_with_variants_get_replacements = _v._dag_with_variants_get_replacements
_get_canonical_param = _v._get_canonical_param
_generate_formula = _v._generate_formula
_get_expression_for_param = _v._get_expression_for_param
reverse_mapping = _v.reverse_mapping


def filter_out_duplicates(hash_map):
    """The entries of `hash_map` (hash -> set of names) whose set no other
    hash shares, in order."""
    kept = _v._filter_out_duplicates({h: list(names) for h, names in hash_map.items()})
    return {h: hash_map[h] for h in kept}


def convert_dict_keys(obj):
    """The value with every tuple key of its maps (at any depth) replaced by
    the tuple's printed form."""
    if isinstance(obj, dict):
        return {(str(k) if isinstance(k, tuple) else k): convert_dict_keys(v) for k, v in obj.items()}
    if isinstance(obj, list):
        return [convert_dict_keys(item) for item in obj]
    return obj


class MyJSONEncoder(json.JSONEncoder):
    """Writes sets, objects with `to_dict`, dates and times (milliseconds,
    "Z"), NumPy arrays and integers; anything else as its type's name."""

    def default(self, obj):
        try:
            if isinstance(obj, set):
                return list(obj)
            if hasattr(obj, "to_dict"):
                return obj.to_dict()
            if isinstance(obj, (datetime.datetime, datetime.date)):
                if not isinstance(obj, datetime.datetime):
                    obj = datetime.datetime(obj.year, obj.month, obj.day)
                return obj.strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
            numpy = loaded_numpy()
            if numpy is not None and isinstance(obj, numpy.ndarray):
                return obj.tolist()
            if numpy is not None and isinstance(obj, numpy.integer):
                return int(obj)
            return super().default(obj)
        except TypeError:
            return type(obj).__name__

