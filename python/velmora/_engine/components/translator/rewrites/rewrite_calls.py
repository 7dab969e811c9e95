"""The passes that turn calls and prepared statements into features the
variant expansion and the SQL writers handle; the fetch driver runs them on
each SELECT's container, before the variant expansion.

- `rewrite_prepared_statements(local_features)`: the one PREPARED_STATEMENT
  becomes a VARIANT of its base whose inputs are replaced by generated input
  features (`_generate_new_feature_name(feature_name, rewrite_id)`); two or
  more are the engine error "TOO_MANY_PREPARED_STATEMENTS".
- `rewrite_macros(local_features)`: a call of a MACRO feature becomes a
  VARIANT of the macro's body with its inputs replaced by the call's
  arguments; a name no feature bears is the user error "MACRO-NOT-FOUND".
- `rewrite_udfs(local_features)`: a remaining call of a registered function
  becomes a call of that function with its arguments named by its positions.
"""

from velmora._engine import _core

_r = _core.translator.rewrites

rewrite_prepared_statements = _r.rewrite_prepared_statements
rewrite_macros = _r.rewrite_macros
rewrite_udfs = _r.rewrite_udfs
_generate_new_feature_name = _r._generate_new_feature_name
