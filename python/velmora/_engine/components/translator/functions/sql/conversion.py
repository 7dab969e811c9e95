"""Casts, parenthesised expressions, backtick constructors, NULL and EMPTY,
field extraction and type inspection."""

from velmora._engine import _core
from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    cast_like,
    format_backtick_constructor,
    format_empty,
    format_extract,
    format_null,
    format_parenthesized,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.example import example, examples_label  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc, Tag  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)

_templates = _core.catalogue.conversion

# The cast format strings: %(fn)s and %(fallback)s are named placeholders and
# %% stands for one percent sign.
_DUCKDB_ROW_ARRAY_CAST = _templates.DUCKDB_ROW_ARRAY_CAST
_SIMPLE_CAST = _templates.SIMPLE_CAST
_BIGQUERY_JSON_CAST = _templates.BIGQUERY_JSON_CAST
_DATAFUSION_JSON_CAST = _templates.DATAFUSION_JSON_CAST

_CAST_DOC_SIGNATURE = DocSignature(
    parameters=[
        DocParam("expr", "T", "The expression to convert"),
        DocParam("as_type", DataTypeEnum.TYPE, "The target data type"),
    ],
    return_type=DocReturn("U", "The expression converted to the specified type"),
)
_CAST_DOC_SIGNATURE_NULLABLE = DocSignature(
    parameters=[
        DocParam("expr", "T", "The expression to convert"),
        DocParam("as_type", DataTypeEnum.TYPE, "The target data type"),
    ],
    return_type=DocReturn("U", "The expression converted to the specified type, or NULL if conversion fails"),
)
_CAST_POSITIONS = ["expr", "as_type"]
_CAST_EVAL_MODE = [EvaluationModeEnum.DYNAMIC_FULL, EvaluationModeEnum.DYNAMIC_FULL]


def _duckdb_cast(fallback_fn):
    """The DuckDB cast template: rows and arrays of rows converted field by
    field with ::, any other value by `fallback_fn`."""
    return _templates.duckdb_cast(fallback_fn)


def _bigquery_cast(fallback_fn):
    """The BigQuery cast template: a JSON target as the value's JSON text,
    any other by `fallback_fn`."""
    return _templates.bigquery_cast(fallback_fn)


def _datafusion_json_or(fallback_fn):
    """The DataFusion cast template: a JSON target as a VARCHAR cast, any
    other by `fallback_fn`."""
    return _templates.datafusion_json_or(fallback_fn)


define_builders(__name__, through="empty_function")


def extract_template(language=LanguageEnum.OLVEX):
    """The extraction template of DuckDB, Trino and BigQuery: one text for
    every language."""
    if not isinstance(language, LanguageEnum):
        raise TypeError(f"language must be a LanguageEnum, not {type(language).__name__}")
    return _templates.extract_template()


def extract_template_datafusion():
    """The DataFusion extraction by positions and get_field, which no dialect
    registers."""
    return _templates.extract_template_datafusion()


define_builders(__name__)
