"""IS_UPSTREAM_OF, IS_DOWNSTREAM_OF and DEPTH_RELATIVE_TO: where a stored
feature stands relative to a target feature, in feature listings (DuckDB
only), and the two template globals their templates read."""

import json

from velmora._engine.components.parser.utils import remove_quotes
from velmora._engine.components.registry.features import get_feature
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.expr_and_features.classes import LocalFeatures
from velmora._engine.datamodel.functions.function import (  # noqa: F401
    NOT_SUPPORTED,
    FunctionConfig,
    register_function,
)
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
    RestrictionEnum,
)
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.jinja import jinja_env
from velmora._engine.shared.utils import MyJSONEncoder

# The listing row's own dependency map, as DuckDB reads it.
jinja_env.globals["DEPENDENCIES_AS_MAP"] = "DEPENDENCIES::JSON::MAP(VARCHAR, INTEGER)"


def get_dependencies_of(feature_ref):
    """The dependency map of the stored feature `feature_ref` names (a text
    literal's SQL, or the bare name), as JSON text."""
    if not isinstance(feature_ref, str):
        raise TypeError(f"feature_ref must be str, not {type(feature_ref).__name__}")
    name = remove_quotes(feature_ref)
    feature = get_feature(name, local_features=LocalFeatures())
    dependencies = feature.dependencies
    if dependencies is None:
        raise UserException(
            "FEATURE-HAS-NO-DEPENDENCIES",
            f"Feature {name} has no dependencies. Please check the feature definition.",
        )
    return json.dumps(dependencies, cls=MyJSONEncoder)


jinja_env.globals["GET_DEPENDENCIES_OF"] = get_dependencies_of


define_builders(__name__)
