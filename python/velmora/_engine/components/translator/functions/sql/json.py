"""JSON_PARSE, JSON_FORMAT, JSON_EXTRACT, JSON_EXTRACT_SCALAR and JSON_PARSE_AS."""

from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.example import example  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)

define_builders(__name__)
