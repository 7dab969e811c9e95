"""The entities of the role-based access model: typed, never written as SQL."""

from velmora._engine.components.translator.functions._declared import declared
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc, Tag  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)


@register_function()
def project_function():
    return declared(__name__, "project_function")


@register_function()
def user_function():
    return declared(__name__, "user_function")


@register_function()
def user_group_function():
    return declared(__name__, "user_group_function")


@register_function()
def namespace_function():
    return declared(__name__, "namespace_function")


@register_function()
def namespace_group_function():
    return declared(__name__, "namespace_group_function")


@register_function()
def privilege_function():
    return declared(__name__, "privilege_function")


@register_function()
def role_function():
    return declared(__name__, "role_function")


@register_function()
def permission_function():
    return declared(__name__, "permission_function")
