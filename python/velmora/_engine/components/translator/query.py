"""Query plan and SQL assembly: `create_query` turns a rewritten, typed
feature container and the clauses of its SELECT into one SQL text (a WITH
clause of one CTE per layer and a final SELECT between the START_OF_QUERY and
END_OF_QUERY reference comments), or, for QUERYPLAN, a display of the plan.

Also here: the plan stages (`QueryPlanStage`, `compute_query_plan_stage`),
the intermediary and isolated features, the template functions (`jexpr_factory`,
`ne`, `get_type_factory`, `get_inner_exprs_factory`,
`get_bind_keys_query_factory`, `query_vl_helper_factory`), the layer filters
(`get_where_by_layer`), the feature formulas (`create_formula`) and the CTE
writers. `set_bind_keys_table(name)` sets the table that `ks` reads its keys
from (SQL text of a table name).
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_q = _core.translator.query

QueryPlanStage = _q.QueryPlanStage
compute_query_plan_stage = _q.compute_query_plan_stage
_sanitize_nodes = _q._sanitize_nodes
compute_intermediary_and_isolated_features = _q.compute_intermediary_and_isolated_features
create_query = _q.create_query
get_where_by_layer = _q.get_where_by_layer
create_formula = _q.create_formula
jexpr_factory = _q.jexpr_factory
ne = _q.ne
get_type_factory = _q.get_type_factory
get_inner_exprs_factory = _q.get_inner_exprs_factory
get_bind_keys_query_factory = _q.get_bind_keys_query_factory
query_vl_helper_factory = _q.query_vl_helper_factory
set_bind_keys_table = _q.set_bind_keys_table
bind_keys_table = _q.bind_keys_table
query_standard = _q.query_standard
query_keys_and_inputs = _q.query_keys_and_inputs
query_error = _q.query_error
query_source = _q.query_source
query_final = _q.query_final
_is_node_displayed = _q._is_node_displayed

ParamName = str
