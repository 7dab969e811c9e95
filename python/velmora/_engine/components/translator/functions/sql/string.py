"""Strings: characters and code points, concatenation, lengths and edit
distances, case, padding and trimming, validation, search, replacement,
splitting and substrings, phonetic codes and stemming."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_concat_fn,
    format_concat_ws_fn,
    format_position,
)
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
from velmora._engine.components.translator.functions._declared import define_builders


define_builders(__name__)
