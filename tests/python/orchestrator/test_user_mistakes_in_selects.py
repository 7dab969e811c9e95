"""User mistakes in a select list that once reached the engine as SQL it
refuses or as an engine failure: each is refused with its code at the place
it was written, and what looks alike but is no mistake still translates."""

import duckdb
import pytest
import structlog

from orchestrator_support import outputs, request
from velmora._engine.shared.exceptions import UserException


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
