"""The array literal, and indexes over arrays of rows with their lookups."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_array_constructor,
    format_index_function,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED, FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


define_builders(__name__)
