"""The SELECT action.

- `select_features(actions, language, feature_details_from_antlr_actions,
  options=None, debug_mode=False, reference=None, features_non_affected=None,
  transform_funcs=None)`: translates every SELECT statement of the request on
  its own clone of the request's base container and writes "query_attributes",
  "query_sql", "query_inputs" and "query_outputs" (and, for SELECT TRACE,
  "trace_expanded_features") into the current output level.
- `_expand_trace_features(features_to_select, local_features)`: the named
  features of the selection's upstream chain, upstream layers first.
"""

import structlog

from velmora._engine import _core
from velmora._engine.shared import enums as _enums  # noqa: F401  (members cross as LanguageEnum)

logger = structlog.get_logger()

_m = _core.components.actions.select_features

select_features = _m.select_features
_expand_trace_features = _m._expand_trace_features
