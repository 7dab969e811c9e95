"""The binding entries (BIND_VALUE, BIND_VALUES, BIND_COLUMNS, BIND_SQL,
BIND_SQL_OR, BIND_KEYSET), KEYSET and EXTRACT_FROM_TABLE."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_bind_columns,
    format_bind_keyset,
    format_bind_sql,
    format_bind_sql_or,
    format_bind_value,
    format_bind_values,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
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
)


define_builders(__name__)
