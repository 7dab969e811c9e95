"""Olvex text to a feature container, as the feature builder makes it."""

import importlib

import velmora._engine.components.translator.functions as catalogue
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr

for _name in ["sql.math", "sql.comparison", "sql.conditional", "sql.conversion", "sql.logical", "sql.core", "sql.bind",
              "olvex.row", "olvex.array", "olvex.source"]:
    importlib.import_module(f"{catalogue.__name__}.{_name}")


def features(query, language=None):
    actions = sb.parse_actions(query, ParserOpts(debug=False)).unwrap()
    lf = antlr.get_feature_details_from_antlr_actions(actions, {}).local_features
    if language is not None:
        lf.set_language(language)
    return lf


def params(feature):
    """A feature's parameters as plain values (None for an empty one)."""
    return {k: (None if v.is_empty() else v.get_value()) for k, v in feature.params.items()}
