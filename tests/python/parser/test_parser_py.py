"""The interpreter-side parse path and its error listener."""

import sys

import pytest
import structlog

from velmora._engine.components.parser import parser_py
from velmora._engine.components.parser.antlr.CustomOlvexErrorListener import CustomOlvexErrorListener
from velmora._engine.datamodel.misc.models import Location
from velmora._engine.shared.exceptions import ApplicationException, UserException

from parse_listeners import SelectRecorder


def test_a_parse_gives_the_listeners_actions(statement_listener, capsys):
    statement_listener(SelectRecorder)
    stdout = sys.stdout
    with structlog.testing.capture_logs() as logs:
        actions, debug_log = parser_py.parse_query("select a; select b")
    assert [a.get("text") for a in actions] == ["SELECTA", "SELECTB"] and debug_log == ""
    assert sys.stdout is stdout and capsys.readouterr().out == ""
    assert not any(entry["event"].startswith("Token ") for entry in logs)


def test_debug_mode_logs_tokens_and_the_trace_without_touching_standard_output(capsys):
    stdout = sys.stdout
    with structlog.testing.capture_logs() as logs:
        actions, debug_log = parser_py.parse_query("SELECT A", debug_mode=True)
    assert [a.get("action_type").value for a in actions] == ["CREATE_FEATURES", "SELECT_FEATURES"]
    assert debug_log == ""
    events = [entry["event"] for entry in logs]
    tokens = [e for e in events if e.startswith("Token ")]
    assert tokens[-1] == "Token -1: <EOF>" and any(e.endswith(": A") for e in tokens)
    traces = [entry for entry in logs if entry["event"] == "Antlr trace captured when debug_mode=True"]
    assert len(traces) == 1 and "enter   multiStatement" in traces[0]["extra"]["trace"]
    assert sys.stdout is stdout and capsys.readouterr().out == ""
    with pytest.raises(TypeError):
        parser_py.parse_query("SELECT A", debug_mode=1)


def test_syntax_errors_fail_after_the_walk(statement_listener):
    with structlog.testing.capture_logs() as logs, pytest.raises(ApplicationException) as failure:
        parser_py.parse_query("SELECT A,, B")
    assert failure.value.code == "ERROR-WHILE-PARSING-OLVEX"
    assert failure.value.message.startswith("Error while parsing olVex errors=[{'code': 'SYNTAX-ERROR-IN-PARSING'")
    assert [e["event"] for e in logs if e["log_level"] == "debug"][-2:] == [
        "Error while parsing olVex", "Exception while parsing olVex"]
    # A user error of the walk comes first.
    statement_listener(SelectRecorder)
    with pytest.raises(UserException):
        parser_py.parse_query("SELECT BOOM; SELECT A,, B")


def test_the_error_listener_keeps_problems_as_records():
    listener = CustomOlvexErrorListener()
    errors = listener.get_errors()
    listener.syntaxError(None, "tok", 2, 5, "lexer says", None)
    listener.syntaxError(None, None, 3, 0, "parser says", None)
    listener.reportAmbiguity(None, None, 3, 7, False, {1, 2}, None)
    listener.reportContextSensitivity(None, None, 1, 2, 4, None)
    assert [e["message"] for e in errors] == ["lexer says", "parser says"]
    assert errors[0] == {"code": "SYNTAX-ERROR-IN-PARSING", "message": "lexer says",
                         "location": Location(line=2, column=5), "extensions": {"offendingSymbol": "tok"}}
    ambiguity, sensitivity = listener.get_warnings()
    assert ambiguity["message"] == "reportAmbiguity at 3-7: {1, 2}" and ambiguity["location"] == Location(line=3, column=7)
    assert ambiguity["extensions"] == {"ambigAlts": {1, 2}} and sensitivity["code"] == "CONTEXT-SENSITIVITY"
    with pytest.raises(TypeError):
        listener.syntaxError(None, None, "2", 0, "m", None)


def test_nesting_beyond_the_interpreters_depth_is_a_coded_error():
    with pytest.raises(ApplicationException) as failure:
        parser_py.parse_query("SELECT " + "F(" * 400 + "A" + ")" * 400)
    assert failure.value.code == "ERROR-WHILE-PARSING-OLVEX"
    assert isinstance(failure.value.__cause__, RecursionError)
