"""`show_create_features(actions, used_global_properties, is_explain_only,
language, feature_details_from_antlr_actions)`: the CREATE FEATURES text of
the named features and their layer plan, as "code_snippet" and as a query
over one literal row ("query_sql", "query_outputs") in the language the
statement names (the query language itself when it names none)."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

show_create_features = _core.components.actions.show_create_features

__all__ = ["show_create_features"]
