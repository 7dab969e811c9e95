import pytest

from registry_support import create, feature, race
from velmora._engine.shared.exceptions import UserException

MOVER = "VL.P_1.M"
OTHERS = ("VL.P_1.F1", "VL.P_1.F2", "VL.P_1.F3", "VL.P_1.F4", "VL.P_1.SUB.N")
# Outside the namespace, although a LIKE pattern of it would match.
DECOY = "VL.PX1.D"


@pytest.fixture
def namespace(store, registry_db):
    create(store, *(feature(name) for name in (MOVER, *OTHERS, DECOY)))
    registry_db.execute("UPDATE features SET position = 100 WHERE name = :name", name=DECOY)
    return store


def arrange(registry_db, positions):
    for name, position in positions.items():
        registry_db.execute("UPDATE features SET position = :position WHERE name = :name", position=position, name=name)


def move(store, *moves):
    return store.alter_features({MOVER: {"positions": list(moves)}})[MOVER]


F1, F2, F3, F4, NESTED = OTHERS


@pytest.mark.parametrize(
    "positions, moves, text, stored",
    [
        ({}, [("FIRST",)], "1", 1.0),
        ({F1: 3.0}, [("FIRST",)], "4.0", 4.0),
        ({MOVER: 3.0, F1: 1.0}, [("FIRST",)], "4.0", 4.0),
        ({NESTED: 7.0}, [("FIRST",)], "8.0", 8.0),
        ({}, [("LAST",)], "1.0", 1.0),
        ({F1: 0.5, F2: 2.0}, [("LAST",)], "0.25", 0.25),
        ({F1: -1.0, F2: 4.0}, [("LAST",)], "2.0", 2.0),
        ({F1: 2.0, F2: 1.0}, [("AFTER", F1)], "1.5", 1.5),
        ({F1: 2.0}, [("AFTER", F1)], "1.0", 1.0),
        ({F1: 2.0, F2: 3.0}, [("BEFORE", F1)], "2.5", 2.5),
        ({F1: 2.0}, [("BEFORE", F1)], "3.0", 3.0),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("ABSOLUTE", "2")], "3.5", 3.5),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("ABSOLUTE", "3")], "2.0", 2.0),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("ABSOLUTE", "5")], "0.5", 0.5),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("ABSOLUTE", "0")], "5.0", 5.0),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("POSITION",)], "5.0", 5.0),
        ({F1: 5.0, F2: 4.0, F3: 3.0, F4: 1.0}, [("POSITION", 2)], "3.5", 3.5),
        ({}, [("ABSOLUTE", "1")], "1", 1.0),
        ({MOVER: 2.0}, [("HIDE",)], "None", None),
        ({MOVER: 2.0}, [("SPIN", "x")], "None", None),
        ({}, [("LAST",)] * 15, "6.103515625e-05", 2.0**-14),
        ({F1: 3.0}, [("FIRST",), ("AFTER", MOVER)], "3.5", 3.5),
    ],
)
def test_moves_place_a_feature_among_its_namespace(namespace, registry_db, positions, moves, text, stored):
    arrange(registry_db, positions)
    assert move(namespace, *moves) == ("NEW_POSITION", text)
    namespace.commit()
    after = registry_db.positions()
    assert after[MOVER] == stored
    assert after[DECOY] == 100.0
    assert {name: after[name] for name in positions if name != MOVER} == {
        name: p for name, p in positions.items() if name != MOVER
    }


@pytest.mark.parametrize(
    "positions, entry",
    [
        ({}, ("AFTER", F1)),  # the reference has no position
        ({DECOY: 100.0}, ("BEFORE", DECOY)),
        ({}, ("AFTER", "VL.P_1.MISSING")),
        ({F1: 1.0}, ("AFTER",)),
        ({F1: 1.0}, ("ABSOLUTE", "second")),
        ({}, ("ABSOLUTE", "0")),
        ({F1: 1.0}, ("ABSOLUTE", "-1")),
    ],
)
def test_a_move_that_cannot_be_made_fails_the_statement(namespace, registry_db, positions, entry):
    arrange(registry_db, positions)
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        namespace.alter_features(
            {
                F2: {"alterations": {"description": "hidden"}, "positions": [("HIDE",)]},
                MOVER: {"positions": [entry]},
            }
        )
    assert (err.value.code, err.value.message) == ("FEATURE-ALTER-POSITION-FAILED", f"Failed to alter feature '{MOVER}'.")
    namespace.commit()
    assert registry_db.dump() == before


def test_the_missing_reference_position_is_named_in_the_cause(namespace):
    with pytest.raises(UserException) as err:
        move(namespace, ("AFTER", F1))
    assert (err.value.__cause__.code, err.value.__cause__.message) == (
        "FEATURE-ALTER-POSITION-REF",
        f"Reference feature '{F1}' has no position",
    )


def test_moves_belong_to_the_statement_transaction(namespace, registry_db):
    arrange(registry_db, {F1: 3.0})
    before = registry_db.positions()
    assert move(namespace, ("FIRST",)) == ("NEW_POSITION", "4.0")
    namespace.rollback()  # an EXPLAIN
    assert registry_db.positions() == before
    assert move(namespace, ("FIRST",)) == ("NEW_POSITION", "4.0")
    namespace.commit()
    assert registry_db.positions()[MOVER] == 4.0


@pytest.mark.parametrize("alterations, pause_on", [
    # held after reading the highest position
    ({}, lambda statement: "order by features.position desc" in statement.lower()),
    # held after writing the description, before the move
    ({"description": "'moved'"}, lambda statement: statement.startswith("UPDATE features SET description")),
])
def test_two_requests_moving_features_first_at_once_take_different_places(namespace, registry_db, alterations, pause_on):
    arrange(registry_db, {F1: 3.0})

    def work(store, index):
        return store.alter_features({(MOVER, F2)[index]: {"alterations": alterations, "positions": [("FIRST",)]}})

    outcomes = race(registry_db, work, pause_on)
    reported = {**outcomes[0], **outcomes[1]}
    assert sorted(reported.values()) == [("NEW_POSITION", "4.0"), ("NEW_POSITION", "5.0")]
    after = registry_db.positions()
    assert {name: str(after[name]) for name in (MOVER, F2)} == {name: text for name, (_, text) in reported.items()}
