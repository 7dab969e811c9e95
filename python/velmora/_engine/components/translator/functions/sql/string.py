"""Strings: characters and code points, concatenation, lengths and edit
distances, case, padding and trimming, validation, search, replacement,
splitting and substrings, phonetic codes and stemming."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_concat_fn,
    format_concat_ws_fn,
    format_position,
)
from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad  # noqa: F401
from velmora._engine.datamodel.functions.example import example  # noqa: F401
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
    RestrictionEnum,
)


@register_function()
def chr_function():
    return declared(__name__, "chr_function")


@register_function()
def codepoint_function():
    return declared(__name__, "codepoint_function")


@register_operator()
def concat_operator():
    return declared(__name__, "concat_operator")


@register_function()
def concat_function():
    return declared(__name__, "concat_function")


@register_operator()
def concat_ws_operator():
    return declared(__name__, "concat_ws_operator")


@register_function()
def concat_ws_function():
    return declared(__name__, "concat_ws_function")


@register_function()
def hamming_distance_function():
    return declared(__name__, "hamming_distance_function")


@register_function()
def length_function():
    return declared(__name__, "length_function")


@register_function()
def levenshtein_distance_function():
    return declared(__name__, "levenshtein_distance_function")


@register_function()
def lower_function():
    return declared(__name__, "lower_function")


@register_function()
def upper_function():
    return declared(__name__, "upper_function")


@register_function()
def lpad_function():
    return declared(__name__, "lpad_function")


@register_function()
def rpad_function():
    return declared(__name__, "rpad_function")


@register_function()
def trim_function():
    return declared(__name__, "trim_function")


@register_function()
def ltrim_function():
    return declared(__name__, "ltrim_function")


@register_function()
def rtrim_function():
    return declared(__name__, "rtrim_function")


@register_function()
def lhun_check_function():
    return declared(__name__, "lhun_check_function")


@register_function()
def position_function():
    return declared(__name__, "position_function")


@register_function()
def replace_function():
    return declared(__name__, "replace_function")


@register_function()
def reverse_function():
    return declared(__name__, "reverse_function")


@register_function()
def soundex_function():
    return declared(__name__, "soundex_function")


@register_function()
def split_function():
    return declared(__name__, "split_function")


@register_function()
def split_part_function():
    return declared(__name__, "split_part_function")


@register_function()
def strpos_function():
    return declared(__name__, "strpos_function")


@register_function()
def starts_with_function():
    return declared(__name__, "starts_with_function")


@register_function()
def ends_with_function():
    return declared(__name__, "ends_with_function")


@register_function()
def substr_function():
    return declared(__name__, "substr_function")


@register_function()
def translate_function():
    return declared(__name__, "translate_function")


@register_function()
def word_stem_function():
    return declared(__name__, "word_stem_function")
