"""Feature statements run the way a request runs them: the text parsed and
built into features, then the action, in a context of its own with the
output level "default" and the store bound.

The feature lists of DROP and ALTER FEATURES are the engine's own SHOW
listings, run on the request's DuckDB connection over the registry. One
service of the request entry can be stood in for: the nested request
(`safe_query_vl_helper`) that checks a VARIANT or MACRO and translates a
PREPARED_STATEMENT: `NestedRequests` parses the text it is given with the
real parser (so a malformed check query fails) and answers with the
outputs the test chose.
"""

import contextvars
import importlib
import sys
import types

from velmora._engine.components.actions import feature_statements as fs
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

import velmora._engine.components.translator.functions as catalogue

MODULES = ["sql.math", "sql.comparison", "sql.conditional", "sql.conversion", "sql.logical", "sql.core", "sql.bind",
           "olvex.row", "olvex.array", "olvex.source"]
for _name in MODULES:
    importlib.import_module(f"{catalogue.__name__}.{_name}")

ORCHESTRATOR = "velmora._engine.components.orchestrator"


def parsed(query):
    actions = sb.parse_actions(query, ParserOpts(debug=False)).unwrap()
    return actions, antlr.get_feature_details_from_antlr_actions(actions, {})


# What the feature statements write into the request's level (the feature
# builder writes records of its own there too).
OUTPUTS = ("features_altered", "features_dropped", "features_persisted", "features_result", "query_sql",
           "query_outputs", "warnings")


# The caller of a request that names none: the listings behind DROP and
# ALTER FEATURES run as nested requests, which need one.
ANYONE = IdentityScope(id="tests", project_id="")


def run(query, store, language=L.DUCKDB, identity=None):
    """The outputs the request's feature statements wrote."""

    def body():
        cv_user_context.set(identity or ANYONE)
        cs.set_output_data_stack("default")
        try:
            with cs.registry_store_scope(store):
                actions, details = parsed(query)
                fs.feature_statements(
                    actions=actions,
                    used_global_properties={},
                    is_explain_only=actions.is_explain_only(),
                    language=language,
                    feature_details_from_antlr_actions=details,
                )
                written = cs.get_output_data().get("default", {})
                return {key: written[key] for key in OUTPUTS if key in written}
        finally:
            cs._close_duckdb_connection()

    return contextvars.Context().run(body)


class NestedRequests:
    """Answers nested requests: each text is parsed, recorded with its
    reference and language, and answered with `outputs` (query_sql and
    query_outputs) under the request's reference."""

    def __init__(self, outputs=None, failure=None):
        self.calls = []
        self.outputs = outputs or {"query_sql": "SELECT 1", "query_outputs": []}
        self.failure = failure  # the text of the error a failing translation reports

    def safe_query_vl_helper(self, query, language=None, debug_mode=False, reference=None, **_):
        self.calls.append({"query": query, "language": language, "reference": reference})
        try:
            parsed(query)
            if self.failure:
                raise UserException("TRANSLATION-FAILED", self.failure)
        except Exception as error:
            raise UserException("INTERNAL-NESTED-QUERY-FAILED",
                                f"An internal query operation failed for reference '{reference}'. Error: {error!r}. "
                                f"Query: {query}") from error
        full = cs.get_current_reference(reference)
        return {"data": {full: dict(self.outputs)}, "errors": None, "debug_mode": debug_mode, "reference": full}

    @staticmethod
    def get_details_from_response(response, reference=None):
        return response["data"][reference or response["reference"]]

    def install(self, monkeypatch):
        module = sys.modules.get(ORCHESTRATOR)
        if module is None:
            try:
                module = importlib.import_module(ORCHESTRATOR)
            except ModuleNotFoundError:
                module = types.ModuleType(ORCHESTRATOR)
                monkeypatch.setitem(sys.modules, ORCHESTRATOR, module)
        monkeypatch.setattr(module, "safe_query_vl_helper", self.safe_query_vl_helper, raising=False)
        monkeypatch.setattr(module, "get_details_from_response", self.get_details_from_response, raising=False)
        return self


def run_with_credentials(level, store, project="shop", prepare=()):
    """The rows of a response level's DuckDB SQL run as a host runs it: each
    credential the SQL refers to set first, from the registry with the key
    (after the statements `prepare`)."""
    import duckdb

    from velmora._engine.datamodel.features.credentials import credential_values
    from velmora._engine.shared.identity_scope import IdentityScope

    def values():
        cv_user_context.set(IdentityScope(id="u1", project_id=project))
        return credential_values(store, level.get("credential_references", []))

    con = duckdb.connect()
    try:
        for statement in prepare:
            con.execute(statement)
        for name, value in contextvars.Context().run(values).items():
            con.execute(f'SET VARIABLE "{name}" = ?', [value])
        return con.execute(level["query_sql"]).fetchall()
    finally:
        con.close()
