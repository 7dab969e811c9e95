"""The metaprogramming step that every request's text passes through before
it is parsed (the engine runs it from the request entry):

- `replace_metaprogramming_instructions(original_query)`: the text to parse
  and the constant values. CONST blocks and the @echo and @literal tokens are
  evaluated through one nested request and substituted, feature lists
  `*(...)` replaced by the names their SHOW listing gives, and @bind_keyset
  tokens by BIND_SQL (or BIND_SQL_OR) relations over the caller's project's
  KEYSET features. Records "metaprogramming_debug" and
  "query_meta_transformation" in the current output level.
- `query_has_metaprogramming(query)`, `query_contains_echo(query)`: the tests
  the request entry routes FORMAT statements by.

The steps' own functions (`process_const_blocks_and_tokens`,
`evaluate_query`, `replace_bind_keyset_tokens`, `replace_asterisk_pattern`,
the scanners `find_matching_parentheses` and `blank_sql_comments`, ...) are
the engine core's; positions are code-point indexes of the texts.

`keyset_records(session)` is the one part that lives here: it reads the
caller's project's KEYSET features through the registry's database session.
"""

import json

import structlog
from sqlalchemy import select

from velmora._engine import _core
from velmora._engine.datamodel.features.converters import current_project_id
from velmora._engine.datamodel.features.models import SQLMFeature
from velmora._engine.shared import enums as _enums  # noqa: F401  (members cross as LanguageEnum)

logger = structlog.get_logger()

_m = _core.components.meta.meta

replace_metaprogramming_instructions = _m.replace_metaprogramming_instructions
query_has_metaprogramming = _m.query_has_metaprogramming
query_contains_echo = _m.query_contains_echo
find_matching_parentheses = _m.find_matching_parentheses
blank_sql_comments = _m.blank_sql_comments
extract_const_blocks = _m.extract_const_blocks
extract_at_tokens = _m.extract_at_tokens
process_const_blocks_and_tokens = _m.process_const_blocks_and_tokens
evaluate_query = _m.evaluate_query
process_text_with_evaluation_and_store_constants = _m.process_text_with_evaluation_and_store_constants
process_text_with_evaluation = _m.process_text_with_evaluation
replace_at_tokens_with_results = _m.replace_at_tokens_with_results
extract_bind_keyset_tokens = _m.extract_bind_keyset_tokens
_parse_bind_keyset_args = _m._parse_bind_keyset_args
_get_bind_keyset_arg_values = _m._get_bind_keyset_arg_values
_substitute_placeholders = _m._substitute_placeholders
replace_bind_keyset_tokens = _m.replace_bind_keyset_tokens
lookup_all_keysets_from_registry = _m.lookup_all_keysets_from_registry
_extract_string_value_from_param = _m._extract_string_value_from_param
replace_asterisk_pattern = _m.replace_asterisk_pattern
get_features_str_from_show_specification = _m.get_features_str_from_show_specification


def _decoded(value):
    # Some drivers hand JSON columns over as their text.
    return json.loads(value) if isinstance(value, str) else value


def keyset_records(session):
    """Every stored KEYSET feature of the caller's project, by name and id:
    each as {"name", "params", "unnamed_dependencies"}. Nothing is capped, and
    another project's rows are never read."""
    statement = (
        select(SQLMFeature)
        .where(SQLMFeature.function == "KEYSET", SQLMFeature.project_id == current_project_id())
        .order_by(SQLMFeature.name, SQLMFeature.id)
    )
    return [
        {
            "name": record.name,
            "params": _decoded(record.params),
            "unnamed_dependencies": _decoded(record.unnamed_dependencies),
        }
        for record in session.execute(statement).scalars()
    ]
