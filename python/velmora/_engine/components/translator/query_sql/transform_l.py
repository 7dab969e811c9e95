"""The list transform (TRANSFORM_L): the container its fields are typed in,
the name lists of its selected fields, and its CTE, which embeds the element
query translated over the array."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_l = _core.translator.transform_l

compute_local_fields_with_inferred_attributes_transform_l = _l.compute_local_fields_with_inferred_attributes_transform_l
compute_explicit_fields_transform_l = _l.compute_explicit_fields_transform_l
query_transform_l = _l.query_transform_l
_new_param = _l._new_param
_has_aggregate_dependencies = _l._has_aggregate_dependencies
_get_direct_dependencies = _l._get_direct_dependencies
