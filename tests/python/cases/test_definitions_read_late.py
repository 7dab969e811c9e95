"""The builder's definitions ("local_feature_definition_dicts") are written
only when something reads them, their maps lent to the features until then.
Read late, they are the definitions a request would have stored at once: on
every case file, after a hook or the host gave a feature other maps, and with
the maps still the features' own (changed through either, seen by both, and
by no copy of the feature)."""

import pytest

from velmora._engine import _core

from outputs_read_late import CASES, respond, store, stored_outputs  # noqa: F401 (store: the fixture)

OUTPUT = "local_feature_definition_dicts"
LEVEL = "default"
DeferredValue = _core.shared.DeferredValue
TEXT = "WITH v := 7, a := v + 1, b := ABS(a * 3) SELECT a, b"


def definitions(response):
    """Every level's definitions as read, in the order written."""
    return [(ns, repr(response["data"][ns][name])) for ns, name, _ in stored_outputs(response, OUTPUT)]


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_definitions_read_late_are_the_ones_written_at_once(store, case):
    late = respond(store, case.text)
    # Stored deferred; a nested request that hands its features to a hook
    # writes its own first.
    held = [value for _, _, value in stored_outputs(late, OUTPUT)]
    assert held and all(type(value) is DeferredValue for value in held)
    assert definitions(late) == definitions(respond(store, case.text, deferred=False))


def held(response):
    [(_, _, value)] = stored_outputs(response, OUTPUT)
    return value


def give_other_maps(features):
    features["A"].properties = {"given": True}
    features["B"].meta = None
    features["B"].stylistic_details = {"given": True}
    return features


def test_a_hook_giving_the_features_other_maps_leaves_the_definitions_as_built(store):
    hooks = {"local_features_parsing": give_other_maps}
    late = respond(store, TEXT, transform_funcs=hooks)
    # Written before the hook was handed the features.
    assert type(held(late)) is DeferredValue and held(late).written
    eager = respond(store, TEXT, deferred=False, transform_funcs=hooks)
    assert definitions(late) == definitions(eager)
    [(_, shown)] = definitions(late)
    assert "given" not in shown and "'position_info'" in shown


def test_the_host_giving_the_features_other_maps_after_the_request_leaves_the_definitions_as_built(store):
    def changed(response):
        give_other_maps(response["data"][LEVEL]["local_features_parsing"])
        return definitions(response)

    late = respond(store, TEXT)
    assert not held(late).written
    assert changed(late) == changed(respond(store, TEXT, deferred=False))


def test_the_maps_stay_the_features_own_and_no_copy_of_them_shares_them(store):
    def observed(response):
        level = response["data"][LEVEL]
        # Read before the definitions: the base's clone shares what it may.
        base, built = level["local_features_base"], level["local_features_parsing"]
        built["A"].meta["through_the_feature"] = 1
        shown = level[OUTPUT][OUTPUT]
        shown["B"]["properties"]["through_the_output"] = 2
        return (dict(shown["A"]["meta"]), dict(built["B"].properties), dict(base["A"].meta),
                dict(base["B"].properties))

    late, eager = observed(respond(store, TEXT)), observed(respond(store, TEXT, deferred=False))
    assert late == eager
    shown_meta, built_properties, base_meta, base_properties = late
    assert shown_meta["through_the_feature"] == 1 and built_properties["through_the_output"] == 2
    assert "through_the_feature" not in base_meta and "through_the_output" not in base_properties
