"""The language's core entries: ENTITY, INPUT, INPUT_TRANSFORM_L,
INPUT_PARAMETER, VALUE, ALIAS and VERSION; UDF, VARIANT, MACRO,
POTENTIAL_MACRO_OR_UDF, PREPARED_STATEMENT and EVAL_CONST."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_eval_const,
    format_input,
    format_macro,
    format_potential_macro,
    format_prepared_statement,
    format_udf,
    format_variant,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
    RestrictionEnum,
)


define_builders(__name__)
