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
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
    RestrictionEnum,
)


define_builders(__name__)
