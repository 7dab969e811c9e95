"""The core's spans reach the host's OpenTelemetry tracer."""

import pytest
from opentelemetry import trace
from opentelemetry.sdk.trace import TracerProvider
from opentelemetry.sdk.trace.export import SimpleSpanProcessor
from opentelemetry.sdk.trace.export.in_memory_span_exporter import InMemorySpanExporter

from velmora._engine.components.parser.utils import clean_query

_exporter = InMemorySpanExporter()


@pytest.fixture
def spans():
    provider = trace.get_tracer_provider()
    if not isinstance(provider, TracerProvider):
        provider = TracerProvider()
        trace.set_tracer_provider(provider)
        provider = trace.get_tracer_provider()
    provider.add_span_processor(SimpleSpanProcessor(_exporter))
    _exporter.clear()
    yield _exporter
    _exporter.clear()


def test_clean_query_runs_in_its_own_current_span(spans):
    tracer = trace.get_tracer("test")
    with tracer.start_as_current_span("request") as outer:
        assert clean_query("select a from t") == "SELECT A FROM T"
    finished = {s.name: s for s in spans.get_finished_spans()}
    assert set(finished) >= {"clean_query", "request"}
    inner = finished["clean_query"]
    assert inner.parent is not None and inner.parent.span_id == outer.get_span_context().span_id
    assert inner.instrumentation_scope.name == "velmora._engine.components.parser.utils"
    assert dict(inner.attributes or {}) == {}
    # Leaving the span restored the caller's current span.
    assert trace.get_current_span() is trace.INVALID_SPAN
