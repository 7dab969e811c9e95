"""What the query-assembly tests share: the few library entries their
features call (with templates for every dialect they write), and features
built from keyword parameters with their types set by hand."""

from velmora._engine.components.translator.query import create_query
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

# name -> (templates by dialect, or one text for all SQL dialects)
LIBRARY = {
    # Rows out of nothing: one row per element of an array.
    "QA_ROWS": {L.SQL: "UNNEST({{ jexpr(p('values')) }})", L.TRINO: "{{ jexpr(p('values')) }}[1]",
                L.BIGQUERY: "{{ jexpr(p('values')) }}[OFFSET(0)]"},
    "QA_MUL": "({{ jexpr(p('a')) }} * {{ jexpr(p('b')) }})",
    "QA_ADD": "({{ jexpr(p('a')) }} + {{ jexpr(p('b')) }})",
    "QA_GT": "({{ jexpr(p('a')) }} > {{ jexpr(p('b')) }})",
    "QA_TYPE": "CAST({{ jexpr(p('a')) }} AS {{ gt(identifier) }})",
    "QA_TRY": "'{{ try_jexpr(p('a')) }}'",
    "QA_MISSING": {L.DUCKDB: "[*** NOT IMPLEMENTED YET ***]"},
    "INPUT": None,
    "POTENTIAL_MACRO_OR_UDF": None,
    "EXTEND": None,
    "UNNEST": None,
    "AGG_QA_SUM": "SUM({{ jexpr(p('expr')) }})",
    "QA_ARRAY": "{{ jexpr(p('values')) }}",
    "BIND_VALUES": None,
    "EXTERNAL_WITH_BINDINGS": None,
    "INPUT_TRANSFORM_L": None,
    "TRANSFORM_C": None,
    "WF_QA_RANK": None,
    "ARRAY_CONSTRUCTOR": None,
    "ARRAY_MERGE_JOIN_FN": None,
    # An array of rows from a DuckDB list of structs written as its SQL text.
    "QA_ROWS_OF": "{{ p('sql').get_value() }}",
    # The parameter function itself: shown, called by keyword, called bare.
    "QA_P_KEYWORD": "{{ p }} {{ jexpr(p(param_name='a')) }}",
    "QA_P_BARE": "{{ p() }}",
}


def ensure_library():
    registry = get_global_function_registry()
    for name, templates in LIBRARY.items():
        if registry.get_function(name, none_if_not_found=True) is not None:
            continue
        if isinstance(templates, str):
            templates = {L.SQL: templates}
        registry.register_function(FunctionConfig(name=name, templates=templates or {}))


def ident(name):
    return Expression.Identifier(name)


def lit(value, type_text="BIGINT"):
    return LiteralExpr(value=value, type=ScalarType(name=type_text))


def array(*values, element="BIGINT"):
    return ArrayExpr(value=[lit(v, element) for v in values], type=deserialize_type(f"ARRAY<{element}>"))


def feature(name, function, type_="BIGINT", **params):
    params = {k: ident(v) if isinstance(v, str) else v for k, v in params.items()}
    return Feature(name=name, function=function, params=params,
                   feature_type=deserialize_type(type_) if type_ else None)


def container(*features, language=None, options=None):
    lf = LocalFeatures({f.name: f for f in features})
    if language is not None:
        lf.set_language(language)
    if options:
        lf.set_options(options)
    return lf


def attributes(select, where=None, **clauses):
    return QueryAttributes(select=[ident(s) for s in select], where=ident(where) if where else None, **clauses)


def translate(lf, select, where=None, language=L.DUCKDB, finals=None, reference="default", **kwargs):
    """The SQL of selecting `select` (filtered by the feature `where`) from the
    container: its final nodes are the selected and the filter features."""
    lf.set_final_nodes(list(finals if finals is not None else [*select, *([where] if where else [])]))
    lf.set_language(language)
    return create_query(attributes(select, where, **kwargs.pop("clauses", {})), lf, language=language,
                        reference=reference, **kwargs)


def rows_graph(x="x", y="y", flag="flag"):
    """x: 1, 2, 3 (one row each); y = x * 10; flag = x > 1."""
    return container(
        feature(x, "QA_ROWS", values=array(1, 2, 3)),
        feature(y, "QA_MUL", a=x, b=lit(10)),
        feature(flag, "QA_GT", type_="BOOLEAN", a=x, b=lit(1)),
    )


def fold_graph(language=None):
    """Per element of an array: k = x > 1, and s the sum of x grouped by k."""
    return container(
        feature("x", "INPUT_TRANSFORM_L"),
        feature("k", "QA_GT", type_="BOOLEAN", a="x", b=lit(1)),
        feature("s", "AGG_QA_SUM", type_="DOUBLE", expr="x", group_by=ArrayExpr(value=[ident("k")]),
                where=Expression.Empty()),
        options=["transform_a"], language=language,
    )
