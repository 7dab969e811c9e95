"""A name resolves to the request's feature first, then to the registry's;
unknown names, case-only matches and malformed names are refused with the
messages users see."""

import pytest

from layering_support import build, container, feature
from velmora._engine.components.registry import features as lookup
from velmora._engine.datamodel.expr_and_features.classes import Expression, LocalFeatures
from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
from velmora._engine.shared.exceptions import ApplicationException, UserException


def error_of(call, *args):
    with pytest.raises((UserException, ApplicationException)) as err:
        call(*args)
    return type(err.value).__name__, err.value.code, err.value.message


def test_the_container_answers_before_the_registry(store):
    store.store(feature("VL.S.A", "ADD", "VL.S.X", type_="VARCHAR"), feature("VL.S.B"))
    local = feature("VL.S.A", "ADD", "VL.S.Y")
    lf = container(local)

    assert lookup.get_feature("VL.S.A", lf) is local
    assert lookup.get_feature_or_none("VL.S.A", local_features=lf) is local
    assert store.get_calls == {}

    stored = lookup.get_feature("VL.S.B", lf)
    assert (stored.name, stored.function) == ("VL.S.B", "ADD")
    assert lookup.get_feature_from_registry("VL.S.B").name == "VL.S.B"
    assert lookup.get_feature_or_none("VL.S.NONE", lf) is None
    assert lookup.get_feature_from_local_features("VL.S.B", lf) is None
    assert (lookup.is_feature("VL.S.B", lf), lookup.is_feature("VL.S.NONE", lf)) == (True, False)


def test_a_case_only_local_match_is_refused_even_when_the_registry_holds_the_name(store):
    store.store(feature("Sales.Total.X"))
    lf = container(feature("SALES.TOTAL.X"))
    expected = (
        "ApplicationException",
        "FEATURE-NOT-STRICTLY-FOUND-IN-LOCAL-FEATURES",
        "feature_name='Sales.Total.X' was not strictly found in local_features ['SALES.TOTAL.X'] "
        "but found if we consider it case-insensitive!",
    )
    for call in (lookup.get_feature, lookup.get_feature_or_none, lookup.get_feature_function):
        assert error_of(call, "Sales.Total.X", lf) == expected
    assert error_of(lookup.get_feature_param, "Sales.Total.X", "p0", lf) == expected
    # The plain test does not apply the case rule: the store answers.
    assert lookup.is_feature("Sales.Total.X", lf) is True

    # The case index follows the container's keys as they change.
    del lf["SALES.TOTAL.X"]
    assert lookup.get_feature("Sales.Total.X", lf).name == "Sales.Total.X"
    lf["sales.total.x"] = feature("sales.total.x")
    assert error_of(lookup.get_feature, "Sales.Total.X", lf)[1] == "FEATURE-NOT-STRICTLY-FOUND-IN-LOCAL-FEATURES"


@pytest.mark.parametrize(
    "name, code, message",
    [
        (12, "INVALID-FEATURE-NAME-NOT-STRING", "get_feature: feature_name=12 must be a string."),
        (None, "INVALID-FEATURE-NAME-NOT-STRING", "get_feature: feature_name=None must be a string."),
        ("", "INVALID-FEATURE-NAME-EMPTY", "get_feature: Empty feature name."),
        ("a b", "INVALID-FEATURE-NAME-NOT-VALID", "get_feature: Feature name a b is not valid."),
        ("_a", "INVALID-FEATURE-NAME-NOT-VALID", "get_feature: Feature name _a is not valid."),
    ],
)
def test_malformed_names_are_refused_before_any_lookup(name, code, message):
    for call in (lookup.get_feature, lookup.get_feature_or_none):
        assert error_of(call, name, LocalFeatures()) == ("ApplicationException", code, message)


def test_an_unknown_name_is_a_missing_feature_unless_the_request_calls_it():
    lf = build("x = ADD(a)", "a = INPUT()")
    assert lookup.get_feature_or_none("VL.NONE", lf) is None
    assert lookup.is_feature("VL.NONE", lf) is False  # no store bound
    assert error_of(lookup.get_feature, "VL.NONE", lf) == (
        "UserException",
        "FEATURE-NOT-FOUND",
        "Feature feature_name='VL.NONE' not found in available features ['x', 'a'] or in the registry.",
    )


def pending_call(name, called, function_param=None):
    return feature(name, "POTENTIAL_MACRO_OR_UDF",
                   params={"function": function_param or Expression.Identifier(called)})


def test_a_called_name_that_resolves_nowhere_gets_near_function_names():
    lf = container(pending_call("x", "AD"))
    type_, code, message = error_of(lookup.get_feature, "AD", lf)
    assert (type_, code) == ("UserException", "FUNCTION-NOT-FOUND")
    assert message.startswith("Function 'AD' not found. Did you mean one of: ")
    assert "'ADD'" in message and message.endswith("?")

    # Nothing near: the first available names, always followed by "...".
    lf = container(pending_call("x", "QQQQQQQQQQQQQQQQ"))
    message = error_of(lookup.get_feature, "QQQQQQQQQQQQQQQQ", lf)[2]
    first_five = lookup.get_all_available_function_names(lf)[:5]
    assert message == "Function 'QQQQQQQQQQQQQQQQ' not found. Available functions include: " + ", ".join(
        f"'{n}'" for n in first_five) + "..."

    # A pending call whose function is no identifier does not count.
    lf = container(pending_call("x", None, function_param=Expression.LiteralVarchar("AD")))
    assert error_of(lookup.get_feature, "AD", lf)[1] == "FEATURE-NOT-FOUND"


def test_parameters_are_found_by_exact_name():
    lf = build("sales.total = ADD(a, b)", "a = INPUT()", "b = INPUT()")
    assert lookup.get_feature_function("sales.total", lf) == "ADD"
    param = lookup.get_feature_param("sales.total", "p0", lf)
    assert param is lf["sales.total"].params["p0"]
    assert str(lookup.get_feature_param_type("sales.total", param_name="p1", local_features=lf)) == "BIGINT"
    for missing in ("window", "P0"):
        assert error_of(lookup.get_feature_param, "sales.total", missing, lf) == (
            "ApplicationException",
            "PARAM-NOT-FOUND",
            f"get_feature_param: param_name='{missing}' of feature_name='sales.total' not found in "
            "feature.params.keys()=dict_keys(['p0', 'p1'])",
        )
    assert error_of(lookup.get_feature_param, "VL.NONE", "p0", lf)[1] == "FEATURE-NOT-FOUND"


def test_a_stored_feature_costs_one_round_trip_per_request(store):
    store.store(feature("VL.S.A"), feature("VL.S.B"))
    lf = LocalFeatures()
    first = lookup.get_feature("VL.S.A", lf)
    again = lookup.get_feature_from_registry("VL.S.A")
    assert lookup.is_feature("VL.S.A", lf) and lookup.get_feature_type("VL.S.A", lf) is not None
    assert store.get_calls == {"VL.S.A": 1} and store.is_calls == {}
    # Each caller gets a feature of its own, as from the store itself.
    assert first is not again and first == again
    first.description = "changed"
    assert lookup.get_feature_from_registry("VL.S.A").description is None

    # A name the store lacks is asked again: it may be stored meanwhile.
    assert lookup.get_feature_or_none("VL.S.C", lf) is None
    store.store(feature("VL.S.C"))
    assert lookup.get_feature_or_none("VL.S.C", lf).name == "VL.S.C"
    assert store.get_calls["VL.S.C"] == 2

    # A new request, or another store, starts afresh.
    reset_context_state()
    lookup.get_feature("VL.S.A", lf)
    assert store.get_calls["VL.S.A"] == 2
    with registry_store_scope(None):
        assert lookup.get_feature_or_none("VL.S.A", lf) is None
    lookup.get_feature("VL.S.A", lf)
    assert store.get_calls["VL.S.A"] == 2
