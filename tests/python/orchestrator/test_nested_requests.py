"""Nested requests: their levels, their one error, the reading of their
answers, the template global that runs them, and the feature names that a
listing query gives."""

import pytest

from velmora._engine.components.actions import utils
from velmora._engine.components.orchestrator import (
    get_details_from_response,
    safe_query_vl_helper,
    with_query_error_handling,
)
from velmora._engine.components.translator.query import query_vl_helper_factory
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException


def test_a_nested_request_answers_inside_the_callers_level():
    cs.set_output_data_stack("default")
    response = safe_query_vl_helper("SELECT 1 + 1 AS two", language=L.DUCKDB, reference="meta_evaluation")
    assert response["reference"] == "default.meta_evaluation"
    details = get_details_from_response(response)
    assert details["query_outputs"] == [("TWO", "BIGINT")]
    assert cs.get_output_data_stack() == ["default"]


FAILING = "SELECT missing_feature AS x"


@pytest.mark.parametrize("args, kwargs, reference, query", [
    ((FAILING,), {"language": L.DUCKDB, "reference": "meta_evaluation"}, "meta_evaluation", FAILING),
    ((FAILING, L.DUCKDB, False, None, "show_features"), {}, "show_features", FAILING),
    ((FAILING, L.DUCKDB, False, None), {}, "None", FAILING),
    ((FAILING, L.DUCKDB), {}, "None", FAILING),
    ((), {"query": FAILING, "language": L.DUCKDB, "reference": "r"}, "r", FAILING),
    ((), {"language": L.DUCKDB, "reference": "r"}, "r", "<unknown>"),
])
def test_any_failure_becomes_one_user_error_naming_reference_cause_and_text(args, kwargs, reference, query):
    with pytest.raises(UserException) as caught:
        safe_query_vl_helper(*args, **kwargs)
    error = caught.value
    assert error.code == "INTERNAL-NESTED-QUERY-FAILED"
    assert error.message.startswith(f"An internal query operation failed for reference '{reference}'. Error: ")
    assert error.message.endswith(f". Query: {query}")
    assert error.__context__ is not None  # the cause stays attached


def test_the_message_names_the_cause_by_code_and_message():
    with pytest.raises(UserException) as caught:
        safe_query_vl_helper("SELECT 1 AS x", language=None, reference="r")
    assert "Error: LANGUAGE-REQUIRED: Language must be provided. Query: " in caught.value.message


def test_a_query_text_cannot_start_a_line_of_its_own_in_the_message_or_the_log(monkeypatch):
    import velmora._engine.components.orchestrator as orchestrator

    lines = []

    class Recorder:
        def error(self, event, **fields):
            lines.append((event, fields))

    monkeypatch.setattr(orchestrator, "logger", Recorder())
    forged = "SELECT nope AS x\n2026-12-17 [info] forged line\r\x1b[2K\u2028"
    with pytest.raises(UserException) as caught:
        safe_query_vl_helper(forged, language=L.DUCKDB, reference="ref\nforged")
    message = caught.value.message
    for control in ("\n", "\r", "\x1b", "\u2028"):
        assert control not in message
    assert "nope AS x\\n2026-12-17 [info] forged line\\r\\x1b[2K\\u2028" in message
    assert "'ref\\nforged'" in message
    (event, fields), = lines
    assert event == "Internal nested query failed"
    assert "\n" not in fields["reference"] and "\n" not in fields["error"]


def test_the_wrapper_keeps_the_wrapped_functions_name_and_lets_interrupts_through():
    def body(*args, **kwargs):
        """The body."""
        raise KeyboardInterrupt

    wrapped = with_query_error_handling(body)
    assert (wrapped.__name__, wrapped.__doc__) == ("body", "The body.")
    with pytest.raises(KeyboardInterrupt):
        wrapped("SELECT 1 AS x")


def test_the_wrapper_refuses_a_result_that_is_not_a_response():
    with pytest.raises(UserException) as caught:
        with_query_error_handling(lambda *a, **k: (_ for _ in ()).throw(TypeError("not a dict")))("q")
    assert "Error: not a dict. Query: q" in caught.value.message


# ------------------------------------------------------------------ reading answers

RESPONSE = {"data": {"default": {"a": 1}, "default.x": {"b": 2}}, "reference": "default.x"}


def test_details_are_the_outputs_of_the_level_the_response_names():
    assert get_details_from_response(RESPONSE) == {"b": 2}
    # A reference given that exists yields to the response's own.
    assert get_details_from_response(RESPONSE, "default") == {"b": 2}
    assert get_details_from_response({"data": {"k": {"c": 3}}}, "k") == {"c": 3}


@pytest.mark.parametrize("response, reference, code, message", [
    ({"x": 1}, None, "DATA-NOT-FOUND", "Data not found in response={'x': 1}"),
    (RESPONSE, "nope", "REFERENCE-NOT-FOUND", "Reference nope not found in ['default', 'default.x']"),
    ({"data": {}, "reference": None}, None, "REFERENCE-NOT-FOUND",
     "Reference not found in response={'data': {}, 'reference': None}"),
])
def test_malformed_responses_are_refused(response, reference, code, message):
    with pytest.raises(ApplicationException) as caught:
        get_details_from_response(response, reference)
    assert (caught.value.code, caught.value.message) == (code, message)


def test_details_need_a_dictionary():
    with pytest.raises(TypeError):
        get_details_from_response([("data", {})])


# ------------------------------------------------------------------ the template global and feature names

def test_the_template_global_runs_a_nested_request_and_returns_its_sql():
    cs.set_output_data_stack("default")
    qvlh = query_vl_helper_factory(L.DUCKDB)
    sql = qvlh("SELECT 6 * 7 AS answer", "inner")
    assert "START_OF_QUERY" in sql and "42" not in sql.split("START_OF_QUERY")[0]
    assert cs.get_output_data()["default.inner"]["query_sql"] == sql
    # Without a text it reads what the host's level "default" keeps under the reference.
    assert qvlh(None, "inner") == sql
    with pytest.raises(UserException) as caught:
        qvlh("SELECT nothing_here AS x", "broken")
    assert caught.value.code == "INTERNAL-NESTED-QUERY-FAILED"


def test_feature_names_from_a_query_come_from_its_listing():
    with pytest.raises(UserException) as caught:
        utils.feature_names_from_query("SELECT 1 AS x")
    assert (caught.value.code, caught.value.message) == ("NO-FEATURES-FOUND", "No features found in query: SELECT 1 AS x")
