"""Requests through the engine's entry, the way the host sends them."""

import importlib

import velmora._engine.components.translator.functions as catalogue
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.user_context_state import cv_user_context

# The catalogue modules the queries call; importing one registers its entries.
MODULES = ["sql.math", "sql.comparison", "sql.conditional", "sql.conversion", "sql.logical", "sql.core", "sql.bind",
           "olvex.row", "olvex.array", "olvex.source"]


def load_catalogue():
    for name in MODULES:
        importlib.import_module(f"{catalogue.__name__}.{name}")


def request(query, language=LanguageEnum.DUCKDB, reference="default", **kwargs):
    """One request, in the state the host gives each: it clears the context
    between requests, keeping the caller. Without that, a second request of
    one test would answer with the outputs the first left behind."""
    caller = cv_user_context.get(None)
    reset_context_state()
    if caller is not None:
        cv_user_context.set(caller)
    return query_vl_helper(query, language, reference=reference, **kwargs)


def outputs(response, level=None):
    """The outputs of the response's own level (or of `level`)."""
    return response["data"][level or response["reference"]]
