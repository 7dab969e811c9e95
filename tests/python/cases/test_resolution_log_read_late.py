"""The namespace resolution log is written only when something reads it. Read
late, it is the log a request would have stored at once: on every case file,
over statements creating in several namespaces, through every way the host
reads a level of outputs, and it stays the host's to change once read."""

import copy
import json
from collections.abc import Mapping

import pytest

from velmora._engine import _core
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore

from outputs_read_late import CASES, respond, store, stored_outputs  # noqa: F401 (store: the fixture)

LOG = "namespace_resolution_log"
DeferredValue = _core.shared.DeferredValue


def stored_logs(response):
    return stored_outputs(response, LOG)


def logs(response):
    """Every log of the response as read, without the time it was taken."""
    read = []
    for ns, name, _ in stored_logs(response):
        log = dict(response["data"][ns][name])
        assert log.pop("timestamp")
        read.append((ns, log))
    return read


def plain(value):
    """A log as plain dicts and lists, whatever views the host holds."""
    if isinstance(value, Mapping):
        return {key: plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return type(value)(plain(item) for item in value)
    return value


def both(store, text):
    late, eager = respond(store, text), respond(store, text, deferred=False)
    held = stored_logs(late)
    assert held and all(type(value) is DeferredValue and not value.written for _, _, value in held)
    assert not any(type(value) is DeferredValue for _, _, value in stored_logs(eager))
    return late, eager


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_a_log_read_late_is_the_one_written_at_once(store, case):
    late, eager = both(store, case.text)
    assert logs(late) == logs(eager)
    # Once read, the level holds the log itself.
    assert all(type(value) is not DeferredValue for _, _, value in stored_logs(late))


NAMESPACED = [
    # Two CREATE ... IN statements resolve their names apart, and a name of
    # both logs the later one's absolute name.
    "START TRANSACTION; CREATE FEATURES IN VL.T AS SELECT K := 5, J := K + 1; SELECT VL.T.K + 1 AS m; "
    "CREATE OR REPLACE FEATURES IN VL.U AS SELECT K := VL.T.K * 2; SELECT VL.U.K + 2 AS n, VL.T.K AS o; COMMIT;",
    # A WITH feature, an alias of a call and a name written twice.
    "WITH v := 7, a := v + 1 SELECT a, b := a * 2, a + a AS c",
]


@pytest.mark.parametrize("text", NAMESPACED)
def test_logs_of_several_statements_and_namespaces_read_late_as_written(tmp_path, text):
    late = respond(SQLiteRegistryStore(tmp_path / "late.db"), text)
    eager = respond(SQLiteRegistryStore(tmp_path / "eager.db"), text, deferred=False)
    assert stored_logs(late) and type(stored_logs(late)[0][2]) is DeferredValue
    read = logs(late)
    assert read == logs(eager)
    assert any(entry["type"] == "FEATURE_IDENTIFIER" for _, log in read for entry in log["input_features"])
    assert all(log["summary"]["antlr_mappings"] == len(log["antlr_mapping"]) for _, log in read)


def test_a_log_read_late_shows_each_identifier_and_the_name_it_resolves_to(store):
    log = respond(store, "WITH W := 1 SELECT W + 1 AS Y, Y * 2 AS V")["data"]["default"][LOG]
    identifiers = [(e["feature_name"], e["is_returned"], e["context"], e["namespace"], e["is_with_feature"])
                   for e in log["input_features"]]
    assert identifiers == [("W", True, "AS_NAME", "_", True), ("W", False, "REGISTER_TOKEN", "MAIN", False),
                           ("Y", True, "AS_NAME", "MAIN", False), ("Y", False, "REGISTER_TOKEN", "MAIN", False),
                           ("V", True, "AS_NAME", "MAIN", False)]
    assert list(log["antlr_mapping"]) == [e["antlr_id"] for e in log["input_features"]]
    mapped = [(m["original_name"], m["new_system_resolved"], m["legacy_format_output"], m["antlr_namespace"],
               m["is_with_feature"]) for m in log["antlr_mapping"].values()]
    assert mapped == [("W", "LOCAL.W", "W", "_", True), ("W", "LOCAL.W", "W", "MAIN", False),
                      ("Y", "LOCAL.Y", "Y", "MAIN", False), ("Y", "LOCAL.Y", "Y", "MAIN", False),
                      ("V", "LOCAL.V", "V", "MAIN", False)]
    assert log["resolved_features"] == {"W": "LOCAL.W", "Y": "LOCAL.Y", "V": "LOCAL.V"}
    assert log["summary"] == {"total_antlr_features": 10, "feature_identifiers": 5, "resolved_count": 3,
                              "antlr_mappings": 5}


READERS = [
    pytest.param(lambda level: level[LOG], id="item"),
    pytest.param(lambda level: level.get(LOG), id="get"),
    pytest.param(lambda level: level.pop(LOG), id="pop"),
    pytest.param(lambda level: dict(level.items())[LOG], id="items"),
    pytest.param(lambda level: level.copy()[LOG], id="copy"),
    pytest.param(lambda level: copy.copy(level)[LOG], id="shallow-copy"),
    pytest.param(lambda level: {**level}[LOG], id="unpacked"),
]


@pytest.mark.parametrize("read", READERS)
def test_every_read_of_a_level_gives_the_log(store, read):
    text = "WITH v := 7, a := IF(v > 5, v, 0) SELECT a, w := a * 2"
    want = plain(respond(store, text, deferred=False)["data"]["default"][LOG])
    got = plain(read(respond(store, text)["data"]["default"]))
    assert got.pop("timestamp") and want.pop("timestamp")
    assert got == want and got["antlr_mapping"]


def test_a_log_once_read_is_the_hosts_to_change(store):
    level = respond(store, "WITH v := 7 SELECT w := v * 2")["data"]["default"]
    log = level[LOG]
    log["summary"]["seen"] = True
    log["input_features"].append("mine")
    again = level[LOG]
    assert again["summary"]["seen"] is True and again["input_features"][-1] == "mine"
    assert "DeferredValue" not in repr(level) and level == dict(level.items())
    fresh = respond(store, "WITH v := 7 SELECT w := v * 2")["data"]["default"]
    assert "DeferredValue" not in json.dumps(fresh, default=str) and "antlr_mapping" in json.dumps(fresh, default=str)
