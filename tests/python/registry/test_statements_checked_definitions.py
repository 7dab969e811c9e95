"""VARIANT, MACRO and PREPARED_STATEMENT definitions are checked through a
generated query before they are stored; a prepared statement keeps the
details of its translation."""

import hashlib

import pytest

from statement_support import NestedRequests, run, use_registry_connection
from velmora._engine.components.translator.utils import olvex_identifier_to_flexible_sql
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

BASE = "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 10, QTY := 3, RATE := 2, TOTAL := PRICE * QTY * RATE, LOW := 1"
CREATED = ("CREATED", "Feature created as not exists")


@pytest.fixture(autouse=True)
def registry_connection(monkeypatch, registry_db):
    use_registry_connection(monkeypatch, registry_db)


def flat(text):
    return " ".join(text.split())


def test_variant_and_macro_are_checked_by_a_query_of_their_own_and_stored_without_details(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    nested = NestedRequests().install(monkeypatch)
    outputs = run("CREATE FEATURES IN VL.SHOP AS SELECT "
                  "CHEAP := VARIANT(TOTAL REPLACING FEATURES PRICE, QTY WITH LOW, RATE), EXTRA := 5",
                  registry_db.open_store())
    assert outputs["features_result"] == {"VL.SHOP.CHEAP": CREATED, "VL.SHOP.EXTRA": CREATED}
    (call,) = nested.calls
    assert (call["reference"], call["language"]) == ("persistence_variant", L.DUCKDB)
    assert flat(call["query"]) == flat(
        "WITH VL.SHOP.LOW := BIND_VALUE(NULL(BIGINT)), VL.SHOP.RATE := BIND_VALUE(NULL(BIGINT)), "
        "VL.SHOP.CHEAP := VARIANT( VL.SHOP.TOTAL REPLACING FEATURES VL.SHOP.PRICE, VL.SHOP.QTY "
        "WITH VL.SHOP.LOW, VL.SHOP.RATE ) SELECT VL.SHOP.CHEAP")
    assert registry_db.open_store().get_feature("VL.SHOP.CHEAP").computed_properties == {}

    nested.calls.clear()
    run("CREATE FEATURES IN VL.SHOP AS SELECT TIMES := MACRO(TOTAL USING INPUTS PRICE, QTY)", registry_db.open_store())
    (call,) = nested.calls
    assert call["reference"] == "persistence_macro"
    assert flat(call["query"]) == flat(
        "WITH VL.SHOP.PRICE := BIND_VALUE(NULL(BIGINT)), VL.SHOP.QTY := BIND_VALUE(NULL(BIGINT)), "
        "VL.SHOP.TIMES := MACRO( VL.SHOP.TOTAL USING INPUT VL.SHOP.PRICE, VL.SHOP.QTY ) "
        'SELECT "VL.SHOP.TIMES"(VL.SHOP.PRICE, VL.SHOP.QTY)')


def test_a_check_that_fails_stores_nothing(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    before = registry_db.dump()
    NestedRequests().install(monkeypatch)
    # The replacement is known only inside the request: its type is read
    # from the registry, where it is not.
    with pytest.raises(UserException) as err:
        run("CREATE FEATURES IN VL.SHOP AS SELECT NEW := 1, V := VARIANT(TOTAL REPLACING FEATURE PRICE WITH NEW)",
            registry_db.open_store())
    assert err.value.code == "FEATURE-NOT-FOUND"
    assert registry_db.dump() == before


def test_a_prepared_statement_keeps_its_standalone_query_and_schemas(registry_db, monkeypatch):
    run(BASE, registry_db.open_store())
    nested = NestedRequests({
        "query_sql": "SELECT \"PRICE_X\" AS A FROM INPUT_TABLE_1 WHERE B = 'Keep'",
        "query_outputs": [("VL.SHOP.PRICE", "BIGINT #note"), ("VL.SHOP.PS", "  DOUBLE ")],
    }).install(monkeypatch)
    run("CREATE FEATURES IN VL.SHOP AS SELECT PS := PREPARED_STATEMENT(TOTAL USING INPUTS (PRICE, QTY), RATE)",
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
    assert details["query_olvex"] == call["query"] and details["logging_level"] is None
