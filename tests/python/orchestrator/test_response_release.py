"""A dropped response's engine values are freed on a thread of their own.
What the host kept of it reads as before; host objects the freed values held
are let go of on the host's thread, holding its lock; a forked child frees
its own."""

import gc
import os
import threading
import time
import weakref

import pytest

from orchestrator_support import outputs, request
from velmora._engine import _core
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.user_context_state import cv_user_context
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures

wait_for_releases = _core.shared._wait_for_releases
releases_handed = _core.shared._releases_handed
TEXT = "WITH v := 7, a := v + 1, b := IF(a > 5, a * 3, 0), c := CASE WHEN b % 2 = 0 THEN b ELSE a END SELECT a, b, c"


def respond(text):
    """A request whose response only the caller holds: the request's
    context, which holds its outputs too, is reset (the caller kept)."""
    response = request(text)
    caller = cv_user_context.get()
    reset_context_state()
    cv_user_context.set(caller)
    return response


class HostThing:
    """A host object an engine value holds; records the thread that let go of it."""

    def __init__(self, freed):
        self.freed = freed

    def __del__(self):
        self.freed.append(threading.get_ident())


def kept_parts(response):
    """Parts of the response a host may keep, each as the object kept and
    its printed form read now."""
    level = outputs(response)
    base = dict.__getitem__(level, "local_features_base")
    details = dict.__getitem__(level, "get_feature_details_from_antlr_actions")
    parts = {
        "feature": base.features["B"],
        "features": base.features,
        "record": dict.__getitem__(level, "antlr_actions_cpp")[0],
        "builder records": details["antlr_features"],
        "names": details["ids_to_feature_names"],
        "outputs": dict.__getitem__(level, "query_outputs"),
        "layering": dict.__getitem__(outputs(response, "default.default"), "compute features per layer (create)"),
    }
    return {name: (part, repr(part)) for name, part in parts.items()}


def display_of(response):
    """The plan display as stored, not read (written when first read)."""
    return dict.__getitem__(outputs(response, "default.default"), "query_plan_to_display")


def test_what_the_host_keeps_past_the_drop_reads_as_before():
    first = respond(TEXT)
    kept = kept_parts(first)
    display = display_of(first)
    assert type(display) is _core.shared.DeferredText and not display.written
    sql = outputs(first)["query_sql"]
    handed = releases_handed()
    del first
    gc.collect()
    wait_for_releases()
    assert releases_handed() > handed
    for name, (part, printed) in kept.items():
        assert repr(part) == printed, name
    # The kept display is written from what it held, as a display read at once.
    again = respond(TEXT)
    assert display.text() == outputs(again, "default.default")["query_plan_to_display"]
    assert outputs(again)["query_sql"] == sql
    # A record taken out of a kept list outlives the list.
    record = kept["builder records"][0][0]
    printed = repr(record)
    del kept
    gc.collect()
    wait_for_releases()
    assert repr(record) == printed


def test_host_objects_in_freed_values_are_let_go_of_on_the_host_thread():
    freed = []
    feature = Feature(name="X", function="ADD", params={"expr1": Expression.Identifier("V")})
    feature.params["host"] = HostThing(freed)
    marker = weakref.ref(feature.params["host"])
    container = LocalFeatures({"X": feature})
    handed = releases_handed()
    del feature, container
    assert releases_handed() == handed + 1
    # Let go of at a pending call of the host's thread: no call to wait for it.
    deadline = time.monotonic() + 10
    while marker() is not None and time.monotonic() < deadline:
        time.sleep(0.001)
    assert marker() is None
    assert freed == [threading.get_ident()]


def test_a_response_holding_host_objects_is_freed_with_them():
    freed = []
    response = respond(TEXT)
    level = outputs(response)
    dict.__getitem__(level, "local_features_base").features["A"].params["host"] = HostThing(freed)
    details = dict.__getitem__(level, "get_feature_details_from_antlr_actions")
    details["ids_to_feature_names"]["host"] = HostThing(freed)
    handed = releases_handed()
    del level, details, response
    gc.collect()
    assert releases_handed() > handed
    wait_for_releases()
    assert freed == [threading.get_ident()] * 2


# The child runs engine code only: the fork's warning about the parent's
# threads is what the test is about.
@pytest.mark.filterwarnings("ignore:This process .* is multi-threaded, use of fork")
def test_a_forked_child_frees_what_it_drops():
    respond(TEXT)  # the releasing thread runs in the parent
    wait_for_releases()
    response = respond(TEXT)
    pid = os.fork()
    if pid == 0:
        code = 1
        try:
            freed = []
            outputs(response)["get_feature_details_from_antlr_actions"]["ids_to_feature_names"]["x"] = HostThing(freed)
            del response
            gc.collect()
            wait_for_releases()
            code = 0 if freed == [threading.get_ident()] else 2
        finally:
            os._exit(code)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            assert os.waitstatus_to_exitcode(status) == 0
            return
        time.sleep(0.01)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    raise AssertionError("the forked child did not end: its releases hung")

