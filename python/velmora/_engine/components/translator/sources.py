"""The source query builder: the body of a SOURCE layer's CTE.

`create_source_query(jinja_params, local_features)` writes it for the layer's
binding feature (the first of "identifiers") and records the description as
the output "create_source_query_adapt"; `create_source_query_adapt(
bws_feature_name, source_base, local_features, language)` describes the
sources; `create_source_query_generate(sources, preprocessing, on_condition,
column_aliases, nature, language)` renders a description;
`replace_dots_in_double_quotes(text)`.
"""

from velmora._engine import _core
from velmora._engine.shared import enums as _enums  # noqa: F401

_s = _core.translator.sources

create_source_query = _s.create_source_query
create_source_query_adapt = _s.create_source_query_adapt
create_source_query_generate = _s.create_source_query_generate
replace_dots_in_double_quotes = _s.replace_dots_in_double_quotes
