"""The aggregate functions: each surface form is an operator entry that users
see documented and a function entry the engine types, writes and prints;
AGGREGATE gathers the aggregations of one grouping."""

from velmora._engine import _core
from velmora._engine.components.translator.format.helpers import (  # noqa: F401
    format_aggregation,
    format_aggregation_array_agg,
)
from velmora._engine.components.translator.functions._declared import declared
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
from velmora._engine.datamodel.functions.registry import register_operator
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


@register_function()
def aggregate_function():
    return declared(__name__, "aggregate_function")


@register_operator()
def any_value_operator():
    return declared(__name__, "any_value_operator")


@register_function()
def any_value_function():
    return declared(__name__, "any_value_function")


@register_operator()
def array_agg_operator():
    return declared(__name__, "array_agg_operator")


@register_function()
def array_agg_function():
    return declared(__name__, "array_agg_function")


@register_operator()
def avg_operator():
    return declared(__name__, "avg_operator")


@register_function()
def avg_function():
    return declared(__name__, "avg_function")


@register_operator()
def bool_and_operator():
    return declared(__name__, "bool_and_operator")


@register_function()
def bool_and_function():
    return declared(__name__, "bool_and_function")


@register_operator()
def bool_or_operator():
    return declared(__name__, "bool_or_operator")


@register_function()
def bool_or_function():
    return declared(__name__, "bool_or_function")


@register_operator()
def count_operator():
    return declared(__name__, "count_operator")


@register_function()
def count_function():
    return declared(__name__, "count_function")


@register_operator()
def count_if_operator():
    return declared(__name__, "count_if_operator")


@register_function()
def count_if_function():
    return declared(__name__, "count_if_function")


@register_operator()
def count_distinct_operator():
    return declared(__name__, "count_distinct_operator")


@register_function()
def count_distinct_function():
    return declared(__name__, "count_distinct_function")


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


@register_operator()
def max_operator():
    return declared(__name__, "max_operator")


@register_function()
def max_function():
    return declared(__name__, "max_function")


@register_operator()
def min_operator():
    return declared(__name__, "min_operator")


@register_function()
def min_function():
    return declared(__name__, "min_function")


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


@register_operator()
def max_by_operator():
    return declared(__name__, "max_by_operator")


@register_function()
def max_by_function():
    return declared(__name__, "max_by_function")


@register_operator()
def min_by_operator():
    return declared(__name__, "min_by_operator")


@register_function()
def min_by_function():
    return declared(__name__, "min_by_function")


@register_operator()
def case_when_operator():
    return declared(__name__, "case_when_operator")


@register_function()
def sum_function():
    return declared(__name__, "sum_function")


@register_operator()
def approx_distinct_operator():
    return declared(__name__, "approx_distinct_operator")


@register_function()
def approx_distinct_function():
    return declared(__name__, "approx_distinct_function")


@register_operator()
def stddev_pop_operator():
    return declared(__name__, "stddev_pop_operator")


@register_function()
def stddev_pop_function():
    return declared(__name__, "stddev_pop_function")


@register_operator()
def stddev_samp_operator():
    return declared(__name__, "stddev_samp_operator")


@register_function()
def stddev_samp_function():
    return declared(__name__, "stddev_samp_function")


@register_operator()
def var_pop_operator():
    return declared(__name__, "var_pop_operator")


@register_function()
def var_pop_function():
    return declared(__name__, "var_pop_function")


@register_operator()
def var_samp_operator():
    return declared(__name__, "var_samp_operator")


@register_function()
def var_samp_function():
    return declared(__name__, "var_samp_function")


@register_operator()
def corr_operator():
    return declared(__name__, "corr_operator")


@register_function()
def corr_function():
    return declared(__name__, "corr_function")


@register_operator()
def covar_pop_operator():
    return declared(__name__, "covar_pop_operator")


@register_function()
def covar_pop_function():
    return declared(__name__, "covar_pop_function")


@register_operator()
def covar_samp_operator():
    return declared(__name__, "covar_samp_operator")


@register_function()
def covar_samp_function():
    return declared(__name__, "covar_samp_function")


@register_operator()
def regr_slope_operator():
    return declared(__name__, "regr_slope_operator")


@register_function()
def regr_slope_function():
    return declared(__name__, "regr_slope_function")


@register_operator()
def regr_intercept_operator():
    return declared(__name__, "regr_intercept_operator")


@register_function()
def regr_intercept_function():
    return declared(__name__, "regr_intercept_function")


@register_operator()
def regr_r2_operator():
    return declared(__name__, "regr_r2_operator")


@register_function()
def regr_r2_function():
    return declared(__name__, "regr_r2_function")


@register_operator()
def approx_percentile_operator():
    return declared(__name__, "approx_percentile_operator")


@register_function()
def approx_percentile_function():
    return declared(__name__, "approx_percentile_function")
