"""The prepared-statement action: the features of the SELECT statements are
fetched as query-language text on a clone of the request's base container,
which the query assembly refuses today."""

import pytest

from actions_support import outputs, request
from velmora._engine.components.actions.prepare_prepared_statement import prepare_prepared_statement
from velmora._engine.components.parser.antlr.models import AntlrAction, AntlrActions
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import OlvexActionType as T
from velmora._engine.shared.exceptions import UserException

QUERY = "WITH a := 1, b := a + 1, c := b * 2 SELECT a, b; SELECT b, c"


def prepared(query):
    """The request's statements with a PREPARE action added (no statement
    text makes one), its feature details, the base container stored."""
    actions, det = request(query)
    actions = AntlrActions(list(actions) + [AntlrAction({"action_type": T.PREPARE_PREPARED_STATEMENT})])
    base = det.local_features.clone()
    base.set_language(L.DUCKDB)
    base.infer_attributes(list(base.keys()), follow_feature_literals=False)
    cs.set_local_features_base(base)
    return actions, det, base


def test_without_a_prepare_statement_nothing_happens():
    actions, det = request(QUERY)
    prepare_prepared_statement(actions, {}, False, L.DUCKDB, det)
    assert "code_snippet" not in outputs() and "default.prepared_statement" not in cs.get_output_data()


def test_the_selected_features_are_fetched_once_each_in_the_query_language():
    actions, det, base = prepared(QUERY)
    before = {name: f.to_dict() for name, f in base.items()}
    with pytest.raises(UserException) as caught:
        prepare_prepared_statement(actions, {}, False, L.DUCKDB, det)  # the request's own language plays no part
    assert (caught.value.code, caught.value.message) == (
        "LANGUAGE-NOT-SUPPORTED", "language=<LanguageEnum.OLVEX: 'OLVEX'> is not supported.")
    assert "code_snippet" not in outputs()
    # The driver's own level is named after the reference it was given.
    params = outputs("default.prepared_statement")["fetch_sql_query: params"]
    assert [e.get_value() for e in params["query_attributes"].select.value] == ["A", "B", "C"]
    # The fetch worked on a clone: the stored base is as it was.
    assert params["local_features_specific"] is not base
    assert {name: f.to_dict() for name, f in base.items()} == before


def test_a_prepare_without_selected_features_is_refused():
    actions, det, _ = prepared("WITH a := 1 SELECT a")
    actions.where_type(T.SELECT_FEATURES).actions[0].data["features"] = []
    with pytest.raises(UserException) as caught:
        prepare_prepared_statement(actions, {}, False, L.DUCKDB, det)
    assert (caught.value.code, caught.value.message) == (
        "PREPARE-PREPARED-STATEMENT-NO-FEATURES", "No features to prepare stored procedure")
