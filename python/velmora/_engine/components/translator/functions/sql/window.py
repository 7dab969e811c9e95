"""The window functions: each surface form NAME(...) OVER (...) is an operator
entry that users see documented and a function entry the engine types,
writes and prints, with the ten window positions (arguments, partition,
ordering and frame)."""

from velmora._engine import _core
from velmora._engine.components.translator.format.helpers import format_window_function  # noqa: F401
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.datamodel.functions.function import FunctionConfig, OperatorConfig  # noqa: F401
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    OperatorDoc,
    Tag,
)
from velmora._engine.datamodel.functions.registry import register_function, register_operator  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)

_catalogue = _core.catalogue

# The template of a window entry for one dialect, the map of the dialects it
# is written for, its railroad diagram, documented signature, positions,
# their evaluation modes and its display name.
generate_window_function_template = _catalogue.generate_window_function_template
generate_window_function_templates = _catalogue.generate_window_function_templates
generate_window_function_railroad = _catalogue.generate_window_function_railroad
generate_doc_signatures = _catalogue.generate_doc_signatures
generate_positions = _catalogue.generate_positions
generate_evaluation_mode = _catalogue.generate_evaluation_mode
get_window_display_name = _catalogue.get_window_display_name

define_builders(__name__, through="wf_covar_samp_function")

# BigQuery's regression functions as formulas over the window aggregates it has.
generate_regr_window_templates_bigquery = _catalogue.generate_regr_window_templates_bigquery

define_builders(__name__)
