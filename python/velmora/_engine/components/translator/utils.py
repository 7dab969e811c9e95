"""Helpers of the translator and the function catalogue.

`generate_signatures(slots, *, constraint=None)` expands a tuple of slots (one
per argument, then the result; each a `DataTypeEnum` member or a list of
alternatives, `EMPTY` marking an argument that may be left out) into the
signatures mapping of a `FunctionConfig`: every combination, in order, whose
`constraint(inputs, output)` holds, mapped to an empty dict.

`extract_feature_patterns_in_sql(sql)` lists the feature references written
in a SQL text ("%" and the feature's name, outside quoted literals), one
(name, reference as written) pair each, in text order.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

generate_signatures = _core.function_registry.generate_signatures
extract_feature_patterns_in_sql = _core.translator.sql.extract_feature_patterns_in_sql
