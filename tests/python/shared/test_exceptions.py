import pytest

from velmora._engine import _core
from velmora._engine.shared.exceptions import (
    ApplicationException,
    ErrorCode,
    UnauthorizedError,
    UserException,
    invalid_argument_count,
)


@pytest.mark.parametrize(
    "expected, actual, message",
    [
        (1, 0, "Function ADD() expects 1 argument but 0 were provided"),
        (2, 1, "Function ADD() expects 2 arguments but 1 was provided"),
        (0, 3, "Function ADD() expects 0 arguments but 3 were provided"),
        (1, 1, "Function ADD() expects 1 argument but 1 was provided"),
    ],
)
def test_invalid_argument_count_message(expected, actual, message):
    err = invalid_argument_count("ADD", expected, actual)
    assert isinstance(err, UserException)
    assert err.code == "INVALID-ARGUMENT-COUNT" and type(err.code) is str
    assert err.message == message
    assert err.extensions == {}


@pytest.mark.parametrize("feature_name", [None, ""])
def test_invalid_argument_count_without_feature_has_no_context(feature_name):
    assert invalid_argument_count("F", 1, 2, feature_name=feature_name).extensions == {}


def test_invalid_argument_count_names_feature_and_keeps_location():
    loc = [object()]
    err = invalid_argument_count("F", 1, 2, location=loc, feature_name="VL.x")
    assert err.location == loc and err.location[0] is loc[0]
    assert err.extensions == {
        "feature_name": "VL.x",
        "context": "This error occurred while defining feature 'VL.x'",
    }


def test_user_exception_context_rule_writes_into_callers_map():
    ext = {"feature_name": 42, "context": "old"}
    err = UserException(ErrorCode.INVALID_ARGUMENT_COUNT, "m", None, ext)
    assert err.code == "INVALID-ARGUMENT-COUNT" and not isinstance(err.code, ErrorCode)
    assert err.extensions is ext
    assert ext["context"] == "This error occurred while defining feature '42'"
    assert UserException("C", "m", None, {}).extensions == {}
    assert UserException("C", "m").extensions is None


def test_application_exception_leaves_extensions_alone():
    ext = {"feature_name": "x"}
    err = ApplicationException("C", "m", None, ext)
    assert err.extensions == {"feature_name": "x"}


@pytest.mark.parametrize(
    "args",
    [(1, "m"), ("C", 2), ("C", "m", "not a list"), ("C", "m", None, ["not a map"])],
)
def test_constructors_refuse_wrong_kinds(args):
    for cls in (UserException, ApplicationException):
        with pytest.raises(TypeError):
            cls(*args)


def test_unauthorized_error_prints_as_message():
    assert str(UnauthorizedError("no access")) == "no access"


def test_user_exception_raised_in_core_arrives_with_all_fields():
    loc = [{"line": 1, "column": 4}]
    with pytest.raises(UserException) as info:
        _core.shared._raise_user_exception("FEATURE-NOT-FOUND", "gone", loc, {"feature_name": "VL.f", "n": [1]})
    err = info.value
    assert (err.code, err.message, err.location) == ("FEATURE-NOT-FOUND", "gone", loc)
    assert err.extensions == {
        "feature_name": "VL.f",
        "n": [1],
        "context": "This error occurred while defining feature 'VL.f'",
    }


def test_fields_that_contain_themselves_arrive_closed_on_themselves():
    extensions = {}
    extensions["self"] = extensions
    location = []
    location.append((location,))
    with pytest.raises(UserException) as info:
        _core.shared._raise_user_exception("LOOP", "m", location, extensions)
    err = info.value
    assert err.extensions["self"] is err.extensions
    assert err.location[0][0] is err.location
