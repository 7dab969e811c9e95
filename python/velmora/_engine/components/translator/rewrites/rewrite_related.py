"""The related-feature rewrite: RELATED(add VIA base) becomes a one-field row
of the base value, an EXTEND of that row computing `add` with its single
input bound to the field, and an EXTRACT of the computed field under the
RELATED feature's own name.

`rewrite_related(local_features)` rewrites the container in place;
`get_input_features(name, local_features)` and
`find_group_by_in_dependencies(name, local_features)` are its lookups.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_r = _core.translator.rewrites

rewrite_related = _r.rewrite_related
get_input_features = _r.get_input_features
find_group_by_in_dependencies = _r.find_group_by_in_dependencies
