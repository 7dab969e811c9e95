"""SHOW statements as a host sends them: each request in a context of its
own, with a caller and, where given, a registry store bound, through the
engine's entry. The whole function catalogue is loaded, as the command line
loads it."""

import contextvars

from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()

INTERNAL_QUERY = "show_entities internal postgres query: "


def answer(query, store=None, project="p1", language=L.DUCKDB, identity=True):
    """The outputs of the request's own level."""

    def body():
        if identity:
            cv_user_context.set(IdentityScope(id="u1", project_id=project))
        try:
            if store is None:
                response = query_vl_helper(query, language, reference="default")
            else:
                with cs.registry_store_scope(store):
                    response = query_vl_helper(query, language, reference="default")
            return response["data"][response["reference"]]
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def column(level, name):
    return [row[name] for row in level["entities"]]
