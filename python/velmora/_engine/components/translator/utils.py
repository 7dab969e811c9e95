"""Helpers of the translator and the function catalogue.

`generate_signatures(slots, *, constraint=None)` expands a tuple of slots (one
per argument, then the result; each a `DataTypeEnum` member or a list of
alternatives, `EMPTY` marking an argument that may be left out) into the
signatures mapping of a `FunctionConfig`: every combination, in order, whose
`constraint(inputs, output)` holds, mapped to an empty dict.

The SQL-text helpers, through which every name and text reaches generated SQL:

- `wi_sql_factory(language=...)` gives `wi`, the dialect's identifier writer:
  `wi(name)` is one quoted identifier holding the whole name ("a.b" between
  double quotes, or backticks on BigQuery); `wi(prefix, name)` the identifier
  of prefix + name; `wrapper_function=f` applies `f` to the identifier text;
  `hashed=True` gives the identifier of "HASHED_" + the name's alphanum_hash.
  A name is a text or an expression naming a feature or field.
- `bound_column_identifier(query, name, language)`: the identifier by which a
  query embedding the SELECT text `query` reads its column `name`: on
  DataFusion, which folds unquoted names to lower case, the name the query's
  top SELECT list gives the one column that matches `name` but for case;
  otherwise `wi(name)`.
- `olvex_identifier_to_flexible_sql(name, language)`: a feature or field name
  used as a value: the identifier in SQL dialects, the name escaped for
  FEATURE '...' in the query language.
- `sql_literal_string(text, language=...)`: the text escaped to stand between
  single quotes (quotes doubled; backslash escapes on BigQuery).
- `sanitize_static_data_in_query(value, language)`: a static-data cell as the
  content of a string literal (booleans as true/false, lists and maps as JSON).
- `indent(text, depth)`: every line four blanks per level further in, except
  lines that start inside a quoted text or name.
- `beautify(sql)`: the SQL laid out for reading, white space only.
- `extract_feature_patterns_in_sql(sql)`: the feature references (%NAME,
  %"any name") as (name, written text) pairs; `replace_feature_patterns_in_sql
  (sql, feature_values={name: text})` replaces those whose name is a key.

`indent` and `beautify` take an optional keyword `language`: the quoted texts
are then found under that dialect's rules alone (without it, under every
target dialect's, and `beautify` leaves a text they read differently as it is).
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

generate_signatures = _core.function_registry.generate_signatures

_sql = _core.sql_text

wi_sql_factory = _sql.wi_sql_factory
bound_column_identifier = _sql.bound_column_identifier
olvex_identifier_to_flexible_sql = _sql.olvex_identifier_to_flexible_sql
sql_literal_string = _sql.sql_literal_string
sanitize_static_data_in_query = _sql.sanitize_static_data_in_query
indent = _sql.indent
beautify = _sql.beautify
extract_feature_patterns_in_sql = _sql.extract_feature_patterns_in_sql
replace_feature_patterns_in_sql = _sql.replace_feature_patterns_in_sql
