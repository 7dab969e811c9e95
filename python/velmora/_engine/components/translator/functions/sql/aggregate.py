"""The aggregate functions: each surface form is an operator entry that users
see documented and a function entry the engine types, writes and prints;
AGGREGATE gathers the aggregations of one grouping."""

from velmora._engine import _core
from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_aggregation,
    format_aggregation_array_agg,
)
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.components.translator.utils import generate_signatures
from velmora._engine.datamodel.functions.example import example  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, OperatorConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import (  # noqa: F401
    DocGenericType,
    DocGenericTypeFamily,
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    OperatorDoc,
    Tag,
)
from velmora._engine.datamodel.functions.registry import register_operator  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)

_catalogue = _core.catalogue

# The template of an aggregate entry for one dialect ("" where it has none),
# the map of every dialect it has one for, and the railroad diagrams.
generate_aggregation_templates = _catalogue.generate_aggregation_templates
generate_all_aggregation_templates = _catalogue.generate_all_aggregation_templates
generate_aggregation_railroad = _catalogue.generate_aggregation_railroad
generate_aggregation_railroad_two_args = _catalogue.generate_aggregation_railroad_two_args
generate_aggregation_railroad_approx_percentile = _catalogue.generate_aggregation_railroad_approx_percentile


def _lists(subset):
    return [DataTypeEnum.type_to_typelist(t) for t in DataTypeEnum.subset(subset)]


define_builders(__name__, through="count_distinct_function")


# Signature tables of the extreme values, with and without a count.
signatures_min_max = generate_signatures(
    (DataTypeEnum.subset("partial_ordering"), DataTypeEnum.subset("aggregate"), DataTypeEnum.subset("where"),
     [DataTypeEnum.EMPTY], DataTypeEnum.subset("partial_ordering")),
    constraint=lambda inputs, output: output == inputs[0],
)
signatures_min_max_values = generate_signatures(
    (DataTypeEnum.subset("partial_ordering"), DataTypeEnum.subset("aggregate"), DataTypeEnum.subset("where"),
     [DataTypeEnum.BIGINT], _lists("partial_ordering")),
    constraint=lambda inputs, output: output == DataTypeEnum.type_to_typelist(inputs[0]),
)


define_builders(__name__, through="min_function")


signatures_min_max_by = generate_signatures(
    (DataTypeEnum.subset("expr"), DataTypeEnum.subset("aggregate"), DataTypeEnum.subset("where"),
     DataTypeEnum.subset("partial_ordering"), [DataTypeEnum.EMPTY], DataTypeEnum.subset("expr")),
    constraint=lambda inputs, output: output == inputs[0],
)
signatures_min_max_by_values = generate_signatures(
    (DataTypeEnum.subset("expr"), DataTypeEnum.subset("aggregate"), DataTypeEnum.subset("where"),
     DataTypeEnum.subset("partial_ordering"), [DataTypeEnum.BIGINT], _lists("expr")),
    constraint=lambda inputs, output: output == DataTypeEnum.type_to_typelist(inputs[0]),
)


define_builders(__name__)
