"""CREATE, ALTER and DROP FEATURES.

`feature_statements(actions, used_global_properties, is_explain_only,
language, feature_details_from_antlr_actions)` applies what one request asks
of the catalogue to the registry store bound for the request
(`registry_store_scope`): alterations, then drops, then the new definitions,
in the store's one transaction, committed once (rolled back first under
EXPLAIN). It writes the store's results ("features_altered",
"features_dropped", "features_persisted", "features_result") and the status
query, one row (feature_name, status, message) per feature, as "query_sql"
and "query_outputs".

Definitions are completed before they are stored: their formula, the
configuration of source connections (`generate_additional_data_for_sources`,
a SELECT of the source translated and run on DuckDB), and the check of the
one VARIANT or MACRO (`generate_additional_data_for_variant`,
`generate_additional_data_for_macro`) or the details of the one
PREPARED_STATEMENT (`generate_additional_data_for_prepared_statement`) a
request may define. `list_details_from_list_exprs` gives the registry types
of the features a variant or macro names.

The nested requests go through `safe_query_vl_helper` of
velmora._engine.components.orchestrator, looked up at each call.
"""

import structlog

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

logger = structlog.get_logger()

_m = _core.actions.feature_statements

feature_statements = _m.feature_statements
feature_statements_status_query = _m.feature_statements_status_query
generate_additional_data_for_variant = _m.generate_additional_data_for_variant
generate_additional_data_for_macro = _m.generate_additional_data_for_macro
generate_additional_data_for_sources = _m.generate_additional_data_for_sources
generate_additional_data_for_prepared_statement = _m.generate_additional_data_for_prepared_statement
list_details_from_list_exprs = _m.list_details_from_list_exprs

__all__ = [
    "feature_statements",
    "feature_statements_status_query",
    "generate_additional_data_for_macro",
    "generate_additional_data_for_prepared_statement",
    "generate_additional_data_for_sources",
    "generate_additional_data_for_variant",
    "list_details_from_list_exprs",
    "logger",
]
