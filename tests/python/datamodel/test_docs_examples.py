import dataclasses

import pytest

from velmora._engine.datamodel.functions.example import Example, ExamplesLabel, example, examples_label
from velmora._engine.shared.enums import DataTypeEnum, RestrictionEnum
from velmora._engine.shared.exceptions import ApplicationException


def test_pair_out_gains_an_empty_third_element():
    e = example("MULTIPLY(3, 4)", "12", ("12", DataTypeEnum.BIGINT), "Basic multiplication")
    assert e.out == ("12", DataTypeEnum.BIGINT, None)
    assert e.out[1] is DataTypeEnum.BIGINT
    assert e.restrictions == []
    assert (e.call, e.olx, e.note) == ("MULTIPLY(3, 4)", "12", "Basic multiplication")
    assert e == Example("MULTIPLY(3, 4)", "12", ("12", DataTypeEnum.BIGINT, None), "Basic multiplication", [])


@pytest.mark.parametrize(
    "out, expected",
    [
        ((None, DataTypeEnum.BIGINT), ("NULL", DataTypeEnum.BIGINT, None)),
        ("NULL", ("NULL", None, None)),
        ((32.0, DataTypeEnum.DOUBLE, 5), ("32.0", DataTypeEnum.DOUBLE, 5)),
        ((12, None), ("12", None, None)),
        (([1, 2], DataTypeEnum.ARRAYBIGINT), ("[1, 2]", DataTypeEnum.ARRAYBIGINT, None)),
    ],
)
def test_output_text(out, expected):
    assert example("c", "o", out, "n").out == expected


@pytest.mark.parametrize("length", [0, 1, 4])
def test_out_tuple_length(length):
    with pytest.raises(ApplicationException) as err:
        example("c", "o", ("12",) * length, "n")
    assert err.value.code == "INVALID-OUT-TUPLE-LENGTH"
    assert err.value.message == f"Invalid out tuple length: {length}, expected 2 or 3"


@pytest.mark.parametrize(
    "kwargs",
    [
        {"out": 12},
        {"out": ["12", DataTypeEnum.BIGINT]},
        {"out": ("12", "BIGINT")},
        {"out": ("12", RestrictionEnum.TRINO)},
        {"out": ("12", DataTypeEnum.DOUBLE, 5.0)},
        {"call": None},
        {"note": 3},
        {"restrictions": (RestrictionEnum.TRINO,)},
    ],
)
def test_wrong_kinds_are_refused(kwargs):
    args = {"call": "c", "olx": "o", "out": "x", "note": "n", **kwargs}
    with pytest.raises(TypeError):
        example(**args)


def test_restrictions():
    assert example("c", "o", "x", "n", restrictions=[]).restrictions == []
    e = example("c", "o", "x", "n", [RestrictionEnum.TRINO])
    assert e.restrictions == [RestrictionEnum.TRINO] and e.restrictions[0] is RestrictionEnum.TRINO
    with pytest.raises(TypeError):
        Example("c", "o", ("x", None, None), "n", None)


def test_labels_and_freezing():
    assert examples_label().name == ""
    assert examples_label("NULL handling") == ExamplesLabel(name="NULL handling")
    assert repr(examples_label("x")) == "ExamplesLabel(name='x')"
    with pytest.raises(TypeError):
        examples_label(None)
    e = example("c", "o", "x", "n")
    for record, field in ((e, "out"), (examples_label("x"), "name")):
        with pytest.raises(dataclasses.FrozenInstanceError):
            setattr(record, field, "changed")
