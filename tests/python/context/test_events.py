import pytest
import structlog

from velmora._engine.shared import events as ev
from velmora._engine.shared.enums import LanguageEnum

COMMON = ("u1", "p1", "SELECT 1\nFROM t", LanguageEnum.DUCKDB)
COMMON_FIELDS = {"user_id": "u1", "project_id": "p1", "query": "SELECT 1\nFROM t", "language": "DUCKDB"}


class AntlrActions:
    def __init__(self, actions=None):
        if actions is not None:
            self.actions = actions


def logged(event):
    with structlog.testing.capture_logs() as logs:
        assert ev.emit_event(event) is None
    assert len(logs) == 1
    return logs[0]


@pytest.mark.parametrize(
    "event, level, message, own_fields",
    [
        (ev.QueryReceived(*COMMON, user_agent="cli\nv1"), "info", "Query received", {"user_agent": "cli\nv1"}),
        (ev.QueryParsed(*COMMON, actions=AntlrActions([])), "info", "Query parsed", {"action_count": 0}),
        (ev.QueryParsed(*COMMON, AntlrActions([1, 2])), "info", "Query parsed", {"action_count": 2}),
        (ev.EchoQueryDetected(*COMMON), "info", "Echo query detected", {}),
        (ev.FeaturesPersisted(*COMMON, []), "info", "Features persisted", {"feature_names": [], "feature_count": 0}),
        (
            ev.FeaturesPersisted(*COMMON, ["a\nb", "c"]),
            "info",
            "Features persisted",
            {"feature_names": ["a\nb", "c"], "feature_count": 2},
        ),
        (ev.QueryTranspiled(*COMMON, "a\r\nb"), "info", "Query transpiled", {"transpiled_sql": "a\\r\\nb"}),
        (ev.HybridQueryTranspiled(*COMMON, "a\tb"), "info", "Hybrid query transpiled", {"transpiled_sql": "a\\tb"}),
        (ev.JDBCQueryTranspiled(*COMMON, "a\\nb"), "info", "JDBC query transpiled", {"transpiled_sql": "a\\nb"}),
        (ev.SQLPassedThrough(*COMMON, sql="SELECT 1\nFROM t"), "info", "SQL passed through", {"sql": "SELECT 1\\nFROM t"}),
        (ev.QueryEvent(*COMMON), "warning", "Unknown event", {"event_type": "QueryEvent"}),
    ],
)
def test_each_kind_logs_its_level_message_and_fields_in_order(event, level, message, own_fields):
    record = logged(event)
    assert record.pop("event") == message and record.pop("log_level") == level
    assert list(record.items()) == list(COMMON_FIELDS.items()) + list(own_fields.items())


def test_records_are_checked_frozen_and_compared_by_class_and_fields():
    bad = [
        lambda: ev.QueryReceived("u", "p", "q", "DUCKDB", "ua"),
        lambda: ev.FeaturesPersisted(*COMMON, ("a",)),
        lambda: ev.FeaturesPersisted(*COMMON, "a"),
        lambda: ev.QueryParsed(*COMMON, [1]),
        lambda: ev.QueryTranspiled("u", None, "q", LanguageEnum.SQL, "x"),
        lambda: ev.EchoQueryDetected("u", "p", "q"),
        lambda: ev.emit_event("not an event"),
        lambda: ev.sanitize_sql_for_logging(None),
    ]
    for build in bad:
        with pytest.raises(TypeError):
            build()
    record = ev.QueryTranspiled(user_id="u", project_id="p", query="q", language=LanguageEnum.SQL, transpiled_sql="x")
    for attempt in (lambda: setattr(record, "query", "z"), lambda: delattr(record, "query"),
                    lambda: setattr(record, "extra", 1)):
        with pytest.raises(AttributeError):
            attempt()
    assert record.query == "q" and record.language is LanguageEnum.SQL
    assert record == ev.QueryTranspiled("u", "p", "q", LanguageEnum.SQL, "x")
    assert record != ev.HybridQueryTranspiled("u", "p", "q", LanguageEnum.SQL, "x")
    assert isinstance(record, ev.QueryEvent)


def test_actions_without_records_fail_when_logged():
    with pytest.raises(AttributeError):
        ev.emit_event(ev.QueryParsed(*COMMON, AntlrActions()))


def test_emit_writes_through_the_current_module_logger(monkeypatch):
    seen = []

    class Recorder:
        def info(self, event, **fields):
            seen.append((event, fields))

    monkeypatch.setattr(ev, "logger", Recorder())
    ev.emit_event(ev.EchoQueryDetected(*COMMON))
    assert seen == [("Echo query detected", COMMON_FIELDS)]
