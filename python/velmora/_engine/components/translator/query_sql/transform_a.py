"""The array transform (TRANSFORM_A): its output type is asked of a nested
request of its mapping part, which is a fixed placeholder and no query of the
language, so the request always fails."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_a = _core.translator.transform_a

query_transform_a_return_output_type = _a.query_transform_a_return_output_type
compute_transform_a_olvex_mapping_part_in_with = _a.compute_transform_a_olvex_mapping_part_in_with
