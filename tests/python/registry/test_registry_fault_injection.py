"""A statement that fails at any of its writes changes nothing in the registry."""

import itertools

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
    """ALTER, DROP and a multi-feature CREATE in one request, committed once,
    as the feature statements run them; a failure ends the request without
    a rollback of the caller's own."""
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


def test_an_error_at_each_write_leaves_the_registry_as_it_was(store, registry_db):
    create(store, feature("VL.S.A"), feature("VL.S.B", dependencies={"VL.S.A": 1}), feature("VL.S.C"), feature("VL.S.D"))
    registry_db.execute("UPDATE features SET position = 1")
    before = registry_db.dump()

    writes, target = 0, 0

    def inject(conn, cursor, statement, parameters, context, executemany):
        nonlocal writes
        if statement.lstrip().upper().startswith(WRITES):
            writes += 1
            if writes == target:
                raise InjectedFault(f"write {target}")

    event.listen(store._engine, "before_cursor_execute", inject)
    codes = set()
    for target in itertools.count(1):
        writes = 0
        try:
            run_statements(store)
        except (UserException, ApplicationException) as err:
            assert any(isinstance(e, InjectedFault) for e in causes(err)), err
            codes.add(err.code)
            # A host that commits whatever its session holds commits nothing.
            store.commit()
            assert registry_db.dump() == before, f"fault at write {target}"
        else:
            break
    assert target > 10
    assert codes == {"FEATURE-ALTER-FAILED", "FEATURE-ALTER-POSITION-FAILED", "FEATURE-DROP-FAILED", "FEATURE-PERSIST-FAILED"}
    # Without a fault the same request goes through.
    after = {name: position for name, position in registry_db.positions().items()}
    assert after == {"VL.S.A": 1.0, "VL.S.C": 2.0, "VL.S.D": 1.5, "VL.S.E": None, "VL.S.F": None}
