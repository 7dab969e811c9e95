"""User mistakes in a select list that once reached the engine as SQL it
refuses or as an engine failure: each is refused with its code at the place
it was written, and what looks alike but is no mistake still translates."""

import duckdb
import pytest
import structlog

from orchestrator_support import outputs, request
from velmora._engine.shared.exceptions import UserException
from velmora.cli import load_catalogue

load_catalogue()  # the aggregate functions too


@pytest.mark.parametrize("query, fragment, position", [
    ("SELECT TYPE 'BIGINT'", "TYPE 'BIGINT' names a type", (1, 7)),
    ("SELECT 1 AS k, TYPE 'ARRAY(BIGINT)' AS t", "names a type", (1, 39)),
    # Through an alias, the literal's own definition is the place.
    ("WITH t := TYPE 'DOUBLE', u := t SELECT u", "TYPE 'DOUBLE'", (1, 5)),
])
def test_a_type_literal_is_no_value_to_select(query, fragment, position):
    with pytest.raises(UserException) as caught:
        request(query)
    assert caught.value.code == "TYPE-LITERAL-SELECTED"
    assert fragment in caught.value.message
    assert (caught.value.location[0].line, caught.value.location[0].column) == position


def test_a_type_literal_that_is_not_selected_leaves_the_query_alone():
    sql = outputs(request("WITH t := TYPE 'BIGINT', u := t SELECT 6 * 7 AS k"))["query_sql"]
    assert duckdb.connect().execute(sql).fetchall() == [(42,)]


def test_a_feature_literal_selected_is_a_column_name():
    # Written as the quoted name: here the column of the same select.
    sql = outputs(request("WITH ab := 1 SELECT ab, FEATURE 'ab' AS c"))["query_sql"]
    assert duckdb.connect().execute(sql).fetchall() == [(1, 1)]


def test_a_macro_read_as_a_value_is_not_logged_as_a_rendering_failure():
    with structlog.testing.capture_logs() as logs:
        with pytest.raises(UserException) as caught:
            request("WITH a := INPUT(BIGINT), m := MACRO(a * 10 USING INPUTS a) SELECT y := m")
    assert caught.value.code == "MACRO-NOT-CALLED"
    levels = [r["log_level"] for r in logs if r["event"] == "Error rendering template"]
    assert levels and "error" not in levels


# A call written without an argument the engine cannot do without reached
# a step that reads it as a name or a type, and failed there as the
# engine's own fault without a position (or was written into SQL with a
# hole in it). Each is refused at the call, or at the argument at fault.
@pytest.mark.parametrize("query, code, fragment, position", [
    ("SELECT ROW_CONSTRUCTOR() AS r", "INVALID-ARGUMENT-COUNT", "ROW_CONSTRUCTOR() expects 2 arguments but 0 were", (1, 7)),
    ("WITH x := 1\nSELECT x, ROW_CONSTRUCTOR(ARRAY[1, 2]) AS r", "INVALID-ARGUMENT-COUNT",
     "ROW_CONSTRUCTOR() expects 2 arguments but 1 was", (2, 10)),
    # read as the name of the feature the call works on
    ("SELECT EXTRACT() AS r", "INVALID-ARGUMENT-COUNT", "EXTRACT() expects 1 argument but 0 were", (1, 7)),
    ("SELECT EXTEND() AS r", "INVALID-ARGUMENT-COUNT", "EXTEND() expects 1 argument", (1, 7)),
    ("SELECT EXTERNAL_REDIS(1) AS r", "INVALID-ARGUMENT-COUNT", "EXTERNAL_REDIS() expects 2 arguments but 1 was", (1, 7)),
    ("SELECT ALIAS() AS r", "INVALID-ARGUMENT-COUNT", "ALIAS() expects 1 argument", (1, 7)),
    ("SELECT ALIAS(1) AS r", "EXPR-IS-NOT-AN-IDENTIFIER", "not the literal 1.", (1, 13)),
    # read as a type
    ("SELECT EVAL_CONST('1 + 1') AS r", "INVALID-ARGUMENT-COUNT", "EVAL_CONST() expects 2 arguments but 1 was", (1, 7)),
    ("SELECT EVAL_CONST('1 + 1', 1) AS r", "EXPR-VALUE-IS-NOT-TYPE", "the type of its result, not 1.", (1, 27)),
    ("SELECT EXTERNAL_SQL('SELECT 1 AS a') AS r", "INVALID-ARGUMENT-COUNT", "EXTERNAL_SQL() expects 3 arguments", (1, 7)),
    ("SELECT EXTERNAL_VIEW('SELECT 1 AS a', NULL, 1) AS r", "EXTERNAL-INVALID-TYPE", "must be ROW", (1, 7)),
    # written into SQL with a hole in it
    ("SELECT VALUE() AS r", "INVALID-ARGUMENT-COUNT", "VALUE() expects 1 argument", (1, 7)),
    ("SELECT INDEX_UNIQUE() AS r", "INVALID-ARGUMENT-COUNT", "INDEX_UNIQUE() expects 2 arguments", (1, 7)),
    ("SELECT AGG_MAX() AS r", "INVALID-ARGUMENT-COUNT", "AGG_MAX() expects 1 argument", (1, 7)),
    ("SELECT AGG_MIN_BY(1) AS r", "INVALID-ARGUMENT-COUNT", "AGG_MIN_BY() expects 2 arguments but 1 was", (1, 7)),
    ("SELECT AGG_CORR(1) AS r", "INVALID-ARGUMENT-COUNT", "AGG_CORR() expects 2 arguments but 1 was", (1, 7)),
    # a definition the call does not give, or gives of the wrong kind
    ("SELECT UDF() AS r", "INVALID-ARGUMENT-COUNT", "UDF() expects 1 argument but 0 were", (1, 7)),
    ("SELECT UDF(1) AS r", "INVALID-UDF-DEFINITION", "it must be a JSON object", (1, 7)),
    ("SELECT RELATED(1) AS r", "RELATED-COMPLEX-EXPRESSION", "simple feature reference", (1, 7)),
])
def test_a_call_short_of_what_it_needs_is_refused_where_it_is_written(query, code, fragment, position):
    with pytest.raises(UserException) as caught:
        request(query)
    assert caught.value.code == code
    assert fragment in caught.value.message
    assert (caught.value.location[0].line, caught.value.location[0].column) == position


@pytest.mark.parametrize("query, rows", [
    ("SELECT ROW(1 AS a, 2) AS r, ROW(3) AS s", [({"a": 1, "field_2": 2}, {"field_1": 3})]),
    ("SELECT EVAL_CONST('6 * 7', TYPE 'BIGINT') AS r", [(42,)]),
    # COUNT without a value counts the rows
    ("SELECT AGG_COUNT() AS r", [(1,)]),
])
def test_the_same_calls_complete_still_run(query, rows):
    sql = outputs(request(query))["query_sql"]
    assert duckdb.connect().execute(sql).fetchall() == rows


@pytest.mark.parametrize("query, position", [
    # DuckDB read the NUL as the end of the quoted name: SQL it refused.
    ('SELECT ROW(1 AS "a\x00b") AS x', (1, 16)),
    ('WITH r := ROW(1 AS a) SELECT r["a\x00b"] AS x', (1, 31)),
    ('SELECT CAST(ROW(1) AS ROW("a\x00b" BIGINT)) AS x', (1, 26)),
])
def test_a_nul_in_a_field_name_is_refused_where_it_is_written(query, position):
    with pytest.raises(UserException) as caught:
        request(query)
    assert caught.value.code == "FIELD-NAME-NOT-VALID"
    assert "cannot hold a NUL character" in caught.value.message
    assert (caught.value.location[0].line, caught.value.location[0].column) == position


def test_a_query_text_no_utf8_text_can_hold_is_refused_where_it_holds_the_surrogate():
    # The host keeps undecodable bytes as lone surrogates: the codec's own
    # UnicodeEncodeError reached the caller.
    with pytest.raises(UserException) as caught:
        request("WITH a := 1\nSELECT \ud800 a")
    assert caught.value.code == "INPUT-NOT-UTF8"
    assert caught.value.message == ("The query text holds the lone surrogate U+D800 at line 2, column 7, "
                                    "which no UTF-8 text holds")
    assert (caught.value.location[0].line, caught.value.location[0].column) == (2, 7)
