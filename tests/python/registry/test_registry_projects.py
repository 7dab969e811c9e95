"""Projects that share one database each see only their own features."""

import pytest

from registry_support import create, feature, project
from velmora._engine.shared.exceptions import UserException


def rows(registry_db):
    return sorted(registry_db.execute("SELECT project_id, name, position, description FROM features"))


def test_projects_cannot_see_drop_or_move_each_others_features(store, registry_db):
    with project("north"):
        create(store, feature("VL.S.A"), feature("VL.S.ONLY_NORTH", dependencies={"VL.S.A": 1}))
        store.alter_features({"VL.S.A": {"positions": [("FIRST",)]}})
        store.alter_features({"VL.S.ONLY_NORTH": {"positions": [("FIRST",)]}})
        store.commit()
    north = rows(registry_db)
    assert north == [("north", "VL.S.A", 1.0, None), ("north", "VL.S.ONLY_NORTH", 2.0, None)]

    with project("south"):
        # The same name is free in another project.
        assert create(store, feature("VL.S.A"), feature("VL.S.B")) == {
            "VL.S.A": ("CREATED", "Feature created as not exists"),
            "VL.S.B": ("CREATED", "Feature created as not exists"),
        }
        assert store.get_feature("VL.S.ONLY_NORTH") is None
        assert store.is_feature("VL.S.ONLY_NORTH") is False
        assert store.get_downstream_of("VL.S.A") == []
        with pytest.raises(UserException) as err:
            store.alter_features({"VL.S.B": {"positions": [("AFTER", "VL.S.ONLY_NORTH")]}})
        assert err.value.code == "FEATURE-ALTER-POSITION-FAILED"
        with pytest.raises(UserException) as err:
            store.drop_features({"VL.S.ONLY_NORTH": {}})
        assert err.value.code == "DROP-FEATURE-ERRORS"

        # Moves count only this project's positions and move only its feature.
        assert store.alter_features({"VL.S.B": {"positions": [("FIRST",)], "alterations": {"description": "south"}}}) == {
            "VL.S.B": ("NEW_POSITION", "1")
        }
        # North's dependant of its own VL.S.A does not hold south's back.
        assert store.drop_features({"VL.S.A": {}}) == {"VL.S.A": ("DELETED", "Feature successfully deleted")}
        store.commit()

    assert rows(registry_db) == north + [("south", "VL.S.B", 1.0, "south")]
    with project("north"):
        assert store.get_feature("VL.S.A").description is None
        assert store.get_downstream_of("VL.S.A") == ["VL.S.ONLY_NORTH"]
