"""SHOW FEATURES and the feature lists that stand for it (DROP FEATURES,
ALTER FEATURES, SELECT * and its namespace forms), through real requests,
one per step, on a SQLite file and on PostgreSQL: each request sees the
features of its caller's project only."""

import contextvars
import datetime
import threading

import duckdb
import pytest

from show_support import answer, column
from sql_support import duckdb_rows
from velmora._engine.shared.exceptions import UserException

pytestmark = pytest.mark.usefixtures("statement_requests")

SHOP = "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 12.5, QTY := 4, NOTE := 'x', SUB := PRICE * QTY"
DELETED = ("DELETED", "Feature successfully deleted")
ALTERED = ("ALTERED", "Feature successfully altered")


def ask(registry_db, query, project="shop"):
    return answer(query, store=registry_db.open_store(), project=project)


def statuses(level):
    return {name: (status, message) for name, status, message in duckdb_rows(level["query_sql"])}


def test_a_listing_shows_what_an_earlier_request_stored(registry_db):
    ask(registry_db, SHOP)
    level = ask(registry_db, "SHOW FEATURES (COLUMNS(NAME, DATATYPE, FORMULA)) LIKE 'VL.SHOP.%' "
                             "WHERE FUNCTION = 'VALUE' ORDER BY NAME LIMIT 2")
    assert level["entities"] == [{"NAME": "VL.SHOP.NOTE", "DATATYPE": "VARCHAR", "FORMULA": "'x'"},
                                 {"NAME": "VL.SHOP.PRICE", "DATATYPE": "DECIMAL(3,1)", "FORMULA": "12.5"}]
    assert duckdb.sql(level["query_sql"]).fetchall() == [tuple(row.values()) for row in level["entities"]]

    everything = ask(registry_db, "SHOW FEATURES")
    assert [name for name, _ in everything["query_outputs"]] == [
        "NAME", "DATATYPE", "FUNCTION", "INPUTS", "FORMULA", "RESTRICTIONS", "STATUS", "META", "SIGNATURE",
        "POSITION", "DEPENDENCIES", "CREATED_AT", "CREATED_BY", "UPDATED_AT", "UPDATED_BY"]
    sub = next(row for row in everything["entities"] if row["NAME"] == "VL.SHOP.SUB")
    assert (sub["FUNCTION"], sub["FORMULA"]) == ("MULTIPLY", "VL.SHOP.PRICE * VL.SHOP.QTY")
    # Newest first by default.
    created = column(everything, "CREATED_AT")
    assert created == sorted(created, reverse=True) and len(created) == 4
    got = duckdb.sql(everything["query_sql"]).fetchall()
    assert [row[0] for row in got] == column(everything, "NAME") and got[0][11] == created[0]


def test_a_namespace_lists_its_members_down_to_the_level_asked(registry_db):
    ask(registry_db, "START TRANSACTION; CREATE FEATURES IN VL.SYS AS SELECT A := 1; "
                     "CREATE FEATURES IN VL.SYS.SUB AS SELECT B := 2; CREATE FEATURES IN VL.SYS.SUB.DEEP AS SELECT C := 3; "
                     "CREATE FEATURES IN VL.OTHER.SYS AS SELECT D := 4; CREATE FEATURES IN VL.MY_NS AS SELECT E := 5; "
                     "CREATE FEATURES IN VL.MYXNS AS SELECT F := 6; COMMIT")

    def names(query):
        return sorted(column(ask(registry_db, query), "NAME"))

    assert names("SHOW FEATURES IN VL.SYS") == ["VL.SYS.A"]
    assert names("SHOW FEATURES IN VL.SYS UP TO LEVEL 2") == ["VL.SYS.A", "VL.SYS.SUB.B"]
    assert names("SHOW FEATURES IN VL.SYS UP TO LEVEL 99") == ["VL.SYS.A", "VL.SYS.SUB.B", "VL.SYS.SUB.DEEP.C"]
    # The underscore of a namespace is no wildcard: VL.MYXNS is another namespace.
    assert names("SHOW FEATURES IN VL.MY_NS") == ["VL.MY_NS.E"]
    # A namespace written with quoted parts is the same namespace.
    assert names('SHOW FEATURES IN VL."SYS"') == names('SHOW FEATURES IN "VL.SYS"') == ["VL.SYS.A"]
    assert names('SHOW FEATURES IN "VL"."SYS" UP TO LEVEL 2') == ["VL.SYS.A", "VL.SYS.SUB.B"]


def test_recent_features_are_those_created_within_seven_days(registry_db):
    ask(registry_db, SHOP)
    for name, days in [("VL.SHOP.PRICE", 10), ("VL.SHOP.QTY", 6)]:
        then = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None) - datetime.timedelta(days=days)
        # SQLite keeps the time as the text SQLAlchemy writes for it.
        stored = then if registry_db.kind == "postgresql" else then.isoformat(sep=" ")
        registry_db.execute("UPDATE features SET created_at = :then WHERE name = :name", then=stored, name=name)
    assert sorted(column(ask(registry_db, "SHOW RECENT FEATURES"), "NAME")) == [
        "VL.SHOP.NOTE", "VL.SHOP.QTY", "VL.SHOP.SUB"]


def test_drop_and_alter_by_name_by_namespace_and_by_star(registry_db):
    ask(registry_db, SHOP)
    assert statuses(ask(registry_db, "ALTER FEATURES VL.SHOP.NOTE SET DESCRIPTION = 'a note'")) == {"VL.SHOP.NOTE": ALTERED}
    assert statuses(ask(registry_db, "ALTER FEATURES IN VL.SHOP SET STATUS = 'BETA'")) == {
        f"VL.SHOP.{n}": ALTERED for n in ("PRICE", "QTY", "NOTE", "SUB")}
    moved = statuses(ask(registry_db, "ALTER FEATURES VL.SHOP.QTY SET POSITION FIRST"))
    assert moved["VL.SHOP.QTY"][0] == "NEW_POSITION"
    level = ask(registry_db, "SHOW FEATURES (COLUMNS(NAME, STATUS, DESCRIPTION)) ORDER BY NAME")
    assert [tuple(r.values()) for r in level["entities"]] == [
        ("VL.SHOP.NOTE", "BETA", "a note"), ("VL.SHOP.PRICE", "BETA", None), ("VL.SHOP.QTY", "BETA", None),
        ("VL.SHOP.SUB", "BETA", None)]
    # The moved feature comes first in the listing's own order.
    assert column(ask(registry_db, "SHOW FEATURES (COLUMNS(NAME))"), "NAME")[0] == "VL.SHOP.QTY"

    # SUB reads PRICE: PRICE alone may not go.
    with pytest.raises(UserException) as refused:
        ask(registry_db, "DROP FEATURES VL.SHOP.PRICE")
    assert refused.value.code == "DROP-FEATURE-DEPENDENCY" and "VL.SHOP.SUB" in refused.value.message
    assert statuses(ask(registry_db, "DROP FEATURES LIKE 'VL.SHOP.%' WHERE FUNCTION = 'MULTIPLY'")) == {
        "VL.SHOP.SUB": DELETED}
    assert statuses(ask(registry_db, "DROP FEATURES VL.SHOP.PRICE")) == {"VL.SHOP.PRICE": DELETED}
    assert statuses(ask(registry_db, "DROP ALL FEATURES")) == {"VL.SHOP.QTY": DELETED, "VL.SHOP.NOTE": DELETED}
    assert ask(registry_db, "SHOW FEATURES")["entities"] == []


def test_statements_on_a_list_act_on_every_feature_past_the_listings_own_limit(registry_db):
    # A SHOW listing stops at 1,000 rows by default; the lists were cut there.
    ask(registry_db, "CREATE FEATURES IN VL.MANY AS SELECT " + ", ".join(f"F{n} := {n}" for n in range(1001)))
    altered = statuses(ask(registry_db, "ALTER FEATURES IN VL.MANY SET DESCRIPTION = 'many'"))
    assert len(altered) == 1001 and set(altered.values()) == {ALTERED}
    assert len(ask(registry_db, "SELECT VL.MANY.*")["query_outputs"]) == 1001
    # A list with a LIMIT of its own is as long as the user asked.
    assert statuses(ask(registry_db, "DROP FEATURES IN VL.MANY ORDER BY NAME LIMIT 1")) == {"VL.MANY.F0": DELETED}
    assert len(statuses(ask(registry_db, "DROP FEATURES IN VL.MANY"))) == 1000
    assert ask(registry_db, "SHOW FEATURES IN VL.MANY")["entities"] == []


def test_select_star_selects_the_listed_features(registry_db):
    ask(registry_db, SHOP)
    ask(registry_db, "CREATE FEATURES IN VL.OTHER AS SELECT X := 7")

    def selected(query):
        level = ask(registry_db, query)
        names = [name for name, _ in level["query_outputs"]]
        return dict(zip(names, duckdb_rows(level["query_sql"])[0]))

    everything = selected("SELECT *")
    assert {k: str(v) for k, v in everything.items()} == {
        "VL.SHOP.PRICE": "12.5", "VL.SHOP.QTY": "4", "VL.SHOP.NOTE": "x", "VL.SHOP.SUB": "50.0", "VL.OTHER.X": "7"}
    assert set(selected("SELECT *(FEATURES IN VL.SHOP)")) == {f"VL.SHOP.{n}" for n in ("PRICE", "QTY", "NOTE", "SUB")}
    assert selected("SELECT VL.OTHER.*") == {"VL.OTHER.X": 7}
    assert selected("SELECT *(FEATURES LIKE 'VL.SHOP.%' WHERE FUNCTION = 'MULTIPLY'), VL.OTHER.X + 1 AS NEXT") == {
        "VL.SHOP.SUB": pytest.approx(50), "NEXT": 8}


def test_two_projects_never_see_drop_or_alter_each_others_features(registry_db):
    # The same names in both projects: their ids are equal too.
    ask(registry_db, SHOP, project="a")
    ask(registry_db, "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 99, QTY := 1", project="b")

    def listed(project):
        level = ask(registry_db, "SHOW FEATURES (COLUMNS(NAME, FORMULA, DESCRIPTION)) ORDER BY NAME", project)
        return [tuple(r.values()) for r in level["entities"]]

    assert listed("b") == [("VL.SHOP.PRICE", "99", None), ("VL.SHOP.QTY", "1", None)]
    assert len(listed("a")) == 4

    assert set(statuses(ask(registry_db, "ALTER FEATURES LIKE 'VL.SHOP.%' SET DESCRIPTION = 'mine'", "a"))) == {
        f"VL.SHOP.{n}" for n in ("PRICE", "QTY", "NOTE", "SUB")}
    assert statuses(ask(registry_db, "DROP FEATURES IN VL.SHOP", "a")) == {
        f"VL.SHOP.{n}": DELETED for n in ("PRICE", "QTY", "NOTE", "SUB")}
    assert listed("a") == []
    assert listed("b") == [("VL.SHOP.PRICE", "99", None), ("VL.SHOP.QTY", "1", None)]
    level = ask(registry_db, "SELECT *", "b")
    assert sorted(map(float, duckdb_rows(level["query_sql"])[0])) == [1.0, 99.0]
    assert ask(registry_db, "SHOW JDBC COLUMNS IN VL.SHOP", "a")["entities"] == []
    assert [row[3] for row in ask(registry_db, "SHOW JDBC COLUMNS IN VL.SHOP", "b")["entities"]] == ["PRICE", "QTY"]


def test_the_jdbc_listings_place_features_in_schemas_tables_and_columns(registry_db):
    ask(registry_db, "START TRANSACTION; CREATE FEATURES IN VL.SALES.ORDERS AS SELECT AMOUNT := 2.5, N := 3; "
                     "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 12.5; COMMIT")
    assert ask(registry_db, "SHOW JDBC SCHEMAS")["entities"] == [["VL", "vl"], ["VL__SALES", "vl"]]
    assert ask(registry_db, "SHOW JDBC TABLES IN VL__SALES")["entities"] == [["vl", "VL__SALES", "ORDERS", "TABLE"]]
    level = ask(registry_db, "SHOW JDBC COLUMNS IN VL__SALES.ORDERS")
    assert level["entities"] == [["vl", "VL__SALES", "ORDERS", "AMOUNT", "3", "DECIMAL(2,1)"],
                                 ["vl", "VL__SALES", "ORDERS", "N", "-5", "BIGINT"]]
    assert duckdb.sql(level["query_sql"]).fetchall() == [tuple(row) for row in level["entities"]]


def test_a_listing_shows_no_credential_of_a_definition_stored_in_the_clear(registry_db):
    ask(registry_db, "CREATE FEATURES IN VL.SRC AS SELECT OPEN := SOURCE_HTTP('https://open.example')")
    # As a registry written before credentials were kept encrypted holds it.
    registry_db.execute(
        "UPDATE features SET params = :params WHERE name = 'VL.SRC.OPEN'",
        params='{"dsn": {"kind": "LITERAL", "type": "VARCHAR", "value": "https://app:pa55word@open.example"}, '
               '"password": {"kind": "LITERAL", "type": "VARCHAR", "value": "s3cret-pw"}}')
    registry_db.execute(
        "UPDATE features_computed SET formula = :formula, properties = :properties",
        formula="SOURCE_HTTP('https://app:pa55word@open.example' WITH (PASSWORD = 's3cret-pw'))",
        properties='{"config_as_json": "{\\"password\\": \\"s3cret-pw\\"}"}')
    level = ask(registry_db, "SHOW FEATURES (INCLUDE(PARAMS, PROPERTIES))")
    shown = repr(level["entities"]) + level["query_sql"]
    assert "pa55word" not in shown and "s3cret-pw" not in shown
    assert "open.example" in shown and "********" in level["entities"][0]["FORMULA"]


def test_concurrent_listings_give_the_serial_results(registry_db):
    ask(registry_db, SHOP)
    queries = ["SHOW FUNCTIONS", "SHOW FEATURES (COLUMNS(NAME, FORMULA)) ORDER BY NAME"] * 4
    serial = [ask(registry_db, q)["entities"] for q in queries]
    barrier = threading.Barrier(len(queries))
    results = [None] * len(queries)

    def worker(i):
        barrier.wait()
        results[i] = contextvars.Context().run(lambda: ask(registry_db, queries[i])["entities"])

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(len(queries))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial
