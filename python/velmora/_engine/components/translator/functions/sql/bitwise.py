"""The bitwise functions over bit strings, with their operator forms."""

from velmora._engine.components.translator.format.helpers import binary_op_named, unary_prefix  # noqa: F401
from velmora._engine.components.translator.format.precedence import Prec  # noqa: F401
from velmora._engine.datamodel.functions.example import example  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


@register_function()
def bit_and_function():
    return declared(__name__, "bit_and_function")


@register_function()
def bit_or_function():
    return declared(__name__, "bit_or_function")


@register_function()
def bit_xor_function():
    return declared(__name__, "bit_xor_function")


@register_function()
def bit_not_function():
    return declared(__name__, "bit_not_function")


@register_function()
def bit_shift_left_function():
    return declared(__name__, "bit_shift_left_function")


@register_function()
def bit_shift_right_function():
    return declared(__name__, "bit_shift_right_function")
