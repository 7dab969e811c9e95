"""The correlated transform (TRANSFORM_C): the text of the language that runs
per element of the array (its mapping part), the output type learnt from
running it as a nested request, and the wrapper that folds the rows of a query
translated under "transform_c" into one array of rows."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_c = _core.translator.transform_c

query_transform_c_return_output_type = _c.query_transform_c_return_output_type
compute_transform_c_olvex_mapping_part_in_with = _c.compute_transform_c_olvex_mapping_part_in_with
query_final_wrapper_transform_c = _c.query_final_wrapper_transform_c
