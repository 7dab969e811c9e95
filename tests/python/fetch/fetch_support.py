"""Olvex text to the fetch driver, the way a SELECT statement gets there:
parse, build the features, select the names of the SELECT clause."""

import importlib

import velmora._engine.components.translator.functions as catalogue
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared.enums import LanguageEnum


# The catalogue modules the queries call (operators, conditionals, casts,
# inputs and bindings, rows and arrays); importing one registers its entries.
MODULES = ["sql.math", "sql.comparison", "sql.conditional", "sql.conversion", "sql.logical", "sql.core", "sql.bind",
           "olvex.row", "olvex.array"]


def load_catalogue():
    for name in MODULES:
        importlib.import_module(f"{catalogue.__name__}.{name}")


def built(query):
    """The features of the query's last statement and the names it selects."""
    actions = sb.parse_actions(query, ParserOpts(debug=False)).unwrap()
    selected = [name for _, name in actions.actions[-1].data["properties"]["query_properties_qs"]["select"]]
    lf = antlr.get_feature_details_from_antlr_actions(actions, {}).local_features
    return lf, selected


def attributes(select, hidden=()):
    return QueryAttributes(select=[Expression.Identifier(n) for n in select],
                           select_hidden=[Expression.Identifier(n) for n in hidden] or None)


def base(lf, language):
    """The container typed as a whole, as the request prepares its base
    container before any SELECT reaches the driver."""
    lf.compute_local_features_base(language)
    return lf


def fetch(query, language, **kwargs):
    lf, selected = built(query)
    kwargs.setdefault("reference", "default")
    # A request always has a language when it prepares its base; the driver
    # is the one to refuse a missing one.
    prepared = base(lf, language or LanguageEnum.DUCKDB)
    return fetch_sql_query(attributes(selected), prepared.clone(), language=language, **kwargs)
