"""Activity bit fields: daily activity over a sliding window kept in one
BIGINT, and the readers that answer growth-accounting questions about it."""

from velmora._engine.components.translator.functions._declared import define_builders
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


define_builders(__name__)
