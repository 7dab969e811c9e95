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
from velmora._engine.components.translator.functions._declared import define_builders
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


define_builders(__name__)
