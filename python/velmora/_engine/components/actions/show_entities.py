"""Answers the engine computes itself, as a query over literal rows.

`generate_query_sql_to_return_static_data(data, fixed_columns, language)`:
`data` a list of rows (maps from column name to value), `fixed_columns` the
(name, type text) columns in order or None (then the rows' keys, all
VARCHAR); returns a SELECT in the language's dialect that yields the rows.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

generate_query_sql_to_return_static_data = _core.components.actions.generate_query_sql_to_return_static_data

__all__ = ["generate_query_sql_to_return_static_data"]
