"""The array literal, and indexes over arrays of rows with their lookups."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_array_constructor,
    format_index_function,
)
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED, FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


@register_function()
def array_constructor_function():
    return declared(__name__, "array_constructor_function")


@register_function()
def index_unique_function():
    return declared(__name__, "index_unique_function")


@register_function()
def index_multi_function():
    return declared(__name__, "index_multi_function")


@register_function()
def element_at_key_function():
    return declared(__name__, "element_at_key_function")


@register_function()
def elements_at_key_function():
    return declared(__name__, "elements_at_key_function")
