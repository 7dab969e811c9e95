"""Two feature statements at once on one registry, each request on a store of
its own, on a SQLite file and on PostgreSQL: whatever the interleaving, the
registry ends as one of the two serial runs left it, each request reports
what it reported in that run, and a refused request is refused with a coded
error and leaves nothing of its own behind."""

import contextvars
import threading

import pytest

from registry_support import RegistryDatabase, held_at
from statement_support import run
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

pytestmark = pytest.mark.usefixtures("statement_requests")

CALLER = IdentityScope(id="u1", project_id="shop")
SETUP = "CREATE FEATURES IN VL.N AS SELECT A := 1, B := 2"


@pytest.fixture
def fresh_registry(registry_db, tmp_path, request):
    """Makes further registries of the same kind as `registry_db`, each empty."""
    made, names = [], []

    def make():
        if registry_db.kind == "sqlite":
            db = RegistryDatabase("sqlite", tmp_path / f"serial{len(made)}.db")
        else:
            cluster = request.getfixturevalue("postgres_cluster")
            names.append(cluster.create_database())
            db = RegistryDatabase("postgresql", cluster.url(names[-1]))
        made.append(db)
        return db

    yield make
    for db in made:
        db.close()
    if names:
        cluster = request.getfixturevalue("postgres_cluster")
        for name in names:
            cluster.drop_database(name)


def answer(store, query):
    """What a request answers: its status rows, the rows of a SELECT, or the
    code and message of its refusal. Anything else is no answer a caller
    can act on, and fails the test where it is compared."""
    try:
        if query.startswith("SELECT"):
            return ("ROWS", selected(store, query))
        return ("STATUS", run(query, store, identity=CALLER).get("features_result"))
    except UserException as err:
        return ("REFUSED", err.code, err.message)
    except ApplicationException as err:
        return ("FAILED", err.code, err.message)
    except Exception as err:  # noqa: BLE001 - the tests compare it
        return ("UNCODED", type(err).__name__, str(err))


def selected(store, query):
    from sql_support import duckdb_rows

    def body():
        cv_user_context.set(CALLER)
        try:
            with cs.registry_store_scope(store):
                response = query_vl_helper(query, L.DUCKDB, reference="default")
                sql = response["data"][response["reference"]]["query_sql"]
        finally:
            cs.reset_context_state()
        store.rollback()
        return duckdb_rows(sql)

    return contextvars.Context().run(body)


def content(registry_db):
    """The stored definitions as a request sees them, without the ids and
    stamps that differ from run to run; and the records without their other
    half, which no statement may leave."""
    rows = registry_db.execute(
        "SELECT f.name, f.description, f.status, f.position, c.datatype, c.formula, c.dependencies "
        "FROM features f LEFT JOIN features_computed c ON c.id = f.id AND c.project_id = f.project_id")
    halves = registry_db.execute(
        "SELECT count(*) FROM features f WHERE NOT EXISTS (SELECT 1 FROM features_computed c "
        "WHERE c.id = f.id AND c.project_id = f.project_id)")[0][0] + registry_db.execute(
        "SELECT count(*) FROM features_computed c WHERE NOT EXISTS (SELECT 1 FROM features f "
        "WHERE c.id = f.id AND c.project_id = f.project_id)")[0][0]
    return sorted((tuple(str(v) for v in row) for row in rows)), halves


def serial_runs(fresh_registry, setup, queries):
    """For each serial order, the answers (in statement order) and the
    content after both; the content after each statement alone, and after
    neither."""
    def ran(indexes):
        db = fresh_registry()
        for statement in setup:
            assert answer(db.open_store(), statement)[0] == "STATUS"
        answers = [None, None]
        for index in indexes:
            answers[index] = answer(db.open_store(), queries[index])
        return answers, content(db)

    return [ran((0, 1)), ran((1, 0))], [ran((0,))[1], ran((1,))[1], ran(())[1]]


def race(registry_db, queries, holds):
    """Runs the two queries at once, each on a store of its own in a thread
    of its own. `holds[i]` is (predicate over a statement's text, n, delay):
    thread i is held after its n-th statement that the predicate accepts
    until the other thread is held too (or a second has passed in vain: the
    other may be waiting for a lock of this one), then waits `delay` seconds
    more, so that the other goes first."""
    stores = [registry_db.open_store() for _ in queries]
    barrier = threading.Barrier(2)
    answers = [None, None]

    def runner(index):
        accepts, nth, delay = holds[index]
        with held_at(stores[index], accepts, nth, barrier, delay):
            answers[index] = answer(stores[index], queries[index])

    threads = [threading.Thread(target=runner, args=(index,)) for index in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads), "a request never ended"
    return answers


def writes(statement):
    return statement.lstrip().split(" ", 1)[0].upper() in ("INSERT", "UPDATE", "DELETE")


def reads_features(statement):
    return statement.lstrip().upper().startswith("SELECT") and "FROM features" in statement


def never(statement):
    return False


def loose(predicate, delay=0.0, nth=1):
    return (predicate, nth, delay)


RACES = {
    # A new definition reads two features that another request alters, in
    # the other order; each is held once it holds a first record.
    "create reads what an alter changes": (
        [SETUP],
        ["CREATE FEATURES IN VL.N AS SELECT C := A + B",
         "ALTER FEATURES VL.N.B, VL.N.A SET DESCRIPTION = 'changed'"],
        [loose(writes), loose(writes, delay=0.5)],
    ),
    "create reads what an alter moves": (
        [SETUP, "ALTER FEATURES VL.N.A SET POSITION FIRST"],
        ["CREATE FEATURES IN VL.N AS SELECT C := A + B",
         "ALTER FEATURES VL.N.B, VL.N.A SET DESCRIPTION = 'moved', POSITION FIRST"],
        [loose(writes), loose(writes, delay=0.5)],
    ),
    # The replaced feature's record is written before the ones it reads are
    # locked; the alter names both, in the other order too.
    "replacement reads what an alter changes": (
        [SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + B"],
        ["CREATE OR REPLACE FEATURES IN VL.N AS SELECT C := A * B",
         "ALTER FEATURES VL.N.A, VL.N.B, VL.N.C SET DESCRIPTION = 'changed'"],
        [loose(writes), loose(writes, delay=0.5)],
    ),
    "replacement reads what an alter changes, the other order": (
        [SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + B"],
        ["CREATE OR REPLACE FEATURES IN VL.N AS SELECT C := A * B",
         "ALTER FEATURES VL.N.C, VL.N.B, VL.N.A SET DESCRIPTION = 'changed'"],
        [loose(writes), loose(writes, delay=0.5)],
    ),
    "replacement while a dependant is dropped": (
        [SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + 1"],
        ["CREATE OR REPLACE FEATURES IN VL.N AS SELECT A := B + 7", "DROP FEATURES VL.N.C"],
        [loose(writes), loose(writes, delay=0.5)],
    ),
    "create of a dependant while its dependency is dropped": (
        [SETUP],
        ["CREATE FEATURES IN VL.N AS SELECT C := A + 1", "DROP FEATURES VL.N.A"],
        [loose(writes), loose(writes)],
    ),
    "drop of a dependency while a dependant is created": (
        [SETUP],
        ["DROP FEATURES VL.N.A", "CREATE FEATURES IN VL.N AS SELECT C := A + 1"],
        [loose(reads_features), loose(writes)],
    ),
    "drop of a dependency while a dependant is created, the drop first": (
        [SETUP],
        ["DROP FEATURES VL.N.A", "CREATE FEATURES IN VL.N AS SELECT C := A + 1"],
        [loose(writes), loose(reads_features, delay=0.5)],
    ),
    "two alters of one feature": (
        [SETUP, "ALTER FEATURES VL.N.B SET POSITION FIRST"],
        ["ALTER FEATURES VL.N.A SET DESCRIPTION = 'zero', POSITION FIRST",
         "ALTER FEATURES VL.N.A SET DESCRIPTION = 'one', POSITION LAST"],
        [loose(reads_features), loose(reads_features)],
    ),
    "two alters of two features in opposite orders": (
        [SETUP],
        ["ALTER FEATURES VL.N.A, VL.N.B SET DESCRIPTION = 'zero'",
         "ALTER FEATURES VL.N.B, VL.N.A SET DESCRIPTION = 'one'"],
        [loose(writes), loose(writes)],
    ),
    "two drops of one feature": (
        [SETUP],
        ["DROP FEATURES VL.N.A", "DROP FEATURES VL.N.A"],
        [loose(writes, delay=0.5), loose(reads_features)],
    ),
    "two drops of two features in opposite orders": (
        [SETUP],
        ["DROP FEATURES VL.N.A, VL.N.B", "DROP FEATURES VL.N.B, VL.N.A"],
        [loose(writes), loose(writes)],
    ),
    "a drop and an alter of two features in opposite orders": (
        [SETUP],
        ["DROP FEATURES VL.N.A, VL.N.B", "ALTER FEATURES VL.N.B, VL.N.A SET DESCRIPTION = 'one'"],
        [loose(writes), loose(writes)],
    ),
    "a replacement while a select reads it": (
        [SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + 1"],
        ["CREATE OR REPLACE FEATURES IN VL.N AS SELECT A := 5, C := A * 2", "SELECT VL.N.C, VL.N.A"],
        [loose(writes), loose(reads_features)],
    ),
}


@pytest.mark.parametrize("setup, queries, holds", RACES.values(), ids=RACES.keys())
def test_two_statements_at_once_end_as_one_serial_run(registry_db, fresh_registry, setup, queries, holds):
    for statement in setup:
        assert answer(registry_db.open_store(), statement)[0] == "STATUS"
    serial, alone = serial_runs(fresh_registry, setup, queries)
    answers = race(registry_db, queries, holds)
    for answered in answers:
        assert answered[0] in ("STATUS", "ROWS", "REFUSED"), answered
    after = content(registry_db)
    assert after[1] == 0, "a definition lost half of its records"
    refused = [index for index, answered in enumerate(answers) if answered[0] == "REFUSED"]
    if not refused:
        assert (answers, after) in serial
    elif len(refused) == 1:
        # A request may be refused for what the other one did meanwhile (a
        # feature it read "was dropped while" it was being created, a drop
        # or alter of features that another drop deleted once they were
        # listed); then it leaves nothing, and the other one did as if alone.
        other = 1 - refused[0]
        assert after == alone[other]
        assert answers[other] == serial[other][0][other]
    else:
        assert after == alone[2]
