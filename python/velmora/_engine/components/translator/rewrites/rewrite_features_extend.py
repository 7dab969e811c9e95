"""The extension rewrite: the EXTEND features of a query become EXTRACT
readers of one combined EXTEND feature per base ("EXTEND_" + the hash of the
base), whose bindings are checked or inferred from entity annotations.

`rewrite_features_extend(local_features)` rewrites the container in place;
`feature_to_feature_ref(name)` is the field under which an added feature is
carried; `get_upstream_leaf_features(features, local_features, stop_at=None)`,
`_get_externally_bound_features(local_features)` and
`_get_compulsory_input_ancestors_from_group_by(features_to_add,
local_features)` are the steps of the binding resolution.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_r = _core.translator.rewrites

rewrite_features_extend = _r.rewrite_features_extend
feature_to_feature_ref = _r.feature_to_feature_ref
_get_row_field_details = _r._get_row_field_details
_pretty_naming_for_fields = _r._pretty_naming_for_fields
get_upstream_leaf_features = _r.get_upstream_leaf_features
_get_externally_bound_features = _r._get_externally_bound_features
_get_compulsory_input_ancestors_from_group_by = _r._get_compulsory_input_ancestors_from_group_by
