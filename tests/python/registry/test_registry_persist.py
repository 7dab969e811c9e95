import random
import string
import sys
import threading
import types
import uuid

import pytest
from sqlalchemy import event

from registry_support import container, create, feature, race
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.shared.exceptions import UserException


def stored_names(registry_db):
    return sorted(row[0] for row in registry_db.execute("SELECT name FROM features"))


def test_creation_modes_decide_what_happens_to_a_stored_feature(store, registry_db):
    assert store.persist_features(container()) == {}
    assert create(store, feature("VL.S.A")) == {"VL.S.A": ("CREATED", "Feature created as not exists")}

    assert create(store, feature("VL.S.A", mode="IF_NOT_EXISTS")) == {
        "VL.S.A": ("SKIPPED", "Feature skipped as already exists")
    }
    assert create(store, feature("VL.S.A", mode=None)) == {}

    replacement = feature("VL.S.A", mode="OR_REPLACE", params={"a": Expression.Identifier("VL.S.OTHER")})
    replacement.description = "new definition"
    assert create(store, replacement) == {"VL.S.A": ("REPLACED", "Feature was replaced")}
    assert registry_db.execute("SELECT description FROM features") == [("new definition",)]
    assert store.get_feature("VL.S.A").params == {"a": Expression.Identifier("VL.S.OTHER")}

    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.A", mode="OR_REPLACE", type_="VARCHAR")))
    assert (err.value.code, err.value.message) == (
        "REPLACE-FEATURE-TYPE-MISMATCH",
        "Cannot replace feature VL.S.A: type would change from BIGINT to VARCHAR. "
        "Drop the feature first if you want to change its type.",
    )


def test_a_refused_feature_fails_the_call_and_leaves_nothing_to_commit(store, registry_db):
    create(store, feature("VL.S.A"))
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.NEW"), feature("VL.S.A"), feature("VL.REVENUE")))
    assert (err.value.code, err.value.message) == (
        "CREATE-FEATURES-ERRORS",
        "VelmoraCreateFeatureError: errors=['VL.S.A : Feature raised error as already exists', "
        "'VL.REVENUE : Features cannot be stored in this namespace']",
    )
    # A caller that commits anyway (as a host might at the end of its request)
    # commits nothing: VL.S.NEW was reported in no result and is not stored.
    store.commit()
    assert registry_db.dump() == before


def test_a_constraint_violation_is_reported_against_its_feature(store, registry_db):
    create(store, feature("VL.S.A"))
    before = registry_db.dump()
    clash = feature("VL.S.A")
    clash.id = uuid.uuid4()  # another definition under a name the project already uses
    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.FIRST"), clash, feature("VL.S.THIRD")))
    assert err.value.message == "VelmoraCreateFeatureError: errors=['VL.S.A : Database constraint violation occurred']"
    store.commit()
    assert registry_db.dump() == before


def test_replacing_keeps_the_place_and_creation_of_the_feature(store, registry_db):
    create(store, feature("VL.S.A"))
    registry_db.execute("UPDATE features SET position = 2.5")
    created_at = registry_db.execute("SELECT created_at FROM features")[0][0]
    create(store, feature("VL.S.A", mode="OR_REPLACE"))
    assert registry_db.execute("SELECT position, created_at FROM features") == [(2.5, created_at)]


def test_unnamed_features_are_stored_inside_each_named_feature_that_uses_them(store, registry_db):
    inner = feature("UNNAMED_ABC", function="MULTIPLY")
    first = feature("VL.S.A", dependencies={"UNNAMED_ABC": 1})
    second = feature("VL.S.B", dependencies={"UNNAMED_ABC": 1, "VL.S.A": 1})
    assert list(create(store, inner, first, second)) == ["VL.S.A", "VL.S.B"]
    assert stored_names(registry_db) == ["VL.S.A", "VL.S.B"]
    for name in ("VL.S.A", "VL.S.B"):
        copy = store.get_feature(name).unnamed_dependencies["UNNAMED_ABC"]
        assert (copy.name, copy.function) == ("UNNAMED_ABC", "MULTIPLY")
    assert list(first.unnamed_dependencies) == ["UNNAMED_ABC"]  # the caller's features are linked too

    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("UNNAMED_LOOSE"), feature("VL.S.C")))
    assert (err.value.code, err.value.message) == (
        "CANNOT-PERSIST-UNNAMED-FEATURE",
        "Cannot persist unnamed features. Unnamed features must be dependencies of named features.",
    )
    assert stored_names(registry_db) == ["VL.S.A", "VL.S.B"]


def test_records_out_of_sync_are_refused(store, registry_db):
    create(store, feature("VL.S.A"))
    registry_db.execute("DELETE FROM features_computed")
    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.A", mode="OR_REPLACE")))
    assert (err.value.code, err.value.message) == (
        "FEATURE-NOT-IN-SYNC",
        "Feature and computed feature should have been created or deleted together: feature_name='VL.S.A'",
    )


def test_a_udf_or_macro_may_not_take_the_name_of_a_library_function(store, registry_db, monkeypatch):
    class Library:
        def get_function(self, name, none_if_not_found=True, search_udf=False):
            assert (none_if_not_found, search_udf) == (True, False)
            return object() if name == "VL.S.ABS" else None

    # The function library is its own module; a small one knows one name.
    library = types.ModuleType("velmora._engine.datamodel.functions.registry")
    library.get_global_function_registry = Library
    monkeypatch.setitem(sys.modules, library.__name__, library)

    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.ABS", function="UDF"), feature("VL.S.OK", function="MACRO")))
    assert err.value.message == (
        "VelmoraCreateFeatureError: errors=['VL.S.ABS : "
        "Persist a UDF or a MACRO feature with the same name as global function is not allowed']"
    )
    assert create(store, feature("VL.S.ABS", function="ADD")) == {"VL.S.ABS": ("CREATED", "Feature created as not exists")}


def test_stores_built_at_once_on_a_new_database_all_open_it(registry_db):
    # Each builder checks for the tables, then creates the missing ones: the
    # others create them in between.
    barrier = threading.Barrier(8)
    failures = []

    def build():
        barrier.wait()
        try:
            registry_db.open_store()
        except Exception as err:
            failures.append(f"{type(err).__name__}: {err}")

    builders = [threading.Thread(target=build) for _ in range(8)]
    for builder in builders:
        builder.start()
    for builder in builders:
        builder.join()
    assert failures == []
    assert create(registry_db.open_store(), feature("VL.S.A")) == {"VL.S.A": ("CREATED", "Feature created as not exists")}


def test_a_feature_stored_by_another_request_while_this_one_checks_is_refused_as_stored(registry_db):
    if registry_db.kind == "sqlite":
        pytest.skip("on SQLite the check runs under the file's write lock: no other request commits in between")
    store = registry_db.open_store()
    other = registry_db.open_store()
    checks = []

    def store_it_elsewhere(conn, cursor, statement, parameters, context, executemany):
        # Right after the first look at what is stored, another request
        # stores the same feature and commits.
        if "count(" in statement.lower() and not checks:
            checks.append(statement)
            create(other, feature("VL.S.A"))

    event.listen(store._engine, "after_cursor_execute", store_it_elsewhere)
    try:
        with pytest.raises(UserException) as err:
            store.persist_features(container(feature("VL.S.A")))
    finally:
        event.remove(store._engine, "after_cursor_execute", store_it_elsewhere)
    assert checks
    assert (err.value.code, err.value.message) == (
        "CREATE-FEATURES-ERRORS", "VelmoraCreateFeatureError: errors=['VL.S.A : Feature raised error as already exists']")
    assert stored_names(registry_db) == ["VL.S.A"]


CREATED = ("CREATED", "Feature created as not exists")


@pytest.mark.parametrize("mode, second, shared_first", [
    ("IF_NOT_EXISTS", ("SKIPPED", "Feature skipped as already exists"), True),
    ("IF_NOT_EXISTS", ("SKIPPED", "Feature skipped as already exists"), False),
    ("OR_REPLACE", ("REPLACED", "Feature was replaced"), True),
    ("NORMAL", None, True),
])
def test_two_requests_creating_one_name_at_once_end_as_if_one_came_after_the_other(registry_db, mode, second, shared_first):
    # Each statement stores the shared feature and one of its own, both held
    # after their look at whether the shared one is stored.
    def work(store, index):
        own, shared = feature(f"VL.S.OWN{index}"), feature("VL.S.A", mode=mode)
        return store.persist_features(container(*((shared, own) if shared_first else (own, shared))))

    nth = 1 if shared_first else 2
    outcomes = race(registry_db, work, lambda statement: "count(" in statement.lower(), nth=nth)
    first = next(index for index, outcome in enumerate(outcomes) if outcome == {f"VL.S.OWN{index}": CREATED, "VL.S.A": CREATED})
    loser = 1 - first
    if second is None:
        assert outcomes[loser] == (
            "CREATE-FEATURES-ERRORS", "VelmoraCreateFeatureError: errors=['VL.S.A : Feature raised error as already exists']")
        assert stored_names(registry_db) == ["VL.S.A", f"VL.S.OWN{first}"]
    else:
        assert outcomes[loser] == {f"VL.S.OWN{loser}": CREATED, "VL.S.A": second}
        assert stored_names(registry_db) == ["VL.S.A", "VL.S.OWN0", "VL.S.OWN1"]
    # Every definition is complete: none lost its computed record.
    assert registry_db.execute("SELECT count(*) FROM features_computed") == [(len(stored_names(registry_db)),)]


def test_a_name_longer_than_a_registry_stores_is_refused_on_every_database(store, registry_db):
    # Characters that do not compress, so that PostgreSQL's index holds the
    # name at its full size.
    letters = random.Random(7).choices(string.ascii_uppercase + string.digits, k=3000)
    longest = "VL.S.N" + "".join(letters)[:2042]
    assert len(longest) == 2048
    create(store, feature(longest))
    assert store.get_feature(longest).name == longest

    before = registry_db.dump()
    too_long = longest + "X"
    with pytest.raises(UserException) as err:
        store.persist_features(container(feature("VL.S.OK"), feature(too_long)))
    assert (err.value.code, err.value.message) == (
        "CREATE-FEATURES-ERRORS",
        f"VelmoraCreateFeatureError: errors=['{too_long} : A stored feature name holds at most 2048 characters, not 2049']",
    )
    store.commit()
    assert registry_db.dump() == before
