import random
import string
import sys
import threading
import types
import uuid

import pytest
from sqlalchemy import event

from registry_support import container, create, feature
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


def test_a_feature_stored_by_another_request_while_this_one_checks_is_a_clash_not_a_half_stored_feature(registry_db):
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
        "CREATE-FEATURES-ERRORS", "VelmoraCreateFeatureError: errors=['VL.S.A : Database constraint violation occurred']")
    assert stored_names(registry_db) == ["VL.S.A"]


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
