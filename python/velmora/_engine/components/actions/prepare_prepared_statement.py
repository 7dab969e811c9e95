"""`prepare_prepared_statement(actions, used_global_properties, is_explain_only,
language, feature_details_from_antlr_actions)`: for a request holding a
PREPARE statement, stores as "code_snippet" the query-language text that the
fetch driver writes for the features its SELECT statements select (on a clone
of the request's base container, reference "prepared_statement"). No feature
selected is "PREPARE-PREPARED-STATEMENT-NO-FEATURES"; errors of the fetch
pass through unchanged."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

prepare_prepared_statement = _core.components.actions.prepare_prepared_statement

__all__ = ["prepare_prepared_statement"]
