"""Literal rendering: every literal value that reaches generated SQL, or is
printed back as query-language text.

`display_literal_token(node, language)` writes the literal expression `node`
in the dialect `language` (a `LanguageEnum` member); a value that is not an
expression is written in its text form and the empty expression as NULL.
`_format_double_olvex(value)` writes a double in the query language's
notation (1.5e0, 100e0, 1e-05, 'NaN'::DOUBLE).
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

display_literal_token = _core.sql_text.display_literal_token
_format_double_olvex = _core.sql_text._format_double_olvex
