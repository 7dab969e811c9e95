"""A request's spans: none while no tracer provider is set, all of them,
nested and with their attributes, from the moment one is set.

A tracer provider can be set only once per process, so each scenario runs
in a fresh interpreter."""

import json
import os
import subprocess
import sys
import textwrap
from pathlib import Path

HERE = Path(__file__).parent

SCRIPT = textwrap.dedent("""
    import json, sys
    sys.path.insert(0, {here!r})
    from orchestrator_support import load_catalogue, request
    from opentelemetry import trace
    from opentelemetry.sdk.trace import TracerProvider
    from opentelemetry.sdk.trace.export import SimpleSpanProcessor
    from opentelemetry.sdk.trace.export.in_memory_span_exporter import InMemorySpanExporter
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context
    from velmora._engine.shared.context_state import reset_context_state

    load_catalogue()

    def run(query):
        reset_context_state()
        cv_user_context.set(IdentityScope(id="tester", project_id="p1"))
        try:
            return request(query)["data"]["default"]["query_sql"]
        except Exception as error:
            return getattr(error, "code", type(error).__name__)

    # Before any provider: the request works and the API holds no span.
    before = run("WITH a := 1 SELECT a")
    current_before = trace.get_current_span() is trace.INVALID_SPAN

    exporter = InMemorySpanExporter()
    provider = TracerProvider()
    provider.add_span_processor(SimpleSpanProcessor(exporter))
    trace.set_tracer_provider(provider)
    with trace.get_tracer("host").start_as_current_span("host request"):
        after = run("WITH a := 1 SELECT a")
    refused = run("WITH a := 1 SELECT missing_feature")

    spans = [{{"name": s.name, "id": s.context.span_id, "parent": s.parent.span_id if s.parent else None,
               "scope": s.instrumentation_scope.name, "attributes": dict(s.attributes or {{}}),
               "error": s.status.status_code.name == "ERROR", "trace": s.context.trace_id}}
             for s in exporter.get_finished_spans()]
    print(json.dumps({{"before": before, "after": after, "refused": refused, "current_before": current_before,
                      "spans": spans}}))
""")


def run_scenario():
    env = dict(os.environ)
    env.pop("OTEL_PYTHON_TRACER_PROVIDER", None)
    done = subprocess.run([sys.executable, "-c", SCRIPT.format(here=str(HERE))], capture_output=True, text=True,
                          env=env, timeout=120)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout.strip().splitlines()[-1])


def test_spans_are_recorded_only_once_a_provider_is_set_and_nest_under_the_callers_span():
    result = run_scenario()
    assert result["before"] == result["after"] and "SELECT" in result["after"].upper()
    assert result["current_before"]
    spans = result["spans"]
    by_id = {s["id"]: s for s in spans}
    host = [s for s in spans if s["name"] == "host request"]
    assert len(host) == 1
    # The first traced request: every span of the engine is in the caller's trace, below its span.
    first = [s for s in spans if s["trace"] == host[0]["trace"] and s["name"] != "host request"]
    names = [s["name"] for s in first]
    for expected in ("query_vl_helper", "parse_actions", "exec_query", "get_feature_details_from_antlr",
                     "select_features_action"):
        assert expected in names, names
    entry = next(s for s in first if s["name"] == "query_vl_helper")
    assert entry["parent"] == host[0]["id"]
    assert entry["attributes"] == {"olvex.query": "WITH a := 1 SELECT a", "olvex.language": "DUCKDB",
                                   "olvex.debug_mode": False}
    assert by_id[next(s for s in first if s["name"] == "parse_actions")["parent"]]["name"] == "query_vl_helper"
    assert by_id[next(s for s in first if s["name"] == "exec_query")["parent"]]["name"] == "query_vl_helper"
    for span in first:  # every engine span hangs, through its parents, from the host's
        walk, seen = span, 0
        while walk["parent"] != host[0]["id"]:
            walk, seen = by_id[walk["parent"]], seen + 1
            assert seen < len(spans)
    assert not any(s["error"] for s in first)


def test_a_refused_request_ends_its_open_spans_with_an_error_status():
    result = run_scenario()
    assert result["refused"] == "FEATURE-NOT-FOUND"
    host_trace = next(s["trace"] for s in result["spans"] if s["name"] == "host request")
    refused = [s for s in result["spans"] if s["trace"] != host_trace]
    entry = [s for s in refused if s["name"] == "query_vl_helper"]
    assert len(entry) == 1 and entry[0]["parent"] is None and entry[0]["error"]
