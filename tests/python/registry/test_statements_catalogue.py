"""CREATE, ALTER and DROP FEATURES against a registry on a SQLite file and on
PostgreSQL: what is stored and seen by later requests, what is refused, the
status rows, EXPLAIN, and that a failing request leaves the registry as it
was."""

import contextvars

import pytest
import sqlglot
import structlog
from sqlalchemy import event

from sql_support import datafusion_rows, duckdb_rows
from statement_support import run
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.datamodel.expr_and_features.classes import Expression, LocalFeatures
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope

SHOP = "CREATE FEATURES IN VL.SHOP AS SELECT PRICE := 10, QTY := 3, TOTAL := PRICE * QTY"
CREATED = ("CREATED", "Feature created as not exists")


pytestmark = pytest.mark.usefixtures("statement_requests")


def status_rows(outputs):
    return duckdb_rows(outputs["query_sql"])


def selected(store, names):
    """Rows of a SELECT of stored features, translated in a request of its
    own and run on DuckDB."""
    def body():
        cs.set_output_data_stack("default")
        with cs.registry_store_scope(store):
            lf = LocalFeatures()
            result = fetch_sql_query(QueryAttributes(select=[Expression.Identifier(n) for n in names]), lf,
                                     language=L.DUCKDB, reference="default")
        return [row[-len(names):] for row in duckdb_rows(result.query)]

    return contextvars.Context().run(body)


def test_created_features_are_stored_reported_and_seen_by_a_later_request(registry_db):
    outputs = run(SHOP, registry_db.open_store())
    expected = {"VL.SHOP.PRICE": CREATED, "VL.SHOP.QTY": CREATED, "VL.SHOP.TOTAL": CREATED}
    assert outputs["features_persisted"] == expected
    assert outputs["features_result"] == expected
    assert "features_altered" not in outputs and "features_dropped" not in outputs
    # One row per feature, in the order of the results.
    assert status_rows(outputs) == [(name, *pair) for name, pair in outputs["features_result"].items()]
    assert outputs["query_outputs"] == [("feature_name", "VARCHAR"), ("status", "VARCHAR"), ("message", "VARCHAR")]

    formulas = dict(registry_db.execute(
        "SELECT f.name, c.formula FROM features f JOIN features_computed c ON c.id = f.id AND c.project_id = f.project_id"))
    assert formulas == {"VL.SHOP.PRICE": "10", "VL.SHOP.QTY": "3", "VL.SHOP.TOTAL": "VL.SHOP.PRICE * VL.SHOP.QTY"}

    # A new store on the same database: only what was committed.
    assert selected(registry_db.open_store(), ["VL.SHOP.TOTAL"]) == [(30,)]


def test_drop_is_refused_while_dependants_exist_and_allowed_with_them(registry_db):
    run(SHOP, registry_db.open_store())
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        run("DROP FEATURES VL.SHOP.PRICE", registry_db.open_store())
    assert err.value.code == "DROP-FEATURE-DEPENDENCY"
    assert "VL.SHOP.TOTAL" in err.value.message
    assert registry_db.dump() == before

    outputs = run("DROP FEATURES VL.SHOP.TOTAL, VL.SHOP.PRICE", registry_db.open_store())
    deleted = ("DELETED", "Feature successfully deleted")
    assert outputs["features_dropped"] == {"VL.SHOP.TOTAL": deleted, "VL.SHOP.PRICE": deleted}
    assert sorted(status_rows(outputs)) == [("VL.SHOP.PRICE", *deleted), ("VL.SHOP.TOTAL", *deleted)]
    assert sorted(r[0] for r in registry_db.execute("SELECT name FROM features")) == ["VL.SHOP.QTY"]


@pytest.mark.parametrize("query, code, message, warned", [
    ("DROP FEATURES VL.SHOP.NOPE", "DROP-FEATURES-EXPRESSION-EMPTY",
     "No features found in expression: *(FEATURES VL.SHOP.NOPE)", False),
    ("DROP FEATURES IF EXISTS VL.SHOP.NOPE", None, None, True),
])
def test_a_drop_that_lists_nothing_fails_or_warns(registry_db, query, code, message, warned):
    store = registry_db.open_store()
    if code:
        with pytest.raises(UserException) as err:
            run(query, store)
        assert (err.value.code, err.value.message) == (code, message)
        return
    outputs = run(query, store)
    assert outputs["warnings"] == [{"code": "DROP-FEATURES-EXPRESSION-EMPTY",
                                    "message": "No features found in expression: *(FEATURES IF EXISTS VL.SHOP.NOPE)"}]
    assert "query_sql" not in outputs


def test_alter_changes_the_stored_description_and_status(registry_db):
    run(SHOP, registry_db.open_store())
    outputs = run("ALTER FEATURES VL.SHOP.PRICE SET DESCRIPTION = 'unit price', STATUS = 'BETA'", registry_db.open_store())
    assert outputs["features_altered"] == {"VL.SHOP.PRICE": ("ALTERED", "Feature successfully altered")}
    assert registry_db.execute("SELECT description, status FROM features WHERE name = 'VL.SHOP.PRICE'") == [
        ("unit price", "BETA")]
    # The expansion may list nothing: nothing is altered, nothing reported.
    assert run("ALTER FEATURES VL.SHOP.NOPE SET DESCRIPTION = 'x'", registry_db.open_store()) == {}


def test_one_transaction_alters_then_drops_then_creates_and_reports_each_feature_once(registry_db):
    run(SHOP, registry_db.open_store())
    outputs = run(
        "START TRANSACTION; "
        "CREATE FEATURES IN VL.SHOP AS SELECT TAX := 2; "
        "DROP FEATURES VL.SHOP.TOTAL; "
        "ALTER FEATURES VL.SHOP.TOTAL, VL.SHOP.QTY SET DESCRIPTION = 'x'; "
        "COMMIT",
        registry_db.open_store())
    altered = ("ALTERED", "Feature successfully altered")
    deleted = ("DELETED", "Feature successfully deleted")
    # Persisted first, then altered, in the order the listing gives them;
    # the dropped TOTAL keeps its place among the altered features with the
    # drop's status.
    assert outputs["features_result"] == {"VL.SHOP.TAX": CREATED, "VL.SHOP.TOTAL": deleted, "VL.SHOP.QTY": altered}
    assert list(outputs["features_result"]) == ["VL.SHOP.TAX", *outputs["features_altered"]]
    assert sorted(r[0] for r in registry_db.execute("SELECT name FROM features")) == [
        "VL.SHOP.PRICE", "VL.SHOP.QTY", "VL.SHOP.TAX"]


def test_explain_reports_the_statuses_and_leaves_the_registry_unchanged(registry_db):
    run(SHOP, registry_db.open_store())
    before = registry_db.dump()
    outputs = run("EXPLAIN CREATE FEATURES IN VL.SHOP AS SELECT TAX := 2", registry_db.open_store())
    assert outputs["features_result"] == {"VL.SHOP.TAX": CREATED}
    outputs = run("EXPLAIN DROP FEATURES VL.SHOP.TOTAL", registry_db.open_store())
    assert outputs["features_result"] == {"VL.SHOP.TOTAL": ("DELETED", "Feature successfully deleted")}
    assert registry_db.dump() == before


@pytest.mark.parametrize("definitions, code", [
    # The drop and the first definitions are written to the transaction
    # before the clash with the stored PRICE fails the store's write.
    ("A := 1, B := 2, PRICE := 11", "CREATE-FEATURES-ERRORS"),
    # The drop is written, then typing the new definition fails, outside the store.
    ("BAD := 'x' * 2", "FUNCTION-SIGNATURE-UNKNOWN"),
])
def test_a_failure_in_the_middle_leaves_the_registry_exactly_as_before(registry_db, definitions, code):
    run(SHOP, registry_db.open_store())
    before = registry_db.dump()
    store = registry_db.open_store()
    with pytest.raises(UserException) as err:
        run("START TRANSACTION; DROP FEATURES VL.SHOP.TOTAL; "
            f"CREATE FEATURES IN VL.SHOP AS SELECT {definitions}; COMMIT", store)
    assert err.value.code == code
    store.commit()  # a host that commits at the end of its request commits nothing
    assert registry_db.dump() == before


def test_refusals_before_the_store_is_touched(registry_db):
    store = registry_db.open_store()
    before = registry_db.dump()
    refusing = type("Refusing", (IdentityScope,), {"allow_persistence": lambda self: False})(id="u", project_id="")
    cases = [
        (SHOP, refusing, UserException, "PERSIST-NOT-ALLOWED", "Current identity is not allowed to persist features"),
        ("CREATE FEATURES IN VL.SHOP AS SELECT A := 1, V1 := VARIANT(A REPLACING FEATURES A WITH A), "
         "V2 := VARIANT(A REPLACING FEATURES A WITH A)", None, UserException, "CREATE-FEATURE-INDEPENDANTLY",
         "Features of type VARIANT, MACRO or PREPARED_STATEMENT must be persisted independently: "
         "['VL.SHOP.V1', 'VL.SHOP.V2']"),
        ("CREATE FEATURES IN VL.SHOP AS SELECT A := 1, V := VARIANT(A REPLACING FEATURES A WITH 5)", None,
         UserException, "EXPR-IS-NOT-AN-IDENTIFIER",
         "A stored VARIANT replaces features with features, not with the literal 5."),
        ("CREATE FEATURES IN VL.SHOP AS SELECT A := INPUT(BIGINT), V := VARIANT(A REPLACING FEATURES A WITH A * 2)",
         None, UserException, "EXPR-IS-NOT-AN-IDENTIFIER",
         "A stored VARIANT replaces features with features, not with the expression VL.SHOP.A * 2."),
        # A name the check query would have to write is a valid name or refused.
        ('CREATE FEATURES IN VL.SHOP AS SELECT A := INPUT(BIGINT), "M; DROP" := MACRO(A USING INPUTS A)', None,
         UserException, "INVALID-FEATURE-NAME", "Feature name M; DROP is not valid: a feature name holds only "
         "ASCII letters, digits and _ . / : @ #."),
        ('CREATE FEATURES IN VL.SHOP AS SELECT A := INPUT(BIGINT), V := VARIANT("A) --""x" REPLACING FEATURES A WITH A)',
         None, UserException, "INVALID-FEATURE-NAME", 'Feature name A) --""X is not valid: a feature name holds only '
         "ASCII letters, digits and _ . / : @ #."),
        ("DROP FEATURES", None, UserException, "DROP-FEATURES-WITHOUT-SPECIFICATIONS",
         "You cannot DROP FEATURES without any specifications."),
    ]
    for query, identity, kind, code, message in cases:
        with pytest.raises(kind) as err:
            run(query, store, identity=identity)
        assert (err.value.code, err.value.message) == (code, message), query
    assert registry_db.dump() == before

    with pytest.raises(ApplicationException) as err:
        run(SHOP, None)
    assert err.value.code == "NO-REGISTRY-STORE"
    # Nothing asked of the catalogue: no store needed, nothing written.
    assert run("SELECT 1 AS X", None) == {}


@pytest.mark.parametrize("language", [L.DUCKDB, L.DATAFUSION, L.TRINO, L.BIGQUERY, L.SNOWFLAKE])
def test_the_status_query_of_each_dialect(registry_db, language):
    outputs = run("CREATE FEATURES IN VL.SHOP AS SELECT NOTE := 'it''s'", registry_db.open_store(), language=language)
    query = outputs["query_sql"]
    row = ("VL.SHOP.NOTE", *CREATED)
    if language == L.DUCKDB:
        assert duckdb_rows(query) == [row]
    elif language == L.DATAFUSION:
        assert datafusion_rows(query) == [row]
    elif language == L.SNOWFLAKE:
        assert query.strip() == "SELECT feature_name, status, message"
    else:
        dialect = language.value.lower()
        assert sqlglot.parse_one(query, read=dialect).find(sqlglot.exp.Values, sqlglot.exp.Unnest) is not None


def test_a_failed_commit_is_rolled_back_logged_and_reported(registry_db):
    run(SHOP, registry_db.open_store())
    store = registry_db.open_store()
    before = registry_db.dump()

    class InjectedFault(Exception):
        pass

    def fail(session):
        # The request's commit, not the release of a savepoint within it.
        if not session.in_nested_transaction():
            raise InjectedFault("commit refused")

    event.listen(store._db, "before_commit", fail)
    with structlog.testing.capture_logs() as logs, pytest.raises(ApplicationException) as err:
        run("START TRANSACTION; DROP FEATURES VL.SHOP.TOTAL; CREATE FEATURES IN VL.SHOP AS SELECT TAX := 2; COMMIT",
            store)
    assert (err.value.code, err.value.message) == (
        "FEATURE-TRANSACTION-FAILED", "Failed to complete feature operation due to a database error.")
    assert isinstance(err.value.__cause__, InjectedFault)
    assert [log["log_level"] for log in logs if log["event"] == "Failed to commit DROP/ALTER/CREATE FEATURE transaction"] == [
        "error"]
    event.remove(store._db, "before_commit", fail)
    store.commit()
    assert registry_db.dump() == before


def stored_functions(registry_db):
    return dict(registry_db.execute("SELECT name, function FROM features"))


def test_each_statement_of_a_transaction_creates_in_its_own_namespace(registry_db):
    outputs = run("START TRANSACTION; "
                  "CREATE FEATURES IN VL.A AS SELECT X := 1, X2 := X + 1, SIX := 5 + 1; "
                  "CREATE FEATURES IN VL.B AS SELECT Y := 2, X2 := X + 10, X := 3; "
                  "COMMIT", registry_db.open_store())
    names = ["VL.A.X", "VL.A.X2", "VL.A.SIX", "VL.B.Y", "VL.B.X2", "VL.B.X"]
    assert outputs["features_result"] == {name: CREATED for name in names}
    functions = stored_functions(registry_db)
    assert sorted(functions) == sorted(names)
    assert [functions[name] for name in ("VL.A.X2", "VL.A.SIX", "VL.B.X2")] == ["ADD"] * 3
    assert selected(registry_db.open_store(), names) == [(1, 2, 6, 2, 13, 3)]


@pytest.mark.parametrize("definition", ["2", "TWO", "1 + 1"])
def test_a_created_name_already_qualified_is_not_put_under_the_statement_namespace(registry_db, definition):
    # A literal, a bare name and an expression define it alike: under the
    # catalogue root it is stored as written, and a name too short to be
    # stored or a local name is refused as such.
    store = registry_db.open_store()
    outputs = run(f"CREATE FEATURES IN VL.SHOP AS SELECT TWO := 2, VL.FIN.W := {definition}", store)
    assert outputs["features_result"] == {"VL.SHOP.TWO": CREATED, "VL.FIN.W": CREATED}
    assert selected(registry_db.open_store(), ["VL.FIN.W"]) == [(2,)]
    for name, refused in [("VL.BAD", "VL.BAD"), ("LOCAL.T", "T")]:
        with pytest.raises(UserException) as err:
            run(f"CREATE FEATURES IN VL.SHOP AS SELECT {name} := {definition}", store)
        assert (err.value.code, err.value.message) == (
            "CREATE-FEATURES-ERRORS",
            f"VelmoraCreateFeatureError: errors=['{refused} : Features cannot be stored in this namespace']")
    outputs = run(f"CREATE FEATURE VL.FIN.ONE IN VL.SHOP AS {definition.replace('TWO', 'VL.SHOP.TWO')}", store)
    assert outputs["features_result"] == {"VL.FIN.ONE": CREATED}
    assert sorted(stored_functions(registry_db)) == ["VL.FIN.ONE", "VL.FIN.W", "VL.SHOP.TWO"]
