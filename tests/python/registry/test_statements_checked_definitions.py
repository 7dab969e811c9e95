"""VARIANT, MACRO and PREPARED_STATEMENT definitions are checked through a
generated query before they are stored; a prepared statement keeps the
details of its translation."""

import contextvars
import hashlib

import pytest

from statement_support import NestedRequests, parsed, run
from velmora._engine.components.actions import feature_statements as fs
from velmora._engine.components.translator.utils import olvex_identifier_to_flexible_sql
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

BASE = "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 10, QTY := 3, RATE := 2, TOTAL := PRICE * QTY * RATE, LOW := 1"
CREATED = ("CREATED", "Feature created as not exists")


pytestmark = pytest.mark.usefixtures("statement_requests")


def flat(text):
    return " ".join(text.split())


def test_a_macro_is_checked_by_a_query_of_its_own_and_stored_without_details(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    nested = NestedRequests().install(monkeypatch)
    outputs = run("CREATE FEATURES IN VL.SHOP AS SELECT TIMES := MACRO(TOTAL USING INPUTS PRICE, QTY), EXTRA := 5",
                  registry_db.open_store())
    assert outputs["features_result"] == {"VL.SHOP.TIMES": CREATED, "VL.SHOP.EXTRA": CREATED}
    (call,) = nested.calls
    assert (call["reference"], call["language"]) == ("persistence_macro", L.DUCKDB)
    assert flat(call["query"]) == flat(
        "WITH VL.SHOP.PRICE := BIND_VALUE(NULL(BIGINT)), VL.SHOP.QTY := BIND_VALUE(NULL(BIGINT)), "
        "VL.SHOP.TIMES := MACRO( VL.SHOP.TOTAL USING INPUT VL.SHOP.PRICE, VL.SHOP.QTY ) "
        'SELECT "VL.SHOP.TIMES"(VL.SHOP.PRICE, VL.SHOP.QTY)')
    assert registry_db.open_store().get_feature("VL.SHOP.TIMES").computed_properties == {}


def test_a_variant_check_declares_the_replacements_with_their_stored_types(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    nested = NestedRequests().install(monkeypatch)
    store = registry_db.open_store()

    def check():
        with cs.registry_store_scope(store):
            _, details = parsed("CREATE FEATURES IN VL.SHOP AS SELECT "
                                "CHEAP := VARIANT(TOTAL REPLACING FEATURES PRICE, QTY WITH LOW, RATE)")
            return fs.generate_additional_data_for_variant("VL.SHOP.CHEAP", local_features=details.local_features)

    result = contextvars.Context().run(check)
    (call,) = nested.calls
    assert result == {"response": {"data": {"persistence_variant": nested.outputs}, "errors": None,
                                   "debug_mode": False, "reference": "persistence_variant"}}
    assert (call["reference"], call["language"]) == ("persistence_variant", L.DUCKDB)
    assert flat(call["query"]) == flat(
        "WITH VL.SHOP.LOW := BIND_VALUE(NULL(BIGINT)), VL.SHOP.RATE := BIND_VALUE(NULL(BIGINT)), "
        "VL.SHOP.CHEAP := VARIANT( VL.SHOP.TOTAL REPLACING FEATURES VL.SHOP.PRICE, VL.SHOP.QTY "
        "WITH VL.SHOP.LOW, VL.SHOP.RATE ) SELECT VL.SHOP.CHEAP")


def test_a_check_that_fails_fails_the_request_and_stores_nothing(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    store = registry_db.open_store()
    before = registry_db.dump()
    NestedRequests(failure="the macro does not translate").install(monkeypatch)
    with pytest.raises(UserException) as err:
        run("START TRANSACTION; DROP FEATURES VL.SHOP.LOW; "
            "CREATE FEATURES IN VL.SHOP AS SELECT TIMES := MACRO(TOTAL USING INPUTS PRICE, QTY); COMMIT", store)
    assert err.value.code == "INTERNAL-NESTED-QUERY-FAILED"
    assert "'persistence_macro'" in err.value.message and "MACRO(" in err.value.message
    store.commit()
    assert registry_db.dump() == before


def test_types_of_listed_features_come_from_the_registry_alone(registry_db):
    run(BASE, registry_db.open_store())
    store = registry_db.open_store()

    def details(query):
        with cs.registry_store_scope(store):
            _, built = parsed(query)
            exprs = built.local_features["VL.SHOP.M"].params["inputs"].get_inner_exprs()
            return fs.list_details_from_list_exprs(exprs)

    assert contextvars.Context().run(details, "CREATE FEATURES IN VL.SHOP AS SELECT M := MACRO(TOTAL USING INPUTS QTY, PRICE, QTY)") == {
        "VL.SHOP.QTY": "BIGINT", "VL.SHOP.PRICE": "BIGINT"}
    with pytest.raises(UserException) as err:
        contextvars.Context().run(details, "CREATE FEATURES IN VL.SHOP AS SELECT NEW := 1, M := MACRO(TOTAL USING INPUT NEW)")
    assert err.value.code == "FEATURE-NOT-FOUND"


@pytest.mark.parametrize("options, logging_level", [("", None), (" WITH (LOGGING_LEVEL = 'DEBUG')", "DEBUG")])
def test_a_prepared_statement_keeps_its_standalone_query_and_schemas(registry_db, monkeypatch, options, logging_level):
    run(BASE, registry_db.open_store())
    nested = NestedRequests({
        "query_sql": "SELECT \"PRICE_X\" AS A FROM INPUT_TABLE_1 WHERE B = 'Keep'",
        "query_outputs": [("VL.SHOP.PRICE", "BIGINT #note"), ("VL.SHOP.PS", "  DOUBLE ")],
    }).install(monkeypatch)
    run(f"CREATE FEATURES IN VL.SHOP AS SELECT PS := PREPARED_STATEMENT(TOTAL USING INPUTS (PRICE, QTY), RATE{options})",
        registry_db.open_store())

    rewrite_id = hashlib.sha256(b"VL.SHOP.PS").hexdigest()[:8].upper()
    (call,) = nested.calls
    assert (call["reference"], call["language"]) == ("persistence_prepared_statement", L.DATAFUSION)

    def alias(name):
        return olvex_identifier_to_flexible_sql(name, L.DATAFUSION)

    assert flat(call["query"]) == flat(
        f'WITH (VL.SHOP.PRICE, VL.SHOP.QTY) := BIND_SQL(SELECT "PRICE_{rewrite_id}" AS {alias("VL.SHOP.PRICE")}, '
        f'"QTY_{rewrite_id}" AS {alias("VL.SHOP.QTY")} FROM INPUT_TABLE_1) , '
        f'VL.SHOP.RATE := BIND_SQL(SELECT "RATE_{rewrite_id}" AS {alias("VL.SHOP.RATE")} FROM INPUT_TABLE_2) '
        "SELECT VL.SHOP.PRICE, VL.SHOP.QTY, VL.SHOP.RATE, VL.SHOP.TOTAL AS VL.SHOP.PS")

    details = registry_db.open_store().get_feature("VL.SHOP.PS").computed_properties["prepared_statement_details"]
    low = rewrite_id.lower()
    assert details["input_schema"] == {
        "input_table_1": [[f"price_{low}", "bigint"], [f"qty_{low}", "bigint"]],
        "input_table_2": [[f"rate_{low}", "bigint"]],
    }
    assert details["output_schema"] == [["vl.shop.price", "bigint"], ["vl.shop.ps", "double"]]
    # DataFusion SQL is lower-cased outside single quotes.
    assert details["query_sql"] == "select \"price_x\" as a from input_table_1 where b = 'Keep'"
    assert details["query_olvex"] == call["query"] and details["logging_level"] == logging_level
