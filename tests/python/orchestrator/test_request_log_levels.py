"""A request's log records under a level-filtering structlog set-up: the
levels the wrapper class drops reach no processor, the others arrive with
all their fields, whether the logger is assembled per call or cached."""

import importlib
import logging

import pytest
import structlog

from orchestrator_support import request

# The modules whose loggers the records below go through.
LOGGING_MODULES = ["velmora._engine.shared.events", "velmora._engine.components.actions.select_features"]

SELECT_DEBUG = "Processing SELECT_FEATURES action"
PARSED_INFO = "Query parsed"


@pytest.fixture
def configure_structlog(monkeypatch):
    saved = structlog.get_config()
    # Fresh proxies: one that caches keeps its assembled logger for good, and
    # must not outlive the test.
    for name in LOGGING_MODULES:
        monkeypatch.setattr(importlib.import_module(name), "logger", structlog.get_logger(), raising=False)

    def configure(min_level, cache):
        seen = []

        def keep(_, method, event_dict):
            seen.append(dict(event_dict, level=method))
            raise structlog.DropEvent

        structlog.configure(processors=[keep], wrapper_class=structlog.make_filtering_bound_logger(min_level),
                            cache_logger_on_first_use=cache)
        return seen

    yield configure
    structlog.reset_defaults()
    structlog.configure(**saved)


@pytest.mark.parametrize("cache", [False, True])
@pytest.mark.parametrize(
    "min_level, expect_debug, expect_info",
    [(logging.DEBUG, True, True), (logging.INFO, False, True), (logging.WARNING, False, False)],
)
def test_dropped_levels_reach_no_processor_and_kept_ones_keep_their_fields(
        configure_structlog, min_level, expect_debug, expect_info, cache):
    seen = configure_structlog(min_level, cache)
    request("WITH a := 1 SELECT a")
    events = {record["event"]: record for record in seen}
    assert (SELECT_DEBUG in events) is expect_debug
    assert (PARSED_INFO in events) is expect_info
    if expect_debug:
        assert events[SELECT_DEBUG]["level"] == "debug"
        assert set(events[SELECT_DEBUG]) >= {"query_properties_qs", "query_properties_qnw"}
    if expect_info:
        parsed = events[PARSED_INFO]
        assert (parsed["level"], parsed["user_id"], parsed["project_id"], parsed["action_count"]) == (
            "info", "tester", "p1", 2)
        assert parsed["query"] == "WITH a := 1 SELECT a"
    assert all(logging.getLevelName(r["level"].upper()) >= min_level for r in seen)


def test_a_logger_with_its_own_wrapper_class_is_filtered_by_that_class(configure_structlog, monkeypatch):
    # The configured class drops everything; the module's own logger lets debug through.
    seen = configure_structlog(logging.CRITICAL, False)
    import velmora._engine.components.actions.select_features as select_module

    own = structlog.wrap_logger(None, wrapper_class=structlog.make_filtering_bound_logger(logging.DEBUG))
    monkeypatch.setattr(select_module, "logger", own, raising=False)
    request("WITH a := 1 SELECT a")
    assert [r["event"] for r in seen] == [SELECT_DEBUG]
