"""VARIANT features and macro calls written in a request, through the
engine's entry, the SQL run on DuckDB."""

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows
from velmora._engine.shared.exceptions import UserException

GRAPH = "WITH x := 1, y := 10, z := 100, b := x + z, "


@pytest.mark.parametrize("variant", [
    "VARIANT(b REPLACING FEATURE x WITH y)",
    # As a call: the lists reach the variant as the array features made of them.
    "VARIANT(b, ARRAY[x], ARRAY[y])",
])
def test_a_variant_replaces_its_origin_in_the_base(variant):
    response = request(GRAPH + f"v := {variant} SELECT v, b, v - b AS d")
    assert duckdb_rows(outputs(response)["query_sql"]) == [(110, 101, 9)]



BODY = "WITH a := INPUT(BIGINT), b := INPUT(BIGINT), body := a * 10 + b, "
MACRO = BODY + "m := MACRO(body USING INPUTS a, b) "


def test_a_macro_written_as_a_call_reads_its_inputs_through_their_array_feature():
    response = request(BODY + "m := MACRO(body, ARRAY[a, b]) SELECT m(3, 4) AS r, m(4, 3) AS s")
    assert duckdb_rows(outputs(response)["query_sql"]) == [(34, 43)]


@pytest.mark.parametrize("call, code", [
    ("m(3)", "MACRO-ARGUMENT-MISSING"),
    ("m(3, 4, 5)", "MACRO-TOO-MANY-ARGUMENTS"),
    ("m('3', 4)", "MACRO-INPUT-TYPE-MISMATCH"),
])
def test_a_macro_call_that_does_not_fit_the_macro_is_refused(call, code):
    with pytest.raises(UserException) as refused:
        request(MACRO + f"SELECT {call} AS r")
    assert refused.value.code == code
