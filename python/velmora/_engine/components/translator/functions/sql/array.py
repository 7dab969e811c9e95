"""The array functions: set operations, reordering and filtering, slices,
length, joining and search, element access and unwrapping, concatenation and
zipping, generation, vector arithmetic and reductions, boolean quantifiers
and flattening. Each variadic surface form is an operator entry registered
just before the function entry that types, writes and prints it."""

from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_array_concat_fn,
    format_element_at_pos,
    format_elements_at_pos,
    format_slice_end,
    format_variadic_op,
    format_zip_fn,
)
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad  # noqa: F401
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.example import example, examples_label  # noqa: F401
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED, FunctionConfig, OperatorConfig  # noqa: F401
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    OperatorDoc,
    Tag,
)
from velmora._engine.datamodel.functions.registry import register_function, register_operator  # noqa: F401
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


define_builders(__name__)
