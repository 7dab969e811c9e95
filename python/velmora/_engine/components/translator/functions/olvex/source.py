"""The source entries: connections (SOURCE_JDBC, SOURCE_REDIS, SOURCE_HTTP),
the mappings that read external SQL queries, views, Redis and HTTP sources
into features, their query and extract parts, and EXTERNAL_WITH_BINDINGS."""

from velmora._engine import _core
from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_external_columns,
    format_external_http,
    format_external_redis,
    format_external_sql,
    format_external_sql_extract,
    format_external_sql_query,
    format_external_view,
    format_external_view_extract,
    format_external_view_query,
    format_source_with_properties,
)
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.function import (  # noqa: F401
    NOT_SUPPORTED,
    FunctionConfig,
    register_function,
)
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    Tag,
)
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
    RestrictionEnum,
)


@register_function()
def external_with_bindings_function():
    return declared(__name__, "external_with_bindings_function")


def display_source_sql(function, params):
    """The template of a source entry named `function` with the positions
    `params`: one json_object call with a pair per given position."""
    return _core.catalogue.display_source_sql(function, params)


@register_function()
def external_sql_unified_function():
    return declared(__name__, "external_sql_unified_function")


@register_function()
def external_table_function():
    return declared(__name__, "external_table_function")


@register_function()
def source_sql_function():
    return declared(__name__, "source_sql_function")


@register_function()
def external_sql_function():
    return declared(__name__, "external_sql_function")


@register_function()
def connexion_jdbc_function():
    return declared(__name__, "connexion_jdbc_function")


@register_function()
def external_view_unified_function():
    return declared(__name__, "external_view_unified_function")


@register_function()
def source_jdbc_function():
    return declared(__name__, "source_jdbc_function")


@register_function()
def external_jdbc_function():
    return declared(__name__, "external_jdbc_function")


@register_function()
def source_redis_function():
    return declared(__name__, "source_redis_function")


@register_function()
def external_redis_function():
    return declared(__name__, "external_redis_function")


@register_function()
def source_http_function():
    return declared(__name__, "source_http_function")


@register_function()
def external_http_function():
    return declared(__name__, "external_http_function")
