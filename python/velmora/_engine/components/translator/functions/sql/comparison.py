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
from velmora._engine.components.translator.functions._declared import define_builders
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


define_builders(__name__)
