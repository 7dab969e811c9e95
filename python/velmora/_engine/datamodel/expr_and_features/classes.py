"""The expression and feature model and `LocalFeatures`, the container of the
features of one request or query.

Nodes, features and containers are engine objects shared by reference. Their
lists and dicts (a feature's ``params``, an array's elements, a container's
``final_nodes``) are live views: changing them changes the object.
"""

from velmora._engine._core.datamodel.expr_and_features import (
    ArrayExpr,
    EmptyExpr,
    Expr,
    Expression,
    Feature,
    IdentifierExpr,
    LiteralExpr,
    LocalFeatures,
    compare_local_features_readable,
    create_feature_or_raise,
    deserialize_interval,
    expr_to_feature_names,
    feature_names_to_expr,
    local_features_to_readable_format,
    standardize_identifier,
)

# Members cross into the core and come back as the enumeration classes once
# these are declared.
import velmora._engine.shared.enums  # noqa: E402,F401

FeatureName = str
FieldName = str
FeatureDict = dict[FeatureName, Feature]
FeatureDependencyList = dict[FeatureName, list[FeatureName]]

__all__ = [
    "ArrayExpr",
    "EmptyExpr",
    "Expr",
    "Expression",
    "Feature",
    "FeatureDependencyList",
    "FeatureDict",
    "FeatureName",
    "FieldName",
    "IdentifierExpr",
    "LiteralExpr",
    "LocalFeatures",
    "compare_local_features_readable",
    "create_feature_or_raise",
    "deserialize_interval",
    "expr_to_feature_names",
    "feature_names_to_expr",
    "local_features_to_readable_format",
    "standardize_identifier",
]
