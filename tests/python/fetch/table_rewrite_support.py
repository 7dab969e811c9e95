"""Containers built by hand for the table rewrites: a few library entries of
the tests' own (rows from an array, arithmetic, comparison, an aggregate),
features made from keyword parameters, and the SELECT that runs them
through the fetch driver."""

import importlib

from fetch_support import load_catalogue
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.datamodel.expr_and_features.classes import (
    ArrayExpr,
    Expression,
    Feature,
    LiteralExpr,
    LocalFeatures,
)
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.datamodel.types.Type import ScalarType, deserialize_type
from velmora._engine.shared.enums import LanguageEnum as L

LIBRARY = {
    "TR_ROWS": "UNNEST({{ jexpr(p('values')) }})",
    "TR_MUL": "({{ jexpr(p('a')) }} * {{ jexpr(p('b')) }})",
    "TR_GT": "({{ jexpr(p('a')) }} > {{ jexpr(p('b')) }})",
    "AGG_TR_SUM": "SUM({{ jexpr(p('expr')) }})",
    "AGG_TR_MAX": "MAX({{ jexpr(p('expr')) }})",
    "TR_SQL": "{{ p('sql').get_value() }}",
    # Internal or library entries the catalogue modules do not declare.
    "AGG_SUM": "SUM({{ jexpr(p('expr')) }})",
    "AGGREGATE": None,
    "TRANSFORM_L": None,
}


def ensure_library():
    load_catalogue()
    importlib.import_module("velmora._engine.components.translator.functions.olvex.source")
    registry = get_global_function_registry()
    for name, template in LIBRARY.items():
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name, templates={L.SQL: template} if template else {}))


def ident(name):
    return Expression.Identifier(name)


def names(*items):
    return ArrayExpr(value=[ident(n) for n in items])


def lit(value, type_text="BIGINT"):
    return LiteralExpr(value=value, type=ScalarType(name=type_text))


def array(*values, element="BIGINT"):
    return ArrayExpr(value=[lit(v, element) for v in values], type=deserialize_type(f"ARRAY<{element}>"))


def feature(name, function, type_="BIGINT", **params):
    params = {k: ident(v) if isinstance(v, str) else v for k, v in params.items()}
    return Feature(name=name, function=function, params=params,
                   feature_type=deserialize_type(type_) if type_ else None)


def agg(name, expr, *group_by, function="AGG_TR_SUM", where=None):
    return feature(name, function, expr=expr, group_by=names(*group_by),
                   where=ident(where) if where else Expression.Empty())


def container(*features, language=L.DUCKDB):
    lf = LocalFeatures({f.name: f for f in features})
    lf.set_language(language)
    return lf


def select(lf, selected, language=L.DUCKDB, **kwargs):
    """The driver's translation of SELECT `selected` over the container."""
    kwargs.setdefault("reference", "default")
    return fetch_sql_query(QueryAttributes(select=[ident(n) for n in selected]), lf, language=language, **kwargs)
