"""The plan display is written only when something reads it. Read late, it
is the text a request would have stored at once: on every case file, after
later statements of the same request, after the host changed the features it
got, and through every way the host reads a level of outputs."""

import copy
import json
import pickle
import pprint as pprint_module

import pytest

from velmora._engine import _core
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.output_level import OutputLevel
from velmora._engine.shared.utils import pprint

from outputs_read_late import CASES, respond, store, stored_outputs  # noqa: F401 (store: the fixture)

DISPLAY = "query_plan_to_display"
DeferredText = _core.shared.DeferredText


def stored_displays(response):
    return stored_outputs(response, DISPLAY)


def displays(response):
    """Every display of the response as read, in the order written (a name
    written again in a level has a drawn suffix, so names are left out)."""
    return [(ns, response["data"][ns][name]) for ns, name, _ in stored_displays(response)]


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_a_display_read_late_is_the_one_written_at_once(store, case):
    late = respond(store, case.text)
    # The statements' own displays wait for a reader; a nested query's is
    # written as it ends, before the query around it goes on.
    held = stored_displays(late)
    own = [value for ns, _, value in held if ns == "default.default"]
    assert held and all(type(value) is DeferredText and not value.written for value in own)
    assert displays(late) == displays(respond(store, case.text, deferred=False))
    # Once read, the level holds the text itself.
    assert all(type(value) is str for _, _, value in stored_displays(late))


# Each statement's display is read only after the later ones ran: those
# read, type and rewrite the same base features, redefine them or store them.
LATER_STATEMENTS = [
    "WITH v := 7, a := v + 1 SELECT a; SELECT b := a * 2; SELECT a, c := CAST(a AS DOUBLE)",
    "WITH x := INPUT(BIGINT) SELECT y := x * 10 FOR x := BIND_VALUES(ARRAY[1, 2]); SELECT z := x + 1",
    "START TRANSACTION; CREATE FEATURES IN VL.T AS SELECT K := 5; SELECT VL.T.K + 1 AS m; "
    "CREATE OR REPLACE FEATURES IN VL.U AS SELECT K := VL.T.K * 2; SELECT VL.U.K + 2 AS n, VL.T.K AS o; COMMIT;",
]


@pytest.mark.parametrize("text", LATER_STATEMENTS)
def test_later_statements_leave_an_earlier_display_as_it_was(tmp_path, text):
    def fresh_store(name):
        return SQLiteRegistryStore(tmp_path / f"{name}.db")

    late, eager = respond(fresh_store("late"), text), respond(fresh_store("eager"), text, deferred=False)
    assert len(stored_displays(late)) >= 2
    assert displays(late) == displays(eager)


def test_features_the_host_changes_after_the_request_leave_the_display_as_it_was(store):
    text = "WITH v := 7, a := v + 1, b := a * 3 SELECT a, b"
    eager = displays(respond(store, text, deferred=False))
    late = respond(store, text)
    level = late["data"]["default.default"]
    # Handing out the container writes the pending display first.
    [(_, _, held)] = stored_displays(late)
    assert not held.written
    features = level["local_features create_query"]
    assert held.written
    features["A"].function = "CHANGED"
    features["B"].params.clear()
    assert "CHANGED" in json.dumps(features["A"].to_dict())
    assert displays(late) == eager


READERS = [
    pytest.param(lambda level, name: level[name], id="item"),
    pytest.param(lambda level, name: level.get(name), id="get"),
    pytest.param(lambda level, name: level.setdefault(name), id="setdefault"),
    pytest.param(lambda level, name: level.pop(name), id="pop"),
    pytest.param(lambda level, name: dict(level)[name], id="dict"),
    pytest.param(lambda level, name: {**level}[name], id="unpacked"),
    pytest.param(lambda level, name: ({} | level)[name], id="union"),
    pytest.param(lambda level, name: level.copy()[name], id="copy"),
    pytest.param(lambda level, name: dict(level.items())[name], id="items"),
    pytest.param(lambda level, name: list(level.values())[list(level).index(name)], id="values"),
    pytest.param(lambda level, name: json.loads(json.dumps(level, default=str))[name], id="json"),
    pytest.param(lambda level, name: copy.copy(level)[name], id="shallow-copy"),
    pytest.param(lambda level, name: pickle.loads(pickle.dumps({name: level[name]}))[name], id="pickle"),
    pytest.param(lambda level, name: eval(repr({name: level[name]}))[name], id="repr"),
    # Handed to the engine whole, as a host hands its outputs to the JSON writer.
    pytest.param(lambda level, name: json.loads(pprint(level, as_string=True))[name], id="engine-json"),
]


@pytest.mark.parametrize("read", READERS)
def test_every_read_of_a_level_gives_the_text(store, read):
    text = "WITH v := 7, a := IF(v > 5, v, 0) SELECT a"
    [(_, want)] = displays(respond(store, text, deferred=False))
    level = respond(store, text)["data"]["default.default"]
    got = read(level, DISPLAY)
    assert type(got) is str and got == want


def test_a_level_compares_and_prints_as_the_dict_of_its_texts(store):
    text = "WITH v := 7 SELECT w := v * 2"
    level = respond(store, text)["data"]["default.default"]
    assert isinstance(level, dict)
    assert {DISPLAY: level[DISPLAY]} == {k: v for k, v in dict.items(level) if k == DISPLAY}
    fresh = respond(store, text)["data"]["default.default"]
    assert repr(fresh) == repr(dict(fresh)) and "DeferredText" not in repr(fresh)
    # pprint lays a level out as a dict (engine objects aside, which it cannot sort).
    held = respond(store, text)["data"]["default.default"]
    texts = OutputLevel((name, dict.__getitem__(held, name)) for name in dict.keys(held)
                        if name == DISPLAY or type(dict.__getitem__(held, name)) is str)
    assert type(dict.__getitem__(texts, DISPLAY)) is DeferredText
    assert pprint_module.pformat(texts) == pprint_module.pformat(dict(texts))
