"""The rewrites of a feature container, one module per rewrite. Each takes a
request's `LocalFeatures` container and changes it in place, picking its features by their exact upper-case function
name. A container runs each pass through its method of the same name
(`local_features.method_rewrite()`, `local_features.rewrite_macros()`, ...).

`run_base_container_rewrites(local_features)` runs the chain of the base
container (method_rewrite, rewrite_eval_const, rewrite_element_at_key_or_keys,
rewrite_bind_value, rewrite_bound_feature_definitions in strict mode,
rewrite_external_table, rewrite_bind_columns, external_call_rewrite,
rewrite_related); the fetch driver runs its own chain on each SELECT's copy.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

run_base_container_rewrites = _core.translator.rewrites.run_base_container_rewrites
