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


def answer(store, query, end=True):
    """What a request answers: its status rows, the rows of a SELECT, or the
    code and message of its refusal. Anything else is no answer a caller
    can act on, and fails the test where it is compared. With `end` false a
    SELECT's store is left as the request left it."""
    try:
        if query.startswith("SELECT"):
            return ("ROWS", selected(store, query, end))
        return ("STATUS", run(query, store, identity=CALLER).get("features_result"))
    except UserException as err:
        return ("REFUSED", err.code, err.message)
    except ApplicationException as err:
        return ("FAILED", err.code, err.message)
    except Exception as err:  # noqa: BLE001 - the tests compare it
        return ("UNCODED", type(err).__name__, str(err))


def selected(store, query, end=True):
    from sql_support import duckdb_rows

    def body():
        cv_user_context.set(CALLER)
        try:
            with cs.registry_store_scope(store):
                response = query_vl_helper(query, L.DUCKDB, reference="default")
                sql = response["data"][response["reference"]]["query_sql"]
        finally:
            cs.reset_context_state()
        if end:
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


def reads_computed(statement):
    return statement.lstrip().upper().startswith("SELECT") and "FROM features_computed" in statement


def test_a_select_reads_one_state_while_a_replacement_commits(registry_db):
    """The SELECT is held after its first complete feature read (its record
    and its computed record) until a replacement of the features it reads
    has committed: the rest of its reads still see the state of the first
    one, so it answers as if it ran wholly before the replacement."""
    for statement in (SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + 1"):
        assert answer(registry_db.open_store(), statement)[0] == "STATUS"
    reader = registry_db.open_store()
    held, replaced = threading.Event(), threading.Event()
    seen = []

    def hold(conn, cursor, statement, parameters, context, executemany):
        if reads_computed(statement):
            seen.append(statement)
            if len(seen) == 1:
                held.set()
                replaced.wait(timeout=30)

    from sqlalchemy import event

    event.listen(reader._engine, "after_cursor_execute", hold)
    answers = []
    thread = threading.Thread(target=lambda: answers.append(answer(reader, "SELECT VL.N.C, VL.N.A", end=False)))
    thread.start()
    try:
        assert held.wait(timeout=30), "the select never read a feature"
        replacement = "CREATE OR REPLACE FEATURES IN VL.N AS SELECT A := 5, C := A * 2"
        assert answer(registry_db.open_store(), replacement)[0] == "STATUS"
    finally:
        replaced.set()
        thread.join(timeout=60)
        event.remove(reader._engine, "after_cursor_execute", hold)
    assert len(seen) >= 2, "the select read a single feature"
    # C = A + 1 over A = 1 before; C = A * 2 over A = 5 after. A mix of the
    # two (the old C over the new A) is (6, 5).
    assert answers == [("ROWS", [(2, 1)])]
    # Nothing of the read stays open: the next request sees the replacement.
    assert not reader.session.in_transaction()
    assert answer(reader, "SELECT VL.N.C, VL.N.A", end=False) == ("ROWS", [(10, 5)])


@pytest.mark.parametrize("query, kind", [("SELECT VL.N.A", "ROWS"), ("SELECT VL.N.MISSING", "REFUSED")])
def test_a_select_leaves_no_transaction_open(registry_db, query, kind):
    """Answered or refused, a SELECT ends its reads' transaction: one left
    open would keep the store's later requests from seeing commits, and on
    SQLite would hold a read lock on the file."""
    assert answer(registry_db.open_store(), SETUP)[0] == "STATUS"
    reader = registry_db.open_store()
    assert answer(reader, query, end=False)[0] == kind
    assert not reader.session.in_transaction()
    if registry_db.kind == "sqlite":
        assert not reader.session.connection().connection.driver_connection.in_transaction


def statements_of(store):
    """The statements that `store`'s engine runs while the listener is on."""
    from sqlalchemy import event

    ran = []

    def keep(conn, cursor, statement, parameters, context, executemany):
        ran.append(statement)

    event.listen(store._engine, "before_cursor_execute", keep)
    return ran, lambda: event.remove(store._engine, "before_cursor_execute", keep)


def test_a_request_that_reads_no_stored_feature_never_reaches_the_store(registry_db):
    assert answer(registry_db.open_store(), SETUP)[0] == "STATUS"
    reader = registry_db.open_store()
    ran, stop = statements_of(reader)
    try:
        assert answer(reader, "SELECT 2 * 3 AS Y", end=False) == ("ROWS", [(6,)])
        assert ran == []
        assert answer(reader, "SELECT VL.N.A", end=False) == ("ROWS", [(1,)])
        assert ran, "the stored feature was not read"
    finally:
        stop()
    assert not reader.session.in_transaction()


def test_a_direct_read_by_host_code_opens_the_requests_snapshot(registry_db):
    """A hook of the host reads the store itself before the request reads
    anything, and a replacement commits right after: the request's own reads
    still see the state of the hook's read."""
    for statement in (SETUP, "CREATE FEATURES IN VL.N AS SELECT C := A + 1"):
        assert answer(registry_db.open_store(), statement)[0] == "STATUS"
    reader, writer = registry_db.open_store(), registry_db.open_store()
    replaced = []

    def hook(local_features):
        assert reader.get_feature("VL.N.A") is not None
        replacement = "CREATE OR REPLACE FEATURES IN VL.N AS SELECT A := 5, C := A * 2"
        thread = threading.Thread(target=lambda: replaced.append(answer(writer, replacement)[0]))
        thread.start()
        thread.join(timeout=60)
        return local_features

    def body():
        from sql_support import duckdb_rows

        cv_user_context.set(CALLER)
        try:
            with cs.registry_store_scope(reader):
                response = query_vl_helper("SELECT VL.N.C, VL.N.A", L.DUCKDB, reference="default",
                                           transform_funcs={"local_features_parsing": hook})
                return duckdb_rows(response["data"][response["reference"]]["query_sql"])
        finally:
            cs.reset_context_state()

    assert contextvars.Context().run(body) == [(2, 1)]
    assert replaced == ["STATUS"]
    assert not reader.session.in_transaction()
    assert answer(reader, "SELECT VL.N.C, VL.N.A", end=False) == ("ROWS", [(10, 5)])
