"""Sources outside the feature graph made into finished SQL:
`rewrite_external_table(local_features)` turns EXTERNAL_COLUMNS features into
EXTERNAL_SQL / EXTERNAL_VIEW features, `rewrite_bind_columns(local_features)`
turns BIND_COLUMNS over inline CSV or JSON rows into BIND_SQL.

The readers of inline rows, `_parse_csv_to_source` and `_parse_json_to_source`
(content, source_columns, column_types, feature_name, location, language),
give the FROM clause and the select items; `_escape_sql_string(value,
language=None)` writes one value as an SQL literal of the dialect (DuckDB
when none is given).
"""

from velmora._engine import _core
from velmora._engine.shared import enums as _enums  # noqa: F401
from velmora._engine.shared.jinja import TemplateCompiled

_r = _core.translator.rewrites.rewrite_external_table

rewrite_external_table = _r.rewrite_external_table
rewrite_bind_columns = _r.rewrite_bind_columns
_escape_sql_string = _r._escape_sql_string
_parse_csv_to_source = _r._parse_csv_to_source
_parse_json_to_source = _r._parse_json_to_source
_build_select_items_with_aliases = _r._build_select_items_with_aliases
_apply_aliases_to_select_items = _r._apply_aliases_to_select_items
_render_literal_on_condition = _r._render_literal_on_condition
_build_on_conditions = _r._build_on_conditions

TEMPLATE_SELECT_QUERY = TemplateCompiled("{{ select_prefix }} {{ select_items | join(', ') }} FROM {{ from_clause }}")
