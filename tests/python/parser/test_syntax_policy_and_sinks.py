"""The strict-syntax findings of a request and the debug sinks."""

import contextvars

import pytest

from velmora._engine.components.parser import debugger, syntax_policy as sp
from velmora._engine.datamodel.misc.models import Location
from velmora._engine.shared import context_state
from velmora._engine.shared.exceptions import ApplicationException


def test_findings_render_as_maps_and_as_a_report():
    collector = sp.SyntaxPolicyCollector()
    assert not collector.has_infringements() and collector.to_dict_list() == []
    assert collector.format_error_message() == (
        "Strict syntax: 0 issues found.\n\n\nTo disable strict mode, add /* NON-STRICT */ to your query.")
    collector.add(sp.SyntaxPolicyInfringement("C1", "m1", [Location(line=3, column=5), Location(line=4, column=0)]))
    collector.add(sp.SyntaxPolicyInfringement("C2", "m2"))
    assert collector.to_dict_list() == [
        {"code": "C1", "message": "m1", "location": [{"line": 3, "column": 5}, {"line": 4, "column": 0}]},
        {"code": "C2", "message": "m2"},
    ]
    assert collector.format_error_message().split("\n") == [
        "Strict syntax: 2 issues found.", "", "  1. [C1] m1 (line 3, col 5)", "  2. [C2] m2", "",
        "To disable strict mode, add /* NON-STRICT */ to your query."]
    single = sp.SyntaxPolicyCollector([sp.SyntaxPolicyInfringement("C", "m", [{"line": 1}])])
    assert single.format_error_message().startswith("Strict syntax: 1 issue found.\n\n  1. [C] m\n")


def test_each_request_context_has_its_own_collector():
    def request():
        sp.add_strict_infringement(sp.SyntaxPolicyInfringement("LOST", "before init"))
        collector = sp.init_syntax_policy_collector()
        sp.add_strict_infringement(sp.SyntaxPolicyInfringement("KEPT", "m"))
        assert sp.get_syntax_policy_collector() is collector
        assert [i.code for i in collector.infringements] == ["KEPT"]
        sp.enforce_syntax_policy("SELECT 1")
        context_state.reset_context_state()
        assert sp.get_syntax_policy_collector() is None
        sp.add_strict_infringement(sp.SyntaxPolicyInfringement("DROPPED", "m"))
        return collector

    first = contextvars.Context().run(request)
    assert contextvars.Context().run(sp.get_syntax_policy_collector) is None
    assert len(first.infringements) == 1


def test_none_is_refused_as_a_finding():
    def request():
        collector = sp.init_syntax_policy_collector()
        for add in (collector.add, sp.add_strict_infringement):
            with pytest.raises(TypeError):
                add(None)
        return collector.has_infringements(), collector.to_dict_list()

    assert contextvars.Context().run(request) == (False, [])


@pytest.mark.parametrize(
    "query, expected",
    [("-- non-strict\nSELECT 1", True), ("  --NON-STRICT mode", True), ("SELECT 1 /* NON-STRICT */", True),
     ("/* NON-STRICT please */ SELECT 1", False), ("SELECT 1; -- NON-STRICT", False)],
)
def test_non_strict_mode(query, expected):
    assert sp.is_non_strict_mode(query) is expected


def test_sinks(tmp_path):
    assert isinstance(debugger.get_antlr_debugger(None), debugger.NoOpDebuggerSink)
    first, second = debugger.get_antlr_debugger("VAR"), debugger.get_antlr_debugger("VAR")
    assert first.get_logs() == ""
    for piece in ("<a>", "", "b\n"):
        first.write_log(piece)
    assert first.get_logs() == "<a>b\n" and second.get_logs() == ""
    for name, code, message in [("FILE", "FILE-SINK-NOT-SUPPORTED", "FILE sink is not supported anymore"),
                                ("var", "UNKNOWN-SINK", "Unknown sink: var"), ("", "UNKNOWN-SINK", "Unknown sink: ")]:
        with pytest.raises(ApplicationException) as failure:
            debugger.get_antlr_debugger(name)
        assert (failure.value.code, failure.value.message) == (code, message)
    path = tmp_path / "trace.log"
    sink = debugger.FileDebuggerSink(str(path))
    sink.write_log("é")
    sink.write_log("x")
    assert sink.get_logs() == ""
    del sink
    assert path.read_text(encoding="utf-8") == "éx"
    with pytest.raises(TypeError):
        first.write_log(3)
