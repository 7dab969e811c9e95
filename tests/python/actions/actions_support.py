"""Olvex text to the arguments of a statement action, the way the request
pipeline hands them over: the parsed statements, the USE properties, the
feature details (with the request's base container stored for the level),
and a SQLite registry bound to the request."""

import contextlib
import importlib

import velmora._engine.components.translator.functions as catalogue
from velmora._engine.components.actions.use_global_properties import use_global_properties
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.components.translator import antlr
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

# The catalogue modules the test statements call; importing one registers its entries.
MODULES = ["sql.math", "sql.comparison", "sql.conditional", "sql.conversion", "sql.logical", "sql.core", "sql.bind",
           "olvex.row", "olvex.array"]

for _name in MODULES:
    importlib.import_module(f"{catalogue.__name__}.{_name}")


def parse(query):
    return sb.parse_actions(query, ParserOpts(debug=False)).unwrap()


def details(actions, skip_namespace_resolution=False):
    return antlr.get_feature_details_from_antlr_actions(actions, use_global_properties(actions),
                                                        skip_namespace_resolution)


def request(query, skip_namespace_resolution=False):
    """The statements of `query` and their feature details."""
    actions = parse(query)
    return actions, details(actions, skip_namespace_resolution)


def fresh_level():
    """Starts the request over: no outputs, the level "default" open."""
    cs.reset_context_state()
    cs.set_output_data_stack("default")


def outputs(level="default"):
    return dict(cs.get_output_data().get(level, {}))


@contextlib.contextmanager
def registry(path, definitions=None):
    """A SQLite registry at `path` bound to the request; `definitions` (Olvex
    text of features) are stored first, as a CREATE statement stores them."""
    store = SQLiteRegistryStore(path)
    token = cv_user_context.set(IdentityScope(id="tester", project_id="p1"))
    try:
        if definitions:
            lf = request(definitions)[1].local_features
            lf.set_language(LanguageEnum.DUCKDB)
            lf.infer_attributes(list(lf.keys()), follow_feature_literals=False)
            for feature in lf.values():
                feature.properties = {"mode_overwrite": "NORMAL"}
                feature.dependencies = {p.get_value_identifier(): 1 for p in feature.params.values() if p.is_identifier()}
            results = store.persist_features(lf)
            assert all(status == "CREATED" for status, _ in results.values()), results
            store.commit()
        with cs.registry_store_scope(store):
            yield store
    finally:
        cv_user_context.reset(token)
        store.close()
