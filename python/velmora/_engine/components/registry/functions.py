"""Questions about one library or user-defined function, by name or alias,
answered by the registry in force for the request.

`get_function_config` and the template getters give None for a name that no
entry bears, `is_aggregate_function` and `is_window_function` False; the other
questions raise the user error "FUNCTION-NOT-REGISTERED" for it.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_registry = _core.function_registry

get_function_config = _registry.get_function_config
get_function_positions = _registry.get_function_positions
get_function_evaluation_mode = _registry.get_function_evaluation_mode
get_function_inference_mode = _registry.get_function_inference_mode
get_function_restrictions = _registry.get_function_restrictions
get_function_signatures = _registry.get_function_signatures
has_function_signatures = _registry.has_function_signatures
is_aggregate_function = _registry.is_aggregate_function
is_window_function = _registry.is_window_function
get_function_template_olvex = _registry.get_function_template_olvex
get_function_template_duckdb = _registry.get_function_template_duckdb
get_function_template_trino = _registry.get_function_template_trino
get_function_template_bigquery = _registry.get_function_template_bigquery
get_function_template_datafusion = _registry.get_function_template_datafusion
