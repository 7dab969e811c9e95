"""The SHOW statements and the answers the engine computes itself.

`show_entities(actions, is_explain_only, language)` answers every SHOW
statement of a request: the stored features of the caller's project
(FEATURE, FEATURES), the function library (FUNCTIONS, FUNCTION SIGNATURES,
FUNCTION TESTS and their singular forms), the documentation corpus (DOC,
DOCS; each page's content in the form of the "LANGUAGE" option, see
entity_listing_tools) and the catalogue as a JDBC client sees it (JDBC
CATALOGS, SCHEMAS, TABLES, COLUMNS). Each statement writes the
outputs "entities" (the rows), "query_sql" (a query over literal rows that
returns them in the request's language), "query_outputs" and the DuckDB
query that produced the rows.

Each listing is an Olvex query that a nested request translates into DuckDB
SQL (`generate_sql_for_show_*`, from the statement's filter, ordering, limit
and column options, see `compute_columns_to_display`); the library listings
run it over rows built from the function registry in force
(`generate_dict_for_show_*`), which are kept for 300 seconds while the
registry holds the same entries.

`generate_query_sql_to_return_static_data(data, fixed_columns, language)`:
`data` a list of rows (maps from column name to value), `fixed_columns` the
(name, type text) columns in order or None (then the rows' keys, all
VARCHAR); returns a SELECT in the language's dialect that yields the rows.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_show = _core.components.actions.show_entities

generate_query_sql_to_return_static_data = _core.components.actions.generate_query_sql_to_return_static_data

show_entities = _show.show_entities
compute_columns_to_display = _show.compute_columns_to_display

generate_sql_for_show_features = _show.generate_sql_for_show_features
generate_sql_filter_for_namespaces = _show.generate_sql_filter_for_namespaces

generate_dict_for_show_functions = _show.generate_dict_for_show_functions
generate_sql_for_show_functions = _show.generate_sql_for_show_functions
generate_dict_for_show_function_signatures = _show.generate_dict_for_show_function_signatures
generate_sql_for_show_function_signatures = _show.generate_sql_for_show_function_signatures
generate_dict_for_show_function_tests = _show.generate_dict_for_show_function_tests
generate_sql_for_show_function_tests = _show.generate_sql_for_show_function_tests
generate_dict_for_show_docs = _show.generate_dict_for_show_docs
generate_sql_for_show_docs = _show.generate_sql_for_show_docs

_format_category = _show._format_category
_clean_operator = _show._clean_operator
_count_examples = _show._count_examples
_render_signature_string = _show._render_signature_string
_build_signature_rows = _show._build_signature_rows
_fallback_signatures_from_config = _show._fallback_signatures_from_config


def _sequentialize_display_order(rows):
    """Sorts `rows` in place by DISPLAY_ORDER and NAME and numbers the rows of
    each category position from 1; returns the same list."""
    rows[:] = _show._sequentialize_display_order(rows)
    return rows


__all__ = [
    "compute_columns_to_display",
    "generate_dict_for_show_docs",
    "generate_dict_for_show_function_signatures",
    "generate_dict_for_show_function_tests",
    "generate_dict_for_show_functions",
    "generate_query_sql_to_return_static_data",
    "generate_sql_filter_for_namespaces",
    "generate_sql_for_show_docs",
    "generate_sql_for_show_features",
    "generate_sql_for_show_function_signatures",
    "generate_sql_for_show_function_tests",
    "generate_sql_for_show_functions",
    "show_entities",
]
