"""Feature statements through the engine's entry: a request stores features,
a later request (a new store on the same database) selects them, on a SQLite
file and on PostgreSQL."""

import contextvars
import hashlib

import datafusion
import pytest

from show_support import answer
from sql_support import datafusion_rows, duckdb_rows
from statement_support import parsed
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

pytestmark = pytest.mark.usefixtures("statement_requests")


def request(store, query, project="shop", language=L.DUCKDB):
    """The outputs of the request's own level."""
    return answer(query, store=store, project=project, language=language)


def stored(registry_db, name, project="shop"):
    """The stored definition of `name`, as a new store reads it."""
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id=project))
        return registry_db.open_store().get_feature(name)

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
    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(), "DROP FEATURES VL.SHOP.TOTAL")
    assert refused.value.code == "DROP-FEATURE-DEPENDENCY" and "VL.SHOP.DOUBLED" in refused.value.message
    again = request(registry_db.open_store(), "SELECT VL.SHOP.DOUBLED")
    assert [float(row[-1]) for row in duckdb_rows(again["query_sql"])] == [90.0]


def test_stored_casts_of_inputs_are_selected_by_a_later_request(registry_db):
    # The plan is worked out while the new definitions load, before their
    # types are known; a cast reads its operand's type there.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.CASTS AS SELECT N := INPUT(BIGINT), "
            "T := CAST(N AS VARCHAR), D := CAST(N + 1 AS DOUBLE), S := N::VARCHAR")
    selected = request(registry_db.open_store(), "SELECT VL.CASTS.T, VL.CASTS.D, VL.CASTS.S "
                       "FOR VL.CASTS.N := BIND_VALUES(ARRAY[4, 10])")
    assert sorted(row[-3:] for row in duckdb_rows(selected["query_sql"])) == [("10", 11.0, "10"), ("4", 5.0, "4")]


@pytest.mark.parametrize("method", ["", " METHOD CORRELATED"])
def test_stored_transforms_are_selected_by_a_later_request(registry_db, method):
    # A stored TRANSFORM carries the type its own signature gives (an array of
    # rows without fields): the method's function types it again, and the
    # writers read the namespaced names.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.ORDERS AS SELECT K := INPUT(BIGINT), "
            "ITEMS := ARRAY[ROW(K AS q), ROW(K + 3 AS q)], "
            f"TOTALS := TRANSFORM(ITEMS USING (SELECT q * 2 AS d){method})")
    select = "SELECT VL.ORDERS.K, VL.ORDERS.TOTALS FOR VL.ORDERS.K := BIND_VALUES(ARRAY[1, 2])"
    expected = [[{"d": 2}, {"d": 8}], [{"d": 4}, {"d": 10}]]
    selected = request(registry_db.open_store(), select)
    rows = sorted(duckdb_rows(selected["query_sql"]))
    assert [[dict(r) for r in totals] for _, totals in rows] == expected, selected["query_sql"]
    if not method:
        # The stored array's fields come back in lower case; DataFusion tells
        # the case of a quoted name apart.
        on_datafusion = request(registry_db.open_store(), select, language=L.DATAFUSION)["query_sql"]
        rows = sorted(datafusion_rows(on_datafusion))
        assert [[dict(r) for r in totals] for _, totals in rows] == expected, on_datafusion


def test_a_stored_extension_is_selected_by_a_later_request(registry_db):
    # The added feature is no dependency of the extension: it and its
    # unnamed parts come from the registry when the extension is laid out.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.USERS AS SELECT UID := INPUT(BIGINT), "
            "R := ROW(UID AS user_id, UID * 10 AS amount), K := INPUT(BIGINT), SCORE := K * 3 + 1, "
            "EX := EXTEND(R WITH SCORE AS s VIA user_id BIND TO K)")
    selected = request(registry_db.open_store(), "SELECT VL.USERS.UID, VL.USERS.EX "
                       "FOR VL.USERS.UID := BIND_VALUES(ARRAY[1, 2])")
    assert sorted((uid, dict(ex)) for uid, ex in duckdb_rows(selected["query_sql"])) == [
        (1, {"user_id": 1, "amount": 10, "s": 4}), (2, {"user_id": 2, "amount": 20, "s": 7})], selected["query_sql"]


PLUS_ONE = ("UDF('{\"positions\": [\"x\"], \"templates\": {\"SQL\": \"({{ jexpr(p(''x'')) }} + 1)\"}, "
            "\"signatures\": [[\"BIGINT\", \"BIGINT\"]]}')")


def test_a_stored_udf_is_called_by_a_later_request(registry_db):
    request(registry_db.open_store(), f"CREATE FEATURES IN VL.FN AS SELECT PLUS_ONE := {PLUS_ONE}")
    # A stored function is called by its full name, quoted (a dotted call
    # would chain the namespace in as the first argument).
    called = request(registry_db.open_store(),
                     'WITH a := 41 SELECT "VL.FN.PLUS_ONE"(a) AS r, "VL.FN.PLUS_ONE"(a * 2) AS s')
    assert [row[-2:] for row in duckdb_rows(called["query_sql"])] == [(42, 83)]


SHOP = ("CREATE FEATURES IN VL.SHOP AS SELECT PRICE := INPUT(BIGINT), QTY := INPUT(BIGINT), TOTAL := PRICE * QTY + 1, "
        "SALE_PRICE := INPUT(BIGINT), SALE_QTY := INPUT(BIGINT)")


def test_a_prepared_statement_is_stored_then_executed(registry_db):
    request(registry_db.open_store(), SHOP)
    request(registry_db.open_store(),
            "CREATE FEATURES IN VL.SHOP AS SELECT PS := PREPARED_STATEMENT(TOTAL USING INPUTS (PRICE, QTY))")
    rewrite_id = hashlib.sha256(b"VL.SHOP.PS").hexdigest()[:8].upper()
    price, qty = f"PRICE_{rewrite_id}", f"QTY_{rewrite_id}"

    # The statement's own query, as stored, over the input table the caller fills.
    details = stored(registry_db, "VL.SHOP.PS").computed_properties["prepared_statement_details"]
    assert details["input_schema"] == {"input_table_1": [[price.lower(), "bigint"], [qty.lower(), "bigint"]]}
    ctx = datafusion.SessionContext()
    ctx.from_pydict({price.lower(): [10, 4], qty.lower(): [3, 5]}, name="input_table_1")
    assert sorted(datafusion_rows(details["query_sql"], ctx)) == [(4, 5, 21), (10, 3, 31)]

    # Selected in a request, the statement reads the inputs named after it.
    executed = request(registry_db.open_store(),
                       f"WITH {price} := INPUT(BIGINT), {qty} := INPUT(BIGINT) SELECT VL.SHOP.PS "
                       f"FOR ({price}, {qty}) := BIND_VALUES(ARRAY[ROW(10, 3), ROW(4, 5)])")
    assert sorted(row[-1] for row in duckdb_rows(executed["query_sql"])) == [21, 31]
    # A request that defines none of them supplies the inputs themselves;
    # one that defines some supplies the others.
    executed = request(registry_db.open_store(), "SELECT VL.SHOP.PS "
                       "FOR (VL.SHOP.PRICE, VL.SHOP.QTY) := BIND_VALUES(ARRAY[ROW(10, 3), ROW(4, 5)])")
    assert sorted(row[-1] for row in duckdb_rows(executed["query_sql"])) == [21, 31]
    executed = request(registry_db.open_store(), f"WITH {qty} := INPUT(BIGINT) SELECT VL.SHOP.PS "
                       f"FOR CROSS VL.SHOP.PRICE := BIND_VALUES(ARRAY[10]), {qty} := BIND_VALUES(ARRAY[2, 7])")
    assert sorted(row[-1] for row in duckdb_rows(executed["query_sql"])) == [21, 71]


def test_a_stored_variant_and_macro_are_used_by_a_later_request(registry_db):
    request(registry_db.open_store(), SHOP)
    # One variant or macro per request.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT "
            "ON_SALE := VARIANT(TOTAL REPLACING FEATURES PRICE, QTY WITH SALE_PRICE, SALE_QTY)")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT TIMES := MACRO(TOTAL USING INPUTS PRICE, QTY)")

    used = request(registry_db.open_store(),
                   'SELECT VL.SHOP.TOTAL, VL.SHOP.ON_SALE, VL.SHOP.ON_SALE * 2 AS TWICE, "VL.SHOP.TIMES"(10, 4) AS BY_CALL '
                   "FOR (VL.SHOP.PRICE, VL.SHOP.QTY, VL.SHOP.SALE_PRICE, VL.SHOP.SALE_QTY) := "
                   "BIND_VALUES(ARRAY[ROW(10, 3, 8, 2), ROW(2, 5, 1, 1)])")
    assert sorted(row[-4:] for row in duckdb_rows(used["query_sql"])) == [(11, 2, 4, 41), (31, 17, 34, 41)]

    # The variant's base and replacements, the macro's body: none may be
    # dropped from under them (only they read TOTAL and SALE_QTY).
    for name in ("VL.SHOP.TOTAL", "VL.SHOP.SALE_QTY"):
        with pytest.raises(UserException) as refused:
            request(registry_db.open_store(), f"DROP FEATURES {name}")
        assert refused.value.code == "DROP-FEATURE-DEPENDENCY", refused.value.message


def test_a_variant_and_a_macro_over_an_expression_are_stored_and_used(registry_db):
    # The body is an unnamed feature of the defining statement: the check
    # query writes its definition, nested parts included.
    request(registry_db.open_store(), SHOP)
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT "
            "ON_SALE := VARIANT(IF(TOTAL > 20, TOTAL * 2, 0) + 1 REPLACING FEATURES PRICE, QTY WITH SALE_PRICE, SALE_QTY)")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT "
            "TIMES := MACRO(CAST(TOTAL AS DOUBLE) / 2 USING INPUTS PRICE, QTY)")
    used = request(registry_db.open_store(),
                   'SELECT VL.SHOP.ON_SALE, "VL.SHOP.TIMES"(10, 4) AS BY_CALL '
                   "FOR (VL.SHOP.PRICE, VL.SHOP.QTY, VL.SHOP.SALE_PRICE, VL.SHOP.SALE_QTY) := "
                   "BIND_VALUES(ARRAY[ROW(10, 3, 8, 3), ROW(2, 5, 1, 1)])")
    assert sorted(row[-2:] for row in duckdb_rows(used["query_sql"])) == [(1, 20.5), (51, 20.5)], used["query_sql"]


def test_stored_features_whose_unnamed_parts_share_names_keep_their_own_values(registry_db):
    # Unnamed parts are named after their place in the defining text: the
    # same place in two CREATE texts gives both definitions a part of one name.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N1 := 20, N2 := 19")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N4 := (N1 + N2) * 3")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N7 := (N1 + N1) * 3")

    parts = {name: set(stored(registry_db, name).unnamed_dependencies) for name in ("VL.F.N4", "VL.F.N7")}
    assert parts["VL.F.N4"] == parts["VL.F.N7"]
    both = request(registry_db.open_store(), "SELECT VL.F.N4, VL.F.N7, VL.F.N4 + VL.F.N7 AS S")
    assert [row[-3:] for row in duckdb_rows(both["query_sql"])] == [(117, 120, 237)]
    # The request's own unnamed parts stand at those places too.
    mixed = request(registry_db.open_store(), "SELECT VL.F.N7 AS a, (VL.F.N2 + VL.F.N2) * 3 AS b, VL.F.N4 AS c")
    assert [row[-3:] for row in duckdb_rows(mixed["query_sql"])] == [(120, 114, 117)]
    # A new definition of that shape over a stored one: its parts stand where
    # the stored one's stood (they were taken for one another: a cycle).
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N9 := (N4 + N2) * 3")
    over = request(registry_db.open_store(), "SELECT VL.F.N9")
    assert [row[-1] for row in duckdb_rows(over["query_sql"])] == [(117 + 19) * 3]


def test_a_definition_still_carrying_parts_of_a_replaced_feature_is_read_without_them(registry_db):
    # N8 was stored with the unnamed parts of the N6 it was defined beside;
    # N6 is replaced since, and those parts name a feature nothing loads.
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT A := 4, B := 3")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N6 := (A + A) * 7, N8 := N6 - B")
    request(registry_db.open_store(), "CREATE OR REPLACE FEATURES IN VL.F AS SELECT N6 := B * 2")
    assert stored(registry_db, "VL.F.N8").unnamed_dependencies
    assert not stored(registry_db, "VL.F.N6").unnamed_dependencies
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT N12 := N8 * 2")
    rows = request(registry_db.open_store(), "SELECT VL.F.N8, VL.F.N12")
    assert [row[-2:] for row in duckdb_rows(rows["query_sql"])] == [(3, 6)]


def test_a_replacement_rewrites_the_dependency_records_of_the_features_above_it(registry_db):
    # B read D and now reads C; M reads B, A reads M (two levels above B,
    # and first by name: its record is rewritten from M's new one).
    # In the project "fresh" the same graph is created with B's new
    # definition from the start: the records must be the same.
    graph = ["CREATE FEATURES IN VL.F AS SELECT C := 2, D := 1",
             "CREATE FEATURES IN VL.F AS SELECT B := (D + 1) * 2",
             "CREATE FEATURES IN VL.F AS SELECT M := B + 1, A := (M * 2) + C"]
    for query in graph:
        request(registry_db.open_store(), query)
    request(registry_db.open_store(), "CREATE OR REPLACE FEATURES IN VL.F AS SELECT B := C * 3")
    for query in [graph[0], "CREATE FEATURES IN VL.F AS SELECT B := C * 3", graph[2]]:
        request(registry_db.open_store(), query, project="fresh")

    for name in ("VL.F.B", "VL.F.M", "VL.F.A"):
        assert stored(registry_db, name).dependencies == stored(registry_db, name, "fresh").dependencies, name
    assert "VL.F.D" not in stored(registry_db, "VL.F.A").dependencies

    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(), "DROP FEATURES VL.F.C")
    assert refused.value.code == "DROP-FEATURE-DEPENDENCY"
    assert all(name in refused.value.message for name in ("VL.F.A", "VL.F.B", "VL.F.M"))
    request(registry_db.open_store(), "DROP FEATURES VL.F.D")
    rows = request(registry_db.open_store(), "SELECT VL.F.M, VL.F.A")
    assert [row[-2:] for row in duckdb_rows(rows["query_sql"])] == [(7, 16)]


def test_features_beside_one_that_if_not_exists_skips_read_the_stored_definition(registry_db):
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 12, NAME := 'n'")
    # Against the stored PRICE (a number) the comparison with a text is refused,
    # and nothing of the request is stored.
    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(),
                "CREATE FEATURES IF NOT EXISTS IN VL.SHOP AS SELECT PRICE := 'abc', IS_ABC := PRICE = 'abc'")
    assert refused.value.code == "COMPARISON-TYPES-NOT-SAME"
    assert stored(registry_db, "VL.SHOP.IS_ABC") is None

    # The skipped PRICE takes its unnamed part (1 = 2) with it; COPY is typed
    # and stored as the stored PRICE is.
    created = request(registry_db.open_store(), "CREATE FEATURES IF NOT EXISTS IN VL.SHOP AS SELECT "
                      "PRICE := IF(1 = 2, 'abc', 'x'), COPY := COALESCE(PRICE, PRICE)")
    assert {row[0]: row[1] for row in duckdb_rows(created["query_sql"])} == {
        "VL.SHOP.PRICE": "SKIPPED", "VL.SHOP.COPY": "CREATED"}
    assert str(stored(registry_db, "VL.SHOP.COPY").feature_type) == "BIGINT"
    assert str(stored(registry_db, "VL.SHOP.PRICE").feature_type) == "BIGINT"
    selected = request(registry_db.open_store(), "SELECT VL.SHOP.COPY")
    assert [row[-1] for row in duckdb_rows(selected["query_sql"])] == [12]

    # Every definition skipped: nothing reaches the store, each is reported.
    skipped = request(registry_db.open_store(), "CREATE FEATURES IF NOT EXISTS IN VL.SHOP AS SELECT PRICE := 1, NAME := 'z'")
    assert {row[0]: row[1] for row in duckdb_rows(skipped["query_sql"])} == {
        "VL.SHOP.PRICE": "SKIPPED", "VL.SHOP.NAME": "SKIPPED"}


@pytest.mark.parametrize("failing", ["DESCRIBE VL.NOPE.Z", "SHOW CREATE FEATURES VL.NOPE.Z"])
def test_a_request_refused_after_its_create_leaves_the_registry_as_it_was(registry_db, failing):
    # The statements after CREATE run once it has stored its features: one
    # that fails takes the request's changes back with it.
    query = f"START TRANSACTION; CREATE FEATURES IN VL.TX AS SELECT A := 1, B := A + 1; {failing}; COMMIT"
    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(), query)
    assert refused.value.code == "FEATURE-NOT-FOUND"
    assert stored(registry_db, "VL.TX.A") is None and stored(registry_db, "VL.TX.B") is None
    # Mended, the same request stores them as if the refused one never ran.
    request(registry_db.open_store(), query.replace("VL.NOPE.Z", "VL.TX.B"))
    assert stored(registry_db, "VL.TX.B").function == "ADD"


def test_a_definition_whose_stored_feature_another_request_drops_meanwhile_is_refused(registry_db):
    request(registry_db.open_store(), "CREATE FEATURES IN VL.RACE AS SELECT B := 1, C := 2")
    creator = registry_db.open_store()
    persist = creator.persist_features

    def dropped_first(features):
        # Built against the stored B; another request drops it and commits.
        other = registry_db.open_store()
        other.drop_features({"VL.RACE.B": {}})
        other.commit()
        return persist(features)

    creator.persist_features = dropped_first
    with pytest.raises(UserException) as refused:
        request(creator, "CREATE FEATURES IN VL.RACE AS SELECT D := (B + 1) * 2, E := C + 1")
    assert refused.value.code == "FEATURE-NOT-FOUND" and "VL.RACE.B" in refused.value.message
    assert stored(registry_db, "VL.RACE.D") is None and stored(registry_db, "VL.RACE.E") is None
    assert stored(registry_db, "VL.RACE.B") is None and stored(registry_db, "VL.RACE.C") is not None


@pytest.mark.parametrize("statements, shown", [
    # Features of the request that the named one does not read stay out.
    ("CREATE TEMPORARY FEATURES IN VL.T AS SELECT Z := 1, Y := Z + 2; SHOW CREATE FEATURES VL.SHOP.TOTAL",
     {"VL.SHOP.PRICE", "VL.SHOP.QTY", "VL.SHOP.TOTAL"}),
    ("SELECT VL.SHOP.SALE_QTY + 1 AS NEXT_QTY FOR VL.SHOP.SALE_QTY := BIND_VALUES(ARRAY[1]); "
     "SHOW CREATE FEATURES VL.SHOP.TOTAL", {"VL.SHOP.PRICE", "VL.SHOP.QTY", "VL.SHOP.TOTAL"}),
    # Those it reads are shown with it.
    ("CREATE TEMPORARY FEATURES IN VL.T AS SELECT Z := 1, Y := Z + VL.SHOP.TOTAL, X := 3; SHOW CREATE FEATURES VL.T.Y",
     {"VL.T.Z", "VL.T.Y", "VL.SHOP.PRICE", "VL.SHOP.QTY", "VL.SHOP.TOTAL"}),
])
def test_show_create_beside_other_statements_recreates_what_it_names(registry_db, statements, shown):
    request(registry_db.open_store(), SHOP)
    text = request(registry_db.open_store(), f"START TRANSACTION; {statements}; COMMIT")["code_snippet"]
    defined = {line.strip().split(" := ")[0] for line in text.splitlines() if " := " in line}
    assert defined == shown, text

    # Run in a project of its own, the text stores those and nothing else.
    created = request(registry_db.open_store(), text, project="fresh")
    assert {row[0] for row in duckdb_rows(created["query_sql"])} == shown
    selected = request(registry_db.open_store(), "SELECT VL.SHOP.TOTAL FOR (VL.SHOP.PRICE, VL.SHOP.QTY) := "
                       "BIND_VALUES(ARRAY[ROW(4, 5)])", project="fresh")
    assert [row[-1] for row in duckdb_rows(selected["query_sql"])] == [21]


@pytest.mark.parametrize("replacement, meanwhile, selected", [
    # B now reads A: A reading B closes the cycle.
    ("A := B + 1", "B := A + 1", [1, 2, 3, 3]),
    # C reads B, which now reads A: A reading C closes it two features down.
    ("A := C * 2", "B := A + 10", [1, 11, 3, 12]),
])
def test_a_replacement_that_would_close_a_cycle_through_another_requests_replacement_is_refused(
        registry_db, replacement, meanwhile, selected):
    request(registry_db.open_store(), "CREATE FEATURES IN VL.K AS SELECT A := 1, B := 2, D := 3")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.K AS SELECT C := B + 1")
    replacer = registry_db.open_store()
    persist = replacer.persist_features

    def replaced_meanwhile(features):
        # Checked against the stored graph; another request replaces a
        # feature it reads and commits before these definitions are written.
        request(registry_db.open_store(), f"CREATE OR REPLACE FEATURES IN VL.K AS SELECT {meanwhile}")
        return persist(features)

    replacer.persist_features = replaced_meanwhile
    with pytest.raises(UserException) as refused:
        request(replacer, f"CREATE OR REPLACE FEATURES IN VL.K AS SELECT {replacement}")
    assert refused.value.code == "CYCLE-DETECTED" and "VL.K.A" in refused.value.message
    # A keeps its definition; the other request's stands.
    assert stored(registry_db, "VL.K.A").function == "VALUE"
    rows = request(registry_db.open_store(), "SELECT VL.K.A, VL.K.B, VL.K.D, VL.K.C")
    assert [list(row[-4:]) for row in duckdb_rows(rows["query_sql"])] == [selected]


def test_definitions_over_a_feature_another_request_replaces_meanwhile_record_its_new_graph(registry_db):
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT C := 2, D := 1")
    request(registry_db.open_store(), "CREATE FEATURES IN VL.F AS SELECT B := (D + 1) * 2")
    creator = registry_db.open_store()
    persist = creator.persist_features

    def replaced_meanwhile(features):
        # Built from B's record as it was; B then reads C instead of D.
        request(registry_db.open_store(), "CREATE OR REPLACE FEATURES IN VL.F AS SELECT B := C * 3")
        return persist(features)

    creator.persist_features = replaced_meanwhile
    request(creator, "CREATE FEATURES IN VL.F AS SELECT M := B + 1, G := M * 2")
    assert stored(registry_db, "VL.F.M").dependencies == {"VL.F.B": 1, "VL.F.C": 2}
    assert stored(registry_db, "VL.F.G").dependencies == {"VL.F.M": 1, "VL.F.B": 2, "VL.F.C": 3}
    # Nothing reads D any more; C is read by B, M and G.
    request(registry_db.open_store(), "DROP FEATURES VL.F.D")
    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(), "DROP FEATURES VL.F.C")
    assert refused.value.code == "DROP-FEATURE-DEPENDENCY"
    assert all(name in refused.value.message for name in ("VL.F.B", "VL.F.M", "VL.F.G"))
    rows = request(registry_db.open_store(), "SELECT VL.F.M, VL.F.G")
    assert [row[-2:] for row in duckdb_rows(rows["query_sql"])] == [(7, 14)]


# One feature of each kind that a request may store only one of, over the
# features of KINDS_BASE.
KINDS_BASE = ("CREATE FEATURES IN VL.SHOP AS SELECT PRICE := INPUT(BIGINT), QTY := INPUT(BIGINT), RATE := INPUT(BIGINT), "
              "TOTAL := PRICE * QTY, T2 := TOTAL * RATE, LOW := INPUT(BIGINT), HIGH := INPUT(BIGINT)")
KINDS = {
    "VL.SHOP.V": "VARIANT(TOTAL REPLACING FEATURES PRICE, QTY WITH LOW, HIGH)",
    "VL.SHOP.M": "MACRO(TOTAL USING INPUTS PRICE, QTY)",
    "VL.SHOP.P": "PREPARED_STATEMENT(T2 USING INPUTS (PRICE, QTY), RATE WITH (LOGGING_LEVEL = 'DEBUG'))",
}


def definition(feature):
    def plain(value):
        if isinstance(value, dict):
            return {k: plain(v) for k, v in value.items() if k != "location"}
        return [plain(v) for v in value] if isinstance(value, list) else value

    return feature.function, {name: plain(param.to_dict()) for name, param in feature.params.items()}


def built(registry_db, text, project="shop"):
    """The named features that the request's text defines, built as the
    request builds them."""
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id=project))
        try:
            with cs.registry_store_scope(registry_db.open_store()):
                features = parsed(text)[1].local_features
                return {name: features[name] for name in features.keys() if not name.startswith("UNNAMED")}
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def test_show_create_of_features_stored_on_their_own_reads_back_as_they_were(registry_db):
    for project in ("shop", "fresh"):
        request(registry_db.open_store(), KINDS_BASE, project=project)
    for name, body in KINDS.items():
        request(registry_db.open_store(), f"CREATE FEATURES IN VL.SHOP AS SELECT {name.split('.')[-1]} := {body}")
    originals = {name: definition(stored(registry_db, name)) for name in KINDS}

    # Singly, each text stores the same definition again in another project.
    for name in KINDS:
        text = request(registry_db.open_store(), f"SHOW CREATE FEATURES {name}")["code_snippet"]
        created = request(registry_db.open_store(), text.replace("CREATE FEATURES", "CREATE OR REPLACE FEATURES", 1),
                          project="fresh")
        assert [row[:2] for row in duckdb_rows(created["query_sql"])] == [(name, "CREATED")], text
        assert definition(stored(registry_db, name, project="fresh")) == originals[name], text

    # Together, the text defines each of them as it was; a request may store
    # only one of these kinds, so it is refused whole.
    text = request(registry_db.open_store(), "SHOW CREATE FEATURES " + ", ".join(KINDS))["code_snippet"]
    before = registry_db.dump()
    with pytest.raises(UserException) as refused:
        request(registry_db.open_store(), text.replace("CREATE FEATURES", "CREATE OR REPLACE FEATURES", 1), project="fresh")
    assert refused.value.code == "CREATE-FEATURE-INDEPENDANTLY"
    assert registry_db.dump() == before
    assert {name: definition(feature) for name, feature in built(registry_db, text).items()} == originals, text


def test_stored_rows_beside_typed_null_rows_are_selected_by_a_later_request(registry_db):
    # The text reaches the parser in upper case, so ROW(1 AS a) has the field
    # A, and so has NULL(ROW<a BIGINT>): the stored types must give A back,
    # not a, for the two to stay one type.
    created = request(registry_db.open_store(), "CREATE FEATURES IN VL.RECS AS SELECT "
                      "ARR := ARRAY[ROW(1 AS a), NULL(ROW<a BIGINT>)], "
                      "CST := CAST(ROW(ARRAY[ROW(1 AS a), NULL(ROW<a BIGINT>)] AS l) AS ROW<m ARRAY<ROW<b BIGINT>>>), "
                      "CHOSEN := IF(1 > 2, ROW(2 AS a), NULL(ROW<a BIGINT>)), PLAIN := ROW(3 AS a)")
    assert {row[1] for row in duckdb_rows(created["query_sql"])} == {"CREATED"}

    selected = request(registry_db.open_store(), "SELECT VL.RECS.ARR, VL.RECS.CST, VL.RECS.CHOSEN, "
                       "ARRAY[VL.RECS.PLAIN, ROW(4 AS a)] AS BOTH, IF(TRUE, VL.RECS.PLAIN, NULL(ROW<a BIGINT>)) AS KEPT")
    assert [row[-5:] for row in duckdb_rows(selected["query_sql"])] == [
        ([{"a": 1}, None], {"m": [{"b": 1}, None]}, None, [{"a": 3}, {"a": 4}], {"a": 3})]

    # A row stored before the names kept their case holds them in lower case:
    # it reads as it did, and the same definition replaces it.
    registry_db.execute("UPDATE features_computed SET datatype = 'ROW<a BIGINT>' WHERE datatype = :t",
                        t='ROW<"A" BIGINT>')
    replaced = request(registry_db.open_store(), "CREATE OR REPLACE FEATURES IN VL.RECS AS SELECT PLAIN := ROW(3 AS a)")
    assert [row[:2] for row in duckdb_rows(replaced["query_sql"])] == [("VL.RECS.PLAIN", "REPLACED")]
    again = request(registry_db.open_store(), "SELECT ARRAY[VL.RECS.PLAIN, ROW(4 AS a)] AS BOTH")
    assert [row[-1] for row in duckdb_rows(again["query_sql"])] == [[{"a": 3}, {"a": 4}]]


# Names the check and translation queries must write quoted: a reserved
# word, a name starting with a digit, and names whose bare text would read
# as an operator, a cast or a comment ("A//B" as A // B, "A::B" as a cast).
AWKWARD_NAMES = ["SELECT", "ORDER", "1A", "A/B", "A#B", "A//B", "A::B", "TOT:L"]


@pytest.mark.parametrize("name", AWKWARD_NAMES)
def test_variant_macro_and_prepared_statement_over_features_of_awkward_names(registry_db, name):
    request(registry_db.open_store(), SHOP + f', "{name}" := PRICE * QTY + 1')
    request(registry_db.open_store(), f'CREATE FEATURES IN VL.ARGS AS SELECT "{name}" := INPUT(BIGINT)')
    # The awkward feature as the body, as a definition's own name, and as an input.
    for definition in (f'"M{name}" := MACRO("{name}" USING INPUTS PRICE, QTY)',
                       f'"V{name}" := VARIANT("{name}" REPLACING FEATURES PRICE, QTY WITH SALE_PRICE, SALE_QTY)',
                       f'"P{name}" := PREPARED_STATEMENT("{name}" USING INPUTS (PRICE, QTY))',
                       f'PLUS := MACRO("VL.ARGS.{name}" + 1 USING INPUTS "VL.ARGS.{name}")'):
        request(registry_db.open_store(), f"CREATE FEATURES IN VL.SHOP AS SELECT {definition}")

    used = request(registry_db.open_store(),
                   f'SELECT "VL.SHOP.M{name}"(2, 3) AS by_call, "VL.SHOP.V{name}", "VL.SHOP.{name}", '
                   '"VL.SHOP.PLUS"(4) AS plus '
                   "FOR (VL.SHOP.PRICE, VL.SHOP.QTY, VL.SHOP.SALE_PRICE, VL.SHOP.SALE_QTY) := "
                   "BIND_VALUES(ARRAY[ROW(10, 3, 8, 2)])")
    assert [row[-4:] for row in duckdb_rows(used["query_sql"])] == [(7, 17, 31, 5)], used["query_sql"]

    # The prepared statement's own SQL, over the input table the caller fills.
    details = stored(registry_db, f"VL.SHOP.P{name}").computed_properties["prepared_statement_details"]
    columns = [column for column, _ in details["input_schema"]["input_table_1"]]
    ctx = datafusion.SessionContext()
    ctx.from_pydict(dict(zip(columns, ([10], [3]))), name="input_table_1")
    assert datafusion_rows(details["query_sql"], ctx) == [(10, 3, 31)], details["query_sql"]


def test_stored_features_selected_twice_start_the_base_container_once(registry_db):
    request(registry_db.open_store(), "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 12.5, QTY := 4")
    level = request(registry_db.open_store(), "SELECT VL.SHOP.QTY, VL.SHOP.PRICE * 2 AS DOUBLE_PRICE, VL.SHOP.QTY")
    # The held feature, then the stored one the selection names, once.
    assert list(level["local_features_base"].final_nodes) == ["DOUBLE_PRICE", "VL.SHOP.QTY"]
    assert [float(v) for v in duckdb_rows(level["query_sql"])[0][-3:]] == [4.0, 25.0, 4.0]
