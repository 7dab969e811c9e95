"""Activity bit fields: daily activity over a sliding window kept in one
BIGINT, and the readers that answer growth-accounting questions about it."""

from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)
from velmora._engine.shared.jinja import jinja_env

# The days of the window, and the bit of the before-window flag.
jinja_env.globals["ACTIVITY_BITS_MAX_DAYS"] = 56


@register_function()
def to_activity_bits_function():
    return declared(__name__, "to_activity_bits_function")


@register_function()
def from_activity_bits_function():
    return declared(__name__, "from_activity_bits_function")


@register_function()
def add_activity_bit_function():
    return declared(__name__, "add_activity_bit_function")


@register_function()
def activity_status_function():
    return declared(__name__, "activity_status_function")


@register_function()
def is_active_function():
    return declared(__name__, "is_active_function")


@register_function()
def count_active_function():
    return declared(__name__, "count_active_function")


@register_function()
def recency_function():
    return declared(__name__, "recency_function")


@register_function()
def binary_representation_function():
    return declared(__name__, "binary_representation_function")
