"""A request that fails at any statement it sends the registry database
reaches the caller as one of the store's coded errors and changes nothing
in the registry."""

import itertools

import pytest
from sqlalchemy import event

from registry_support import container, create, feature
from velmora._engine.shared.exceptions import ApplicationException, UserException

WRITES = ("INSERT", "UPDATE", "DELETE")


class InjectedFault(Exception):
    pass


def causes(err):
    while err is not None:
        yield err
        err = err.__cause__ or err.__context__


def run_statements(store):
    """Lookups, then ALTER, DROP and a multi-feature CREATE in one request,
    committed once, as the feature statements run them; a failure ends the
    request without a rollback of the caller's own."""
    store.is_feature("VL.S.A")
    store.get_feature("VL.S.A")
    store.get_downstream_of("VL.S.A")
    store.alter_features(
        {
            "VL.S.C": {"alterations": {"description": "'moved'"}, "positions": [("FIRST",)]},
            "VL.S.D": {"alterations": {"status": "BETA"}, "positions": [("AFTER", "VL.S.C")]},
        }
    )
    store.drop_features({"VL.S.B": {}})
    store.persist_features(
        container(feature("VL.S.E"), feature("VL.S.A", mode="OR_REPLACE"), feature("VL.S.F", dependencies={"VL.S.E": 1}))
    )
    store.commit()


def any_error_at_a_write(store, statement):
    if statement.lstrip().upper().startswith(WRITES):
        return InjectedFault("injected")
    return None


def database_error_at_any_statement(store, statement):
    # What the driver raises when the database refuses the statement (a lock
    # or savepoint it cannot take, a lost connection), reads included.
    return store._engine.dialect.loaded_dbapi.OperationalError("injected")


PERSISTING = {"FEATURE-ALTER-FAILED", "FEATURE-ALTER-POSITION-FAILED", "FEATURE-DROP-FAILED", "FEATURE-PERSIST-FAILED"}


@pytest.mark.parametrize("fault, codes", [
    (any_error_at_a_write, PERSISTING),
    (database_error_at_any_statement, PERSISTING | {"SQL-ERROR"}),
], ids=["any error at a write", "database error at any statement"])
def test_an_error_at_each_statement_is_coded_and_leaves_the_registry_as_it_was(store, registry_db, fault, codes):
    create(store, feature("VL.S.A"), feature("VL.S.B", dependencies={"VL.S.A": 1}), feature("VL.S.C"), feature("VL.S.D"))
    registry_db.execute("UPDATE features SET position = 1")
    before = registry_db.dump()

    eligible, target, injected = 0, 0, None

    def inject(conn, cursor, statement, parameters, context, executemany):
        nonlocal eligible, injected
        error = fault(store, statement)
        if error is not None:
            eligible += 1
            if eligible == target:
                injected = error
                raise error

    event.listen(store._engine, "before_cursor_execute", inject)
    seen = set()
    for target in itertools.count(1):
        eligible, injected = 0, None
        try:
            run_statements(store)
        except (UserException, ApplicationException) as err:
            assert any(e is injected for e in causes(err)), err
            seen.add(err.code)
            # A host that commits whatever its session holds commits nothing.
            store.commit()
            assert registry_db.dump() == before, f"fault at statement {target}"
        else:
            break
    assert target > 10
    assert seen == codes
    # Without a fault the same request goes through.
    after = {name: position for name, position in registry_db.positions().items()}
    assert after == {"VL.S.A": 1.0, "VL.S.C": 2.0, "VL.S.D": 1.5, "VL.S.E": None, "VL.S.F": None}
