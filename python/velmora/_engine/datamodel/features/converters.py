"""Conversions between a `Feature` and its two registry records.

The core builds and reads the rows as plain maps; this module puts them into
the table models and takes the project from the identity bound to the
request at each call.
"""

import json
import uuid

import structlog

from velmora._engine._core.datamodel import features as _stored
from velmora._engine.datamodel.features.credentials import (
    holds_credentials,
    protect_computed_row,
    protect_features_row,
    reveal_computed_row,
    reveal_features_row,
)
from velmora._engine.datamodel.features.models import SQLMFeature, SQLMFeatureComputed
from velmora._engine.shared.context_state import get_current_identity_from_context

logger = structlog.get_logger()

ParamName = str

expr_to_dict = _stored.expr_to_dict
dict_to_expr = _stored.dict_to_expr
params_expr_to_params_dict = _stored.params_expr_to_params_dict
params_dict_to_params_expr = _stored.params_dict_to_params_expr
_is_input_feature = _stored._is_input_feature

_FEATURE_COLUMNS = ("id", "name", "function", "params", "status", "description", "unnamed_dependencies")
_COMPUTED_COLUMNS = ("datatype", "properties", "dependencies")
# Columns whose JSON some readers hand over undecoded.
_JSON_COLUMNS = frozenset({"params", "unnamed_dependencies", "properties", "dependencies"})


def current_project_id():
    """The project of the identity bound to the request; "" without one."""
    identity = get_current_identity_from_context()
    return "" if identity is None else identity.project_id


def _with_uuid(row):
    row["id"] = uuid.UUID(row["id"])
    return row


def _columns(record, names):
    values = {name: getattr(record, name) for name in names}
    if "id" in values and isinstance(values["id"], uuid.UUID):
        values["id"] = str(values["id"])
    for name in _JSON_COLUMNS.intersection(values):
        if isinstance(values[name], str):
            values[name] = json.loads(values[name])
    return values


# The credentials of source connections are encrypted on the way into the
# rows and decrypted on the way out (credentials.py).


def Feature_to_SQLMFeature(feature):
    row = _stored.feature_to_features_row(feature, current_project_id())
    return SQLMFeature(**_with_uuid(protect_features_row(row)))


def Feature_to_SQLMFeatureComputed(feature, local_features):
    project = current_project_id()
    row = _stored.feature_to_features_computed_row(feature, local_features, project)
    has_credentials = holds_credentials(_stored.feature_to_features_row(feature, project))
    row = protect_computed_row(row, feature.name, feature.function, has_credentials)
    return SQLMFeatureComputed(**_with_uuid(row))


def SQLMFeature_to_Feature(sqlm_feature, sqlm_feature_computed):
    features_row = reveal_features_row(_columns(sqlm_feature, _FEATURE_COLUMNS))
    computed_row = reveal_computed_row(_columns(sqlm_feature_computed, _COMPUTED_COLUMNS), features_row["name"])
    return _stored.feature_from_rows(features_row, computed_row)


__all__ = [
    "Feature_to_SQLMFeature",
    "Feature_to_SQLMFeatureComputed",
    "ParamName",
    "SQLMFeature_to_Feature",
    "current_project_id",
    "dict_to_expr",
    "expr_to_dict",
    "logger",
    "params_dict_to_params_expr",
    "params_expr_to_params_dict",
]
