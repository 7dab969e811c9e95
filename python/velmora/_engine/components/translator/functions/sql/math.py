"""The numeric functions: arithmetic (with the temporal sums and
differences), sign and rounding, powers, roots and logarithms, trigonometry,
angle conversion, constants and floating-point classification, bucketing and
base conversion."""

from velmora._engine.components.translator.format.helpers import binary_op, binary_op_named  # noqa: F401
from velmora._engine.components.translator.format.precedence import Prec  # noqa: F401
from velmora._engine.datamodel.functions.example import example, examples_label  # noqa: F401
from velmora._engine.datamodel.functions.function import (  # noqa: F401
    NOT_SUPPORTED,
    FunctionConfig,
    register_function,
)
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocGenericType,
    DocGenericTypeFamily,
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
)
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
    RestrictionEnum,
)


@register_function()
def add_function():
    return declared(__name__, "add_function")


@register_function()
def subtract_function():
    return declared(__name__, "subtract_function")


@register_function()
def multiply_function():
    return declared(__name__, "multiply_function")


@register_function()
def divide_function():
    return declared(__name__, "divide_function")


@register_function()
def divide_type_function():
    return declared(__name__, "divide_type_function")


@register_function()
def try_divide_function():
    return declared(__name__, "try_divide_function")


@register_function()
def try_divide_type_function():
    return declared(__name__, "try_divide_type_function")


@register_function()
def mod_function():
    return declared(__name__, "mod_function")


@register_function()
def abs_function():
    return declared(__name__, "abs_function")


@register_function()
def cbrt_function():
    return declared(__name__, "cbrt_function")


@register_function()
def ceil_function():
    return declared(__name__, "ceil_function")


@register_function()
def degrees_function():
    return declared(__name__, "degrees_function")


@register_function()
def e_function():
    return declared(__name__, "e_function")


@register_function()
def exp_function():
    return declared(__name__, "exp_function")


@register_function()
def floor_function():
    return declared(__name__, "floor_function")


@register_function()
def ln_function():
    return declared(__name__, "ln_function")


@register_function()
def log_function():
    return declared(__name__, "log_function")


@register_function()
def pi_function():
    return declared(__name__, "pi_function")


@register_function()
def pow_function():
    return declared(__name__, "pow_function")


@register_function()
def radians_function():
    return declared(__name__, "radians_function")


@register_function()
def round_function():
    return declared(__name__, "round_function")


@register_function()
def sign_function():
    return declared(__name__, "sign_function")


@register_function()
def sqrt_function():
    return declared(__name__, "sqrt_function")


@register_function()
def truncate_function():
    return declared(__name__, "truncate_function")


@register_function()
def width_bucket_function():
    return declared(__name__, "width_bucket_function")


@register_function()
def width_bucket_regular_function():
    return declared(__name__, "width_bucket_regular_function")


@register_function()
def acos_function():
    return declared(__name__, "acos_function")


@register_function()
def asin_function():
    return declared(__name__, "asin_function")


@register_function()
def atan_function():
    return declared(__name__, "atan_function")


@register_function()
def atan2_function():
    return declared(__name__, "atan2_function")


@register_function()
def cos_function():
    return declared(__name__, "cos_function")


@register_function()
def cosh_function():
    return declared(__name__, "cosh_function")


@register_function()
def sin_function():
    return declared(__name__, "sin_function")


@register_function()
def sinh_function():
    return declared(__name__, "sinh_function")


@register_function()
def tan_function():
    return declared(__name__, "tan_function")


@register_function()
def tanh_function():
    return declared(__name__, "tanh_function")


@register_function()
def infinity_function():
    return declared(__name__, "infinity_function")


@register_function()
def is_finite_function():
    return declared(__name__, "is_finite_function")


@register_function()
def is_infinite_function():
    return declared(__name__, "is_infinite_function")


@register_function()
def is_nan_function():
    return declared(__name__, "is_nan_function")


@register_function()
def nan_function():
    return declared(__name__, "nan_function")


@register_function()
def from_base_function():
    return declared(__name__, "from_base_function")


@register_function()
def to_base_function():
    return declared(__name__, "to_base_function")
