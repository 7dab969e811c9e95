"""The unnest transform (TRANSFORM_U): its output type and its CTE, both from
a nested request of the language over the array's rows, and the rules of the
features it may import."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_u = _core.translator.transform_u

query_transform_u_return_output_type = _u.query_transform_u_return_output_type
transform_function_for_transform_u_inference = _u.transform_function_for_transform_u_inference
determine_imports_and_their_dependencies = _u.determine_imports_and_their_dependencies
_check_import_purity = _u._check_import_purity
additional_dependencies_transform_u = _u.additional_dependencies_transform_u
query_transform_u = _u.query_transform_u
