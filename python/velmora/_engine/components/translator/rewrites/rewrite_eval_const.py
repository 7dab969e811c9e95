"""`rewrite_eval_const(local_features)`: EVAL_CONST features whose formulas use
only the request's constants are computed together, by one generated Olvex
query translated to DuckDB and run on a fresh in-memory DuckDB connection
without external access, and become VALUE features. Formulas that do not
parse or name anything else are left for later steps (logged). A failed
evaluation is the user error "EVAL-CONST-EVALUATION-FAILED" and leaves the
container unchanged.

`format_const_value_for_olvex(value)` is the Olvex literal of one constant;
`_extract_identifiers_from_formula(formula)` the set of names a formula uses
(None when it does not parse); `_formula_is_resolvable(formula,
available_names)` whether those names are all available.
"""

from velmora._engine.components.parser._native import native_syntax  # noqa: F401  (the parser must be loadable)
from velmora._engine import _core

_r = _core.translator.rewrites

rewrite_eval_const = _r.rewrite_eval_const
format_const_value_for_olvex = _r.format_const_value_for_olvex
_extract_identifiers_from_formula = _r._extract_identifiers_from_formula
_formula_is_resolvable = _r._formula_is_resolvable
