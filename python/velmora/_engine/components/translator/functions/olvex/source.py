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
from velmora._engine.components.translator.functions._declared import define_builders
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


define_builders(__name__, through="external_with_bindings_function")


def display_source_sql(function, params):
    """The template of a source entry named `function` with the positions
    `params`: one json_object call with a pair per given position."""
    return _core.catalogue.display_source_sql(function, params)


define_builders(__name__)
