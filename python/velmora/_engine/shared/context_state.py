"""State of the running request.

Each variable has one binding per thread and per asynchronous task. The host
binds the identity, the debug flag, the call stack and the local function
registry directly (`cv_debug_mode.set(True)`), and lends its registry store and
session through `registry_store_scope` / `registry_sql_session_scope`, which
are context managers.
"""

import structlog

from velmora._engine import _core
from velmora._engine.shared.enums import AddOutputMode
from velmora._engine.shared.identity_scope import IdentityScope  # noqa: F401  (the type cv_user_context holds)
from velmora._engine.shared.user_context_state import cv_user_context

logger = structlog.get_logger()

_m = _core.shared.context_state

cv_call_stack = _m.cv_call_stack
cv_output_data_stack = _m.cv_output_data_stack
cv_local_function_registry = _m.cv_local_function_registry
cv_output_data = _m.cv_output_data
cv_local_features_bases = _m.cv_local_features_bases
cv_debug_mode = _m.cv_debug_mode
cv_duckdb_connection = _m.cv_duckdb_connection
cv_registry_sql_session = _m.cv_registry_sql_session
cv_registry_store = _m.cv_registry_store

get_registry_sql_session = _m.get_registry_sql_session
registry_sql_session_scope = _m.registry_sql_session_scope
get_registry_store = _m.get_registry_store
registry_store_scope = _m.registry_store_scope

get_current_identity_from_context = _m.get_current_identity_from_context
get_user_context = _m.get_user_context
get_current_identity_required = _m.get_current_identity_required

set_output_data_stack = _m.set_output_data_stack
get_output_data_stack = _m.get_output_data_stack
pop_output_data_stack = _m.pop_output_data_stack
get_current_reference = _m.get_current_reference

get_local_features_base = _m.get_local_features_base
set_local_features_base = _m.set_local_features_base

reset_context_state = _m.reset_context_state
_close_duckdb_connection = _m._close_duckdb_connection


def add_output_data(output_name, output_value, mode=AddOutputMode.CREATE):
    """Stores a result of the request under `output_name` in the current namespace."""
    _m.add_output_data(output_name, output_value, mode)


add_output_warning = _m.add_output_warning
get_output_data = _m.get_output_data
get_computations_tokens = _m.get_computations_tokens
_is_local_features_output = _m._is_local_features_output
_append_output_numbering_entry = _m._append_output_numbering_entry

_process_local_features_for_summary = _m._process_local_features_for_summary
_generate_rewrite_summary_txt = _m._generate_rewrite_summary_txt
_generate_rewrite_summary_json = _m._generate_rewrite_summary_json
_format_feature_for_txt = _m._format_feature_for_txt
_format_expr_for_txt = _m._format_expr_for_txt
_get_param_order_for_function = _m._get_param_order_for_function

write_output_to_files_if_local = _m.write_output_to_files_if_local
