import json

import pytest

from registry_support import create, feature

A = "VL.S.A"


@pytest.fixture
def dependants(store):
    """Features whose dependency maps put VL.S.A at various depths."""
    create(
        store,
        feature("VL.S.NEAR", dependencies={A: 1}),
        feature("VL.S.D98", dependencies={A: 1, "VL.S.DEEP": 99}),  # VL.S.A 98 levels above the deepest
        feature("VL.S.D99", dependencies={A: 1, "VL.S.DEEP": 100}),
        feature("VL.S.OTHER", dependencies={"VL.S.B": 1}),
        feature("VL.S.NONE"),
        feature(A, dependencies={A: 3, "VL.S.B": 1}),  # names itself at its deepest level
    )
    return store


def test_downstream_features_within_the_depth(dependants, registry_db):
    assert sorted(dependants.get_downstream_of(A)) == ["VL.S.A", "VL.S.D98", "VL.S.NEAR"]
    assert sorted(dependants.get_downstream_of(A, max_depth=100)) == ["VL.S.A", "VL.S.D98", "VL.S.D99", "VL.S.NEAR"]
    assert dependants.get_downstream_of(A, max_depth=0) == []
    assert dependants.get_downstream_of("VL.S.UNKNOWN") == []


def test_dependencies_held_as_text_read_the_same(dependants, registry_db):
    before = sorted(dependants.get_downstream_of(A))
    dependants.commit()
    # A JSON text inside the JSON column, as some writers leave it.
    for row_id, deps in registry_db.execute("SELECT id, dependencies FROM features_computed"):
        decoded = json.loads(deps) if isinstance(deps, str) else deps
        registry_db.execute(
            "UPDATE features_computed SET dependencies = :deps WHERE id = :id", deps=json.dumps(json.dumps(decoded)), id=row_id
        )
    assert sorted(dependants.get_downstream_of(A)) == before


def test_a_computed_record_without_its_definition_names_nothing(dependants, registry_db):
    dependants.commit()
    registry_db.execute("DELETE FROM features WHERE name = 'VL.S.NEAR'")
    assert sorted(dependants.get_downstream_of(A)) == ["VL.S.A", "VL.S.D98"]


def test_the_position_hook_writes_within_the_transaction(store, registry_db):
    create(store, feature("VL.S.A"), feature("VL.S.B"))
    registry_db.execute("UPDATE features SET position = 2")
    store._update_position("VL.S.A", None)
    store._update_position("VL.S.UNKNOWN", 5.0)
    store._check_session_integrity("VL.S.A", 0)
    assert registry_db.positions() == {"VL.S.A": 2.0, "VL.S.B": 2.0}
    store.commit()
    assert registry_db.positions() == {"VL.S.A": None, "VL.S.B": 2.0}


def test_dependants_of_several_names_are_the_union_of_each_names_dependants(dependants, registry_db):
    names = [A, "VL.S.B", "VL.S.DEEP", "VL.S.UNKNOWN"]
    for depth in (0, 99, 100):
        each = set().union(*(dependants.get_downstream_of(name, depth) for name in names))
        assert dependants._downstream_of_any(names, depth) == each
    assert dependants._downstream_of_any([]) == set()


def test_many_dependants_are_all_named(store, registry_db):
    # More dependants than one lookup of names by id takes.
    names = [f"VL.S.F{i}" for i in range(1200)]
    create(store, *(feature(name, dependencies={A: 1}) for name in names))
    assert sorted(store.get_downstream_of(A)) == sorted(names)
