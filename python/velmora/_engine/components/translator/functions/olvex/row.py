"""Rows and arrays of rows: construction, EXTEND, CARRY, RELATED, transforms,
MERGE, ARRAY_MERGE and UNNEST."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_array_merge_join_fn,
    format_carry,
    format_extend,
    format_related,
    format_row_constructor,
    format_transform,
    format_variadic_op,
)
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad  # noqa: F401
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.example import example  # noqa: F401
from velmora._engine.datamodel.functions.function import (  # noqa: F401
    NOT_SUPPORTED,
    FunctionConfig,
    OperatorConfig,
    register_function,
    register_operator,
)
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    OperatorDoc,
    Tag,
)
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


@register_function()
def row_constructor_function():
    return declared(__name__, "row_constructor_function")


@register_function()
def extend_function():
    return declared(__name__, "extend_function")


@register_function()
def carry_function():
    return declared(__name__, "carry_function")


@register_function()
def related_function():
    return declared(__name__, "related_function")


@register_function()
def transform_c_function():
    return declared(__name__, "transform_c_function")


@register_function()
def transform_function():
    return declared(__name__, "transform_function")


@register_function()
def transform_u_function():
    return declared(__name__, "transform_u_function")


@register_operator()
def merge_operator():
    return declared(__name__, "merge_operator")


@register_function()
def merge_function():
    return declared(__name__, "merge_function")


@register_operator()
def array_merge_operator():
    return declared(__name__, "array_merge_operator")


@register_function()
def array_merge_function():
    return declared(__name__, "array_merge_function")


@register_function()
def array_merge_join_function():
    return declared(__name__, "array_merge_join_function")


@register_function()
def unnest_function():
    return declared(__name__, "unnest_function")
