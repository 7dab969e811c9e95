"""Feature statements through the engine's entry: a request stores features,
a later request (a new store on the same database) selects them, on a SQLite
file and on PostgreSQL."""

import contextvars

import pytest

from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

pytestmark = pytest.mark.usefixtures("statement_requests")


def request(store, query):
    """The outputs of the request's own level."""
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id="shop"))
        try:
            with cs.registry_store_scope(store):
                response = query_vl_helper(query, L.DUCKDB, reference="default")
                return response["data"][response["reference"]]
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def test_created_features_are_selected_by_a_later_request(registry_db):
    created = request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT "
                      "PRICE := 12.5, QTY := 4, SUBTOTAL := PRICE * QTY, TOTAL := SUBTOTAL - IF(SUBTOTAL > 40, 5, 0)")
    assert {row[0]: row[1] for row in duckdb_rows(created["query_sql"])} == {
        "VL.SHOP.PRICE": "CREATED", "VL.SHOP.QTY": "CREATED", "VL.SHOP.SUBTOTAL": "CREATED", "VL.SHOP.TOTAL": "CREATED"}

    selected = request(registry_db.open_store(), "SELECT VL.SHOP.SUBTOTAL, VL.SHOP.TOTAL, VL.SHOP.QTY + 1 AS NEXT_QTY")
    assert [tuple(float(v) for v in row[-3:]) for row in duckdb_rows(selected["query_sql"])] == [(50.0, 45.0, 5.0)]

    # A feature that reads a stored one may not outlive it: DROP is refused.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT DOUBLED := TOTAL * 2")
    with pytest.raises(UserException):
        request(registry_db.open_store(), "DROP FEATURES VL.SHOP.TOTAL")
    again = request(registry_db.open_store(), "SELECT VL.SHOP.DOUBLED")
    assert [float(row[-1]) for row in duckdb_rows(again["query_sql"])] == [90.0]
