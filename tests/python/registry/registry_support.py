"""What the store tests share: a registry database of either kind, features
to store, and callers of a given project."""

import contextlib
import time

from sqlalchemy import create_engine, text

from velmora._engine.components.registry.alchemy_registry import DatabaseRegistryStore
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context


class RegistryDatabase:
    """One registry database: stores opened on it, and a connection of its
    own that sees only what was committed."""

    def __init__(self, kind, location):
        self.kind = kind
        self.location = location
        self.engine = create_engine(self._url())
        self._stores = []

    def _url(self):
        return f"sqlite:///{self.location}" if self.kind == "sqlite" else self.location

    def open_store(self):
        if self.kind == "sqlite":
            store = SQLiteRegistryStore(self.location)
        else:
            store = DatabaseRegistryStore.connect(self.location)
        self._stores.append(store)
        return store

    def execute(self, sql, **params):
        with self.engine.begin() as conn:
            result = conn.execute(text(sql), params)
            return result.all() if result.returns_rows else None

    def dump(self):
        """Every committed row of both tables, in a fixed order."""
        return {
            table: self.execute(f"SELECT * FROM {table} ORDER BY project_id, id")
            for table in ("features", "features_computed")
        }

    def positions(self):
        return dict(self.execute("SELECT name, position FROM features"))

    def close(self):
        for store in self._stores:
            store.close()
        self.engine.dispose()


@contextlib.contextmanager
def project(project_id):
    """Runs the block as a caller of that project."""
    token = cv_user_context.set(IdentityScope(id="tester", project_id=project_id))
    try:
        yield
    finally:
        cv_user_context.reset(token)


def feature(name, dependencies=None, mode="NORMAL", type_="BIGINT", function="ADD", params=None):
    return Feature(
        name=name,
        function=function,
        params=params if params is not None else {"a": Expression.Identifier("VL.S.INPUT")},
        feature_type=deserialize_type(type_),
        dependencies=dependencies or {},
        properties={"mode_overwrite": mode},
    )


def container(*features):
    return LocalFeatures({f.name: f for f in features})


def create(store, *features):
    """Stores the features and commits, as a CREATE statement would."""
    results = store.persist_features(container(*features))
    store.commit()
    return results



@contextlib.contextmanager
def held_at(store, accepts, nth, barrier, delay=0.0):
    """While open, holds the thread that runs `store`'s statements after the
    `nth` one that `accepts` passes, until the other thread of `barrier` is
    held too (or a second has passed in vain: the other may be waiting for a
    lock of this one), then `delay` seconds more, so that the other goes
    first."""
    import threading

    from sqlalchemy import event

    seen = []

    def hold(conn, cursor, statement, parameters, context, executemany):
        if accepts(statement):
            seen.append(statement)
            if len(seen) == nth:
                try:
                    barrier.wait(timeout=1)
                except threading.BrokenBarrierError:
                    pass
                time.sleep(delay)

    event.listen(store._engine, "after_cursor_execute", hold)
    try:
        yield
    finally:
        event.remove(store._engine, "after_cursor_execute", hold)


def race(registry_db, work, pause_on, nth=1):
    """Runs `work(store, index)` for index 0 and 1 at once, each in a thread
    of its own on a store of its own, and commits each; gives what each
    returned, or the (code, message) of its refusal. Each thread is held
    after its `nth` statement that `pause_on` accepts until the other one
    gets there too, so that both are inside their transactions at once. A
    thread that waits a second in vain goes on: where the store makes the
    other wait for its lock before that point, the other cannot come."""
    import threading

    from velmora._engine.shared.exceptions import ApplicationException, UserException

    stores = [registry_db.open_store() for _ in range(2)]
    barrier = threading.Barrier(2)
    outcomes = [None, None]

    def runner(index):
        store = stores[index]
        with held_at(store, pause_on, nth, barrier):
            try:
                outcomes[index] = work(store, index)
                store.commit()
            except (UserException, ApplicationException) as err:
                outcomes[index] = (err.code, err.message)

    threads = [threading.Thread(target=runner, args=(index,)) for index in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return outcomes
