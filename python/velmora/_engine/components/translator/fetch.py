"""The fetch driver: `fetch_sql_query(query_attributes, local_features_specific,
features_non_affected=None, language=None, options=None, debug_mode=False,
reference=None)` translates one selection over a feature container (changed
in place: callers hand over a clone) into the SQL of the target dialect and
returns a `FetchSqlQueryOutput` (query, inputs, outputs).

`compute_sql_query_inputs_and_outputs(query_attributes, local_features)`
gives the inputs (the features bound to supplied values: a (name, type) pair
per BIND_VALUE, a list of pairs per binding of several features) and the
outputs (a (name, type) pair per selected feature the container holds), with
the types in the engine's own notation.

The fetch-time rewrites are installed by their own layers; until then a
query holding a feature that needs one is refused with
"REWRITE-NOT-AVAILABLE". `fetch_rewrite_names()` lists them in run order.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_f = _core.translator.fetch

FetchSqlQueryOutput = _f.FetchSqlQueryOutput
MAX_REFERENCE_RECURSION = _f.MAX_REFERENCE_RECURSION
fetch_sql_query = _f.fetch_sql_query
compute_sql_query_inputs_and_outputs = _f.compute_sql_query_inputs_and_outputs
fetch_rewrite_names = _f.fetch_rewrite_names
