"""AT_LITERAL and CONST_DEFINITION, the parsed forms of @literal(...) and of
the definitions of a CONST block; printed back, never translated."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_at_literal,
    format_const_definition,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.function import (  # noqa: F401
    NOT_SUPPORTED,
    FunctionConfig,
    register_function,
)
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    Tag,
)
from velmora._engine.shared.enums import (  # noqa: F401
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


define_builders(__name__)
