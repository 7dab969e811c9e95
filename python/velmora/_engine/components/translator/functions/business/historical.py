"""Time travel: the value of a slowly changing dimension, and the records of
an accumulation, at a point in time."""

from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


@register_function()
def scd_at_time_function():
    return declared(__name__, "scd_at_time_function")


@register_function()
def accumulation_at_time_function():
    return declared(__name__, "accumulation_at_time_function")
