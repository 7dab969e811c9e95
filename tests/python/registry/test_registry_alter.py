import json

import pytest

from registry_support import create, feature
from velmora._engine.shared.enums import FeatureStatusEnum
from velmora._engine.shared.exceptions import ApplicationException, UserException

ALTERED = ("ALTERED", "Feature successfully altered")


@pytest.fixture
def stored(store):
    create(store, feature("VL.S.A"), feature("VL.S.B"))
    return store


def column(registry_db, name, column_name):
    return registry_db.execute(f"SELECT {column_name} FROM features WHERE name = :name", name=name)[0][0]


@pytest.mark.parametrize(
    "written, kept",
    [
        ("'it''s'", "it's"),  # a quoted literal as the statement wrote it
        ("it''s", "it's"),  # its text with the quotes doubled
        ("O'Brien", "O'Brien"),
        ("'quoted'", "quoted"),
        ("''''", "'"),
        ("plain text", "plain text"),
    ],
)
def test_descriptions_keep_their_quotes(stored, registry_db, written, kept):
    assert stored.alter_features({"VL.S.A": {"alterations": {"DESCRIPTION": written}}}) == {"VL.S.A": ALTERED}
    stored.commit()
    assert column(registry_db, "VL.S.A", "description") == kept


def test_properties_match_in_any_case(stored, registry_db):
    result = stored.alter_features(
        {
            "VL.S.A": {"alterations": {"Status": "'BETA'", "position_info": "'top of the list'"}},
            "VL.S.B": {"if_exists": False},
        }
    )
    assert result == {"VL.S.A": ALTERED, "VL.S.B": ALTERED}
    stored.commit()
    assert column(registry_db, "VL.S.A", "status") == "BETA"
    meta = column(registry_db, "VL.S.A", "meta")
    assert (json.loads(meta) if isinstance(meta, str) else meta)["position_info"] == "top of the list"
    assert stored.get_feature("VL.S.A").status == FeatureStatusEnum.BETA


def test_a_property_that_cannot_be_altered_fails_the_statement(stored, registry_db):
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        stored.alter_features(
            {"VL.S.A": {"alterations": {"description": "changed"}}, "VL.S.B": {"alterations": {"Owner": "me"}}}
        )
    assert (err.value.code, err.value.message) == (
        "INVALID-FEATURE-PROPERTY",
        "Property 'owner' cannot be altered. Valid properties are: description, status.",
    )
    stored.commit()
    assert registry_db.dump() == before

    # A status outside the life cycle would make the feature unreadable.
    with pytest.raises(UserException) as err:
        stored.alter_features({"VL.S.A": {"alterations": {"description": "changed", "status": "'PROD'"}}})
    assert err.value.code == "INVALID-FEATURE-STATUS" and "'PROD'" in err.value.message
    stored.commit()
    assert registry_db.dump() == before

    with pytest.raises(ApplicationException) as err:
        stored.alter_features({"VL.S.A": {"alterations": {"description": 42}}})
    assert err.value.code == "FEATURE-ALTER-FAILED"


def test_missing_features_are_skipped_or_fail_the_whole_alter(stored, registry_db):
    assert stored.alter_features({"VL.S.GONE": {"if_exists": True, "positions": [("FIRST",)]}}) == {
        "VL.S.GONE": ("SKIPPED", "Feature skipped as not exists")
    }
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        stored.alter_features(
            {
                "VL.S.X": {"positions": [("FIRST",)]},  # a missing feature does not move
                "VL.S.A": {"alterations": {"description": "changed"}, "positions": [("FIRST",)]},
                "VL.S.Y": {},
            }
        )
    assert (err.value.code, err.value.message) == (
        "ALTER-FEATURES-NOT-FOUND",
        "Cannot alter features that do not exist: VL.S.X, VL.S.Y",
    )
    stored.commit()
    assert registry_db.dump() == before
