"""IF, the searched and simple CASE forms and COALESCE."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_case_when,
    format_case_when_value,
    format_variadic_op,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad  # noqa: F401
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


define_builders(__name__)
