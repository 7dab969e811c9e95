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
from velmora._engine.components.translator.functions._declared import declared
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


@register_function()
def entity_function():
    return declared(__name__, "entity_function")


@register_function()
def input_function():
    return declared(__name__, "input_function")


@register_function()
def input_transform_l_function():
    return declared(__name__, "input_transform_l_function")


@register_function()
def input_parameter_function():
    return declared(__name__, "input_parameter_function")


@register_function()
def value_function():
    return declared(__name__, "value_function")


@register_function()
def alias_function():
    return declared(__name__, "alias_function")


@register_function()
def current_timestamp_function():
    return declared(__name__, "current_timestamp_function")


@register_function()
def udf_function():
    return declared(__name__, "udf_function")


@register_function()
def variant_function():
    return declared(__name__, "variant_function")


@register_function()
def macro_function():
    return declared(__name__, "macro_function")


@register_function()
def potential_macro_function():
    return declared(__name__, "potential_macro_function")


@register_function()
def prepared_statement_function():
    return declared(__name__, "prepared_statement_function")


@register_function()
def external_sql_function():
    return declared(__name__, "external_sql_function")
