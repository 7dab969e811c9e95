"""Macro calls, calls of user-defined functions and prepared statements,
turned into the VARIANT features and plain calls that the variant expansion
and the SQL writers handle."""

import hashlib

import pytest

from fetch_support import attributes, base, built, fetch, load_catalogue
from rewrite_checks import container, shape
from sql_support import duckdb_rows
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.rewrites import run_base_container_rewrites
from velmora._engine.components.translator.rewrites.rewrite_calls import (
    _generate_new_feature_name,
    rewrite_macros,
    rewrite_prepared_statements,
    rewrite_udfs,
)
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException

load_catalogue()

MACRO = "WITH a := INPUT(BIGINT), b := INPUT(BIGINT), body := a * 10 + b, m := MACRO(body USING INPUTS a, b) "
PLUS_ONE = ("plus_one := UDF('{\"positions\": [\"x\"], \"templates\": {\"SQL\": \"({{ jexpr(p(''x'')) }} + 1)\"}, "
            "\"signatures\": [[\"BIGINT\", \"BIGINT\"]]}')")


def calls(lf):
    return [name for name, f in lf.all_items() if f.function == "POTENTIAL_MACRO_OR_UDF"]


def snapshot(lf):
    return {name: shape(lf, name) for name in lf.keys()}


# ------------------------------------------------------------------ macros

def test_a_macro_call_becomes_a_variant_of_the_body():
    lf = container(MACRO + "SELECT m(3, 4) AS r")
    [call] = calls(lf)
    arguments = [lf[call].params["position_0"], lf[call].params["position_1"]]
    rewrite_macros(lf)
    function, params = shape(lf, call)
    assert function == "VARIANT" and list(params) == ["base", "origin", "replacement"]
    assert params["base"] == "BODY" and params["origin"] == ["A", "B"]
    assert [e is a for e, a in zip(lf[call].params["replacement"].get_inner_exprs(), arguments)] == [True, True]
    assert [lf[call].params[p].type.serialize(language=L.OLVEX) for p in ("base", "origin", "replacement")] == [
        "FEATURE", "ARRAY<FEATURE>", "ARRAY<FEATURE>"]


def test_a_repeated_macro_input_keeps_its_place_and_takes_the_later_argument():
    lf = container("WITH a := INPUT(BIGINT), body := a + 1, m := MACRO(body USING INPUTS a, a) SELECT m(1, 2) AS r")
    [call] = calls(lf)
    rewrite_macros(lf)
    assert shape(lf, call)[1]["origin"] == ["A", "A"] and shape(lf, call)[1]["replacement"] == [2]


def test_a_call_of_no_feature_stops_the_macro_pass_before_any_change():
    lf = container(MACRO + "SELECT m(3, 4) AS r, nowhere(1) AS s")
    before = snapshot(lf)
    with pytest.raises(UserException) as raised:
        rewrite_macros(lf)
    assert (raised.value.code, raised.value.message) == ("MACRO-NOT-FOUND", "Macro NOWHERE not found")
    assert snapshot(lf) == before


def test_a_macro_call_with_too_few_arguments_is_refused():
    lf = container(MACRO + "SELECT m(3) AS r")
    with pytest.raises(UserException) as raised:
        rewrite_macros(lf)
    assert raised.value.code == "MACRO-ARGUMENT-MISSING"


# ------------------------------------------------------------------ user-defined functions

def test_a_udf_call_passes_the_macro_pass_and_becomes_a_call_of_the_function():
    # The call is built before its function is known (a UDF stored apart
    # from the query), so it arrives unresolved.
    lf = container("SELECT plus_one(41, 99) AS r")
    udf = container(f"WITH {PLUS_ONE} SELECT 1 AS z")
    lf["PLUS_ONE"] = udf["PLUS_ONE"]
    [call] = calls(lf)
    argument = lf[call].params["position_0"]
    rewrite_macros(lf)
    assert lf[call].function == "POTENTIAL_MACRO_OR_UDF"
    rewrite_udfs(lf)
    assert lf[call].function == "PLUS_ONE" and list(lf[call].params) == ["x"]  # the extra argument is dropped
    assert lf[call].params["x"] is argument


def test_containers_without_calls_are_unchanged():
    lf = container("WITH a := 1 SELECT a + 1 AS r")
    before = snapshot(lf)
    for rewrite in (rewrite_prepared_statements, rewrite_macros, rewrite_udfs):
        rewrite(lf)
    assert snapshot(lf) == before


def test_a_udf_defined_in_the_request_runs_on_duckdb():
    result = fetch(f"WITH {PLUS_ONE}, a := 41 SELECT plus_one(a) AS r", L.DUCKDB)
    assert duckdb_rows(result.query)[0][-1] == 42, result.query


def test_a_macro_call_runs_on_duckdb():
    result = fetch(MACRO + "SELECT m(3, 4) AS r", L.DUCKDB)
    assert duckdb_rows(result.query)[0][-1] == 34, result.query


# ------------------------------------------------------------------ prepared statements

def rewrite_id(name):
    return hashlib.sha256(name.encode()).hexdigest()[:8].upper()


@pytest.mark.parametrize("name, generated", [("NS.SUB.A", "A_1A2B3C4D"), ("A", "A_1A2B3C4D"), ("x.y", "y_1A2B3C4D")])
def test_generated_input_names_keep_the_last_component(name, generated):
    assert _generate_new_feature_name(name, "1A2B3C4D") == generated


def test_a_prepared_statement_becomes_a_variant_over_the_generated_inputs_the_request_defines():
    # The input a is supplied through the feature named after it and the
    # statement; b, whose generated feature nobody defines, supplies itself.
    suffix = "_" + rewrite_id("P")
    lf = container(f"WITH a := INPUT(BIGINT), b := INPUT(BIGINT), total := a + b, a{suffix} := INPUT(BIGINT), "
                   "p := PREPARED_STATEMENT(total USING INPUTS a, b) SELECT total AS t")
    [statement] = [n for n, f in lf.all_items() if f.function == "PREPARED_STATEMENT"]
    assert statement == "P"
    rewrite_prepared_statements(lf)
    assert shape(lf, statement) == ("VARIANT", {"base": "TOTAL", "origin": ["A", "B"],
                                                "replacement": ["A" + suffix, "B"]})


def test_two_prepared_statements_are_an_engine_error_and_change_nothing():
    lf = container("WITH a := INPUT(BIGINT), total := a + 1, p := PREPARED_STATEMENT(total USING INPUTS a), "
                   "q := PREPARED_STATEMENT(total USING INPUTS a) SELECT total AS t")
    before = snapshot(lf)
    with pytest.raises(ApplicationException) as raised:
        rewrite_prepared_statements(lf)
    assert (raised.value.code, raised.value.message) == ("TOO_MANY_PREPARED_STATEMENTS",
                                                         "There should be only one stored procedure in the DAG")
    assert snapshot(lf) == before


# ------------------------------------------------------------------ a bound value end to end

def test_a_bound_value_runs_on_duckdb_after_the_base_chain():
    lf, selected = built("WITH a := INPUT(BIGINT), b := a + 1 SELECT b AS r FOR a := BIND_VALUE(41)")
    lf.set_language(L.DUCKDB)
    run_base_container_rewrites(lf)
    assert not [n for n, f in lf.all_items() if f.function == "BIND_VALUE"]
    result = fetch_sql_query(attributes(selected), base(lf, L.DUCKDB).clone(), language=L.DUCKDB, reference="default")
    assert duckdb_rows(result.query)[0][-1] == 42, result.query
