"""Comparisons: ordering and equality (with the rounding precision
`digits`), ranges, null and distinctness tests, greatest and least, pattern
matching and list membership."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    between_like,
    binary_keyword,
    binary_op,
    format_variadic_op,
    in_list_like,
    like_keyword,
    postfix_keyword_typed,
)
from velmora._engine.components.translator.format.precedence import Prec  # noqa: F401
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad  # noqa: F401
from velmora._engine.components.translator.utils import generate_signatures
from velmora._engine.datamodel.functions.example import example, examples_label  # noqa: F401
from velmora._engine.datamodel.functions.function import (  # noqa: F401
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

# Every type of the partial ordering against itself, the digits given as a
# BIGINT or left out.
signatures_comparison2 = {}
for _t in DataTypeEnum.subset("partial_ordering"):
    signatures_comparison2[(_t, _t, DataTypeEnum.BIGINT, DataTypeEnum.BOOLEAN)] = {}
    signatures_comparison2[(_t, _t, DataTypeEnum.EMPTY, DataTypeEnum.BOOLEAN)] = {}
del _t


@register_function()
def less_than_function():
    return declared(__name__, "less_than_function")


@register_function()
def greater_than_function():
    return declared(__name__, "greater_than_function")


@register_function()
def less_than_or_equal_to__function():
    return declared(__name__, "less_than_or_equal_to__function")


@register_function()
def greater_than_or_equal_to_function():
    return declared(__name__, "greater_than_or_equal_to_function")


@register_function()
def equals_function():
    return declared(__name__, "equals_function")


@register_function()
def not_equals_function():
    return declared(__name__, "not_equals_function")


@register_function()
def between_function():
    return declared(__name__, "between_function")


@register_function()
def not_between_function():
    return declared(__name__, "not_between_function")


@register_function()
def is_null_function():
    return declared(__name__, "is_null_function")


@register_function()
def is_not_null_function():
    return declared(__name__, "is_not_null_function")


@register_function()
def not_displays_as_function():
    return declared(__name__, "not_displays_as_function")


@register_function()
def displays_as_function():
    return declared(__name__, "displays_as_function")


@register_operator()
def greatest_operator():
    return declared(__name__, "greatest_operator")


@register_function()
def greatest_function():
    return declared(__name__, "greatest_function")


@register_operator()
def case_when_operator():
    return declared(__name__, "case_when_operator")


@register_function()
def least_function():
    return declared(__name__, "least_function")


@register_function()
def like_function():
    return declared(__name__, "like_function")


@register_function()
def not_like_function():
    return declared(__name__, "not_like_function")


@register_function()
def in_list_function():
    return declared(__name__, "in_list_function")


@register_function()
def not_in_list_function():
    return declared(__name__, "not_in_list_function")
