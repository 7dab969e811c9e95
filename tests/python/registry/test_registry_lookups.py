import pytest
from sqlalchemy import MetaData, UniqueConstraint
from sqlalchemy.exc import IntegrityError, SQLAlchemyError
from sqlmodel import SQLModel

from registry_support import container, create, feature
from velmora._engine.components.registry.alchemy_registry import REGISTRY_TABLES
from velmora._engine.shared.exceptions import ApplicationException


def test_lookups_find_complete_features_by_their_exact_name(store, registry_db):
    assert store.get_feature("VL.S.A") is None
    assert store.is_feature("VL.S.A") is False

    stored = feature("VL.S.A", dependencies={"VL.S.INPUT": 1})
    store.persist_features(container(stored))
    # Flushed, not yet committed: the same session sees it.
    assert store.is_feature("VL.S.A") is True
    assert store.get_feature("VL.S.A").name == "VL.S.A"
    store.commit()

    found = store.get_feature("VL.S.A")
    assert (found.name, found.function, found.feature_type, found.dependencies) == (
        "VL.S.A", "ADD", stored.feature_type, {"VL.S.INPUT": 1},
    )
    assert found is not store.get_feature("VL.S.A")  # built afresh each time
    for other in ("vl.s.a", "S.A", "VL.S.A "):
        assert store.get_feature(other) is None
        assert store.is_feature(other) is False

    # A definition without its computed record is stored but not complete.
    registry_db.execute("DELETE FROM features_computed")
    assert store.get_feature("VL.S.A") is None
    assert store.is_feature("VL.S.A") is True


def test_a_name_is_stored_once_per_project(store, registry_db):
    create(store, feature("VL.S.A"), feature("VL.S.B"))
    with pytest.raises(IntegrityError):
        registry_db.execute("UPDATE features SET name = 'VL.S.A' WHERE name = 'VL.S.B'")


def _legacy_tables(engine):
    """The registry's tables as files made before names were unique."""
    legacy = MetaData()
    for name in REGISTRY_TABLES:
        table = SQLModel.metadata.tables[name].to_metadata(legacy)
        for constraint in [c for c in table.constraints if isinstance(c, UniqueConstraint)]:
            table.constraints.discard(constraint)
    legacy.create_all(engine)


def test_two_records_of_one_name_are_reported_with_their_ids(registry_db):
    _legacy_tables(registry_db.engine)
    store = registry_db.open_store()
    create(store, feature("VL.S.A"), feature("VL.S.B"))
    ids = {str(row[0]) for row in registry_db.execute("SELECT id FROM features")}
    registry_db.execute("UPDATE features SET name = 'VL.S.A' WHERE name = 'VL.S.B'")

    with pytest.raises(ApplicationException) as err:
        store.get_feature("VL.S.A")
    assert err.value.code == "MULTIPLE-FEATURES-FOUND"
    prefix = "Multiple features found with name VL.S.A. IDs: "
    assert err.value.message.startswith(prefix)
    listed = err.value.message[len(prefix):].split(", ")
    assert sorted(s.replace("-", "") for s in listed) == sorted(s.replace("-", "") for s in ids)
    assert store.is_feature("VL.S.A") is True


def test_database_failures_of_lookups(store, registry_db):
    create(store, feature("VL.S.A"))
    registry_db.execute("DROP TABLE features_computed")
    with pytest.raises(ApplicationException) as err:
        store.get_feature("VL.S.A")
    assert err.value.code == "SQL-ERROR"
    assert err.value.message.startswith("SQLAlchemyError: ")
    assert isinstance(err.value.__cause__, SQLAlchemyError)

    store.rollback()
    registry_db.execute("DROP TABLE features")
    # The test of a name fails as coded as its lookup does.
    with pytest.raises(ApplicationException) as err:
        store.is_feature("VL.S.A")
    assert err.value.code == "SQL-ERROR"
    assert isinstance(err.value.__cause__, SQLAlchemyError)
