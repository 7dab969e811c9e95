"""`describe(actions, used_global_properties, is_explain_only, language,
feature_details_from_antlr_actions)`: answers the DESCRIBE statements with the
named features' definitions, as "entities" and as a query over one literal
row holding them as JSON ("query_sql", "query_outputs")."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

describe = _core.components.actions.describe

__all__ = ["describe"]
