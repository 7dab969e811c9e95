"""The core reaches the store bound to the request through its own interface."""

import pytest

from registry_support import container, feature
from velmora._engine._core.registry.store import current_registry_store
from velmora._engine.datamodel.expr_and_features.classes import Feature
from velmora._engine.shared.context_state import get_registry_store, registry_store_scope
from velmora._engine.shared.exceptions import UserException


def test_the_bound_store_answers_the_core(store, registry_db):
    assert current_registry_store() is None
    with registry_store_scope(store):
        assert get_registry_store() is store
        core = current_registry_store()
        features = container(feature("VL.S.A"), feature("VL.S.B", dependencies={"VL.S.A": 1}))
        assert core.persist_features(features) == {
            "VL.S.A": ("CREATED", "Feature created as not exists"),
            "VL.S.B": ("CREATED", "Feature created as not exists"),
        }
        core.flush()
        core.commit()
        found = core.get_feature("VL.S.B")
        assert isinstance(found, Feature) and found.dependencies == {"VL.S.A": 1}
        assert core.get_feature("VL.S.NONE") is None
        assert (core.is_feature("VL.S.A"), core.is_feature("VL.S.NONE")) == (True, False)
        assert core.get_downstream_of("VL.S.A") == ["VL.S.B"]
        assert core.get_downstream_of("VL.S.A", max_depth=0) == []

        # The store's own errors reach the caller unchanged.
        with pytest.raises(UserException) as err:
            core.drop_features({"VL.S.A": {}})
        assert err.value.code == "DROP-FEATURE-DEPENDENCY"

        assert core.alter_features({"VL.S.A": {"alterations": {"description": "'a'"}, "positions": [("LAST",)]}}) == {
            "VL.S.A": ("NEW_POSITION", "1.0")
        }
        core.rollback()
        assert core.drop_features({"VL.S.B": {"if_exists": True}}) == {"VL.S.B": ("DELETED", "Feature successfully deleted")}
        core.commit()
    assert current_registry_store() is None
    assert registry_db.execute("SELECT name, position, description FROM features") == [("VL.S.A", None, None)]
