"""Olvex text to the container a rewrite sees, and what to read back from
it."""

import importlib

from fetch_support import base, built, load_catalogue
from velmora._engine.shared.enums import LanguageEnum as L

load_catalogue()
# The external sources, besides the entries the fetch tests load.
importlib.import_module("velmora._engine.components.translator.functions.olvex.source")


def typed(query, language=L.DUCKDB):
    """The features of the query, typed as the request types its base
    container, and the names the query selects."""
    lf, selected = built(query)
    return base(lf, language), selected


def params(lf, name):
    """name -> the feature's parameters as plain values: names of
    identifiers, values of literals, lists for arrays, None for empty."""
    def plain(expr):
        if expr.is_array():
            return [plain(e) for e in expr.get_inner_exprs(local_features=lf)]
        return None if expr.is_empty() else expr.get_value()
    return {key: plain(expr) for key, expr in lf[name].params.items()}


def functions(lf):
    return {name: feature.function for name, feature in lf.items()}
