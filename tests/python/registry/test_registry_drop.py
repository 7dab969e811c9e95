import threading
import time

import pytest
from sqlalchemy.orm import Session

from registry_support import container, create, feature
from velmora._engine.components.registry.alchemy_registry import SQLAlchemyRegistryStore
from velmora._engine.shared.exceptions import ApplicationException, UserException

DELETED = ("DELETED", "Feature successfully deleted")


@pytest.fixture
def chain(store):
    """VL.S.C uses VL.S.B, which uses VL.S.A; VL.S.D stands alone."""
    create(
        store,
        feature("VL.S.A"),
        feature("VL.S.B", dependencies={"VL.S.A": 1}),
        feature("VL.S.C", dependencies={"VL.S.B": 1, "VL.S.A": 2}),
        feature("VL.S.D"),
    )
    return store


def names(registry_db):
    return sorted(row[0] for row in registry_db.execute("SELECT name FROM features"))


def test_a_feature_others_depend_on_is_dropped_only_with_them(chain, registry_db):
    assert chain.drop_features({}) == {}
    with pytest.raises(UserException) as err:
        chain.drop_features({"VL.S.A": {"if_exists": False}, "VL.S.D": {}})
    assert (err.value.code, err.value.message) == (
        "DROP-FEATURE-DEPENDENCY",
        "You must drop all dependant features  {'VL.S.B', 'VL.S.C'} before dropping this feature.",
    )
    chain.commit()
    assert names(registry_db) == ["VL.S.A", "VL.S.B", "VL.S.C", "VL.S.D"]

    assert chain.drop_features({"VL.S.B": {}, "VL.S.A": {}, "VL.S.C": {}}) == {
        "VL.S.B": DELETED, "VL.S.A": DELETED, "VL.S.C": DELETED,
    }
    chain.commit()
    assert names(registry_db) == ["VL.S.D"]
    assert registry_db.execute("SELECT COUNT(*) FROM features_computed") == [(1,)]


def test_missing_features_are_skipped_or_fail_the_whole_drop(chain, registry_db):
    assert chain.drop_features({"VL.S.GONE": {"if_exists": True}, "VL.S.D": {"if_possible": True}}) == {
        "VL.S.GONE": ("SKIPPED", "Feature skipped as not exists"),
        "VL.S.D": DELETED,
    }
    chain.rollback()

    with pytest.raises(UserException) as err:
        chain.drop_features({"VL.S.X": {}, "VL.S.D": {}, "VL.S.Y": {"if_exists": False}})
    assert (err.value.code, err.value.message) == (
        "DROP-FEATURE-ERRORS",
        "Some errors occurred while dropping the feature: errors=['VL.S.X', 'VL.S.Y']",
    )
    # VL.S.D was deleted within the failed call; nothing of it is left to commit.
    chain.commit()
    assert names(registry_db) == ["VL.S.A", "VL.S.B", "VL.S.C", "VL.S.D"]


def test_a_failure_while_dropping_fails_the_call_and_leaves_nothing_to_commit(chain, registry_db):
    before = registry_db.dump()
    with pytest.raises(ApplicationException) as err:
        # Details that are no mapping can only be read once the name is missing.
        chain.drop_features({"VL.S.D": {}, "VL.S.GONE": "if exists"})
    assert err.value.code == "FEATURE-DROP-FAILED"
    assert err.value.message.startswith("Failed to drop feature 'VL.S.GONE': ")
    chain.commit()
    assert registry_db.dump() == before


def test_a_definition_without_its_computed_record_is_dropped(chain, registry_db):
    registry_db.execute("DELETE FROM features_computed")
    assert chain.drop_features({"VL.S.A": {}}) == {"VL.S.A": DELETED}
    chain.commit()
    assert names(registry_db) == ["VL.S.B", "VL.S.C", "VL.S.D"]


def test_the_base_store_needs_its_hooks(registry_db):
    registry_db.open_store()  # the tables
    with Session(registry_db.engine) as session:
        base = SQLAlchemyRegistryStore(session)
        with pytest.raises(NotImplementedError, match=r"^Subclasses must implement get_downstream_of\(\)$"):
            base.drop_features({"VL.S.A": {"if_exists": True}})
        with pytest.raises(NotImplementedError, match=r"^Subclasses must implement _check_session_integrity\(\)$"):
            base.persist_features(container(feature("VL.S.A")))
        with pytest.raises(NotImplementedError, match=r"^Subclasses must implement _update_position\(\)$"):
            base._update_position("VL.S.A", 1.0)


def test_a_drop_under_way_while_a_definition_reading_the_feature_commits_is_refused(registry_db):
    create(registry_db.open_store(), feature("VL.S.Y"))
    creator, dropper = registry_db.open_store(), registry_db.open_store()
    # Stored, not yet committed: the drop's first look at the dependants
    # cannot see it.
    creator.persist_features(container(feature("VL.S.R", dependencies={"VL.S.Y": 1})))
    refusals = []

    def drop():
        try:
            dropper.drop_features({"VL.S.Y": {}})
            dropper.commit()
        except UserException as refused:
            refusals.append(refused.code)

    dropping = threading.Thread(target=drop)
    dropping.start()
    time.sleep(0.5)  # the drop waits for the definition's locks
    creator.commit()
    dropping.join()
    assert refusals == ["DROP-FEATURE-DEPENDENCY"]
    assert names(registry_db) == ["VL.S.R", "VL.S.Y"]


def test_a_feature_far_down_a_long_chain_is_dropped_only_with_the_features_above_it(store, registry_db):
    # Each record lists every feature below it: VL.S.A105 reads VL.S.A104
    # directly, which stands 104 levels above the bottom of its graph.
    chain = [feature("VL.S.A0")] + [
        feature(f"VL.S.A{i}", dependencies={f"VL.S.A{i - d}": d for d in range(1, i + 1)}) for i in range(1, 106)
    ]
    create(store, *chain)
    with pytest.raises(UserException) as err:
        store.drop_features({"VL.S.A104": {}})
    assert err.value.code == "DROP-FEATURE-DEPENDENCY" and "'VL.S.A105'" in err.value.message
    store.commit()
    assert len(names(registry_db)) == 106
    assert store.drop_features({"VL.S.A105": {}, "VL.S.A104": {}}) == {"VL.S.A105": DELETED, "VL.S.A104": DELETED}
