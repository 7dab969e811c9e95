"""Constant formulas: computed once at translation time by a generated Olvex
query (translated to DuckDB by the engine, run on a fresh DuckDB connection
without external access) and replaced by VALUE features."""

import datetime
import decimal
import math

import pytest
import structlog

from fetch_support import attributes, base, built, load_catalogue
from rewrite_checks import container, shape
from sql_support import duckdb_rows
from velmora._engine.components.actions import utils
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.rewrites.rewrite_eval_const import (
    _extract_identifiers_from_formula,
    _formula_is_resolvable,
    format_const_value_for_olvex,
    rewrite_eval_const,
)
from velmora._engine.datamodel.expr_and_features.classes import Expression, create_feature_or_raise
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

load_catalogue()


def eval_const(formula, type_text):
    return create_feature_or_raise(name="?", function="EVAL_CONST", params={
        "formula": Expression.LiteralVarchar(formula), "type": Expression.LiteralType(deserialize_type(type_text))})


def with_constants(query="SELECT 1 AS base", constants=None, **formulas):
    """The query's features, the constants, and one EVAL_CONST per keyword
    (name -> (formula, type text))."""
    lf = container(query)
    for name, (formula, type_text) in formulas.items():
        feature = eval_const(formula, type_text)
        feature.name = name
        lf[name] = feature
    if constants:
        lf.set_const_values(constants)
    return lf


def nested_requests():
    return [key for key in cs.get_output_data() if "eval_const_rewrite" in key]


# ------------------------------------------------------------------ literals of constants

@pytest.mark.parametrize("value, text", [
    (None, "NULL"), (True, "TRUE"), (False, "FALSE"), (12, "12"), (-3, "-3"),
    (decimal.Decimal("1.50"), "1.50"), (2.0, "2.0"), (1e-05, "1e-05"), (1e16, "1e+16"),
    (math.inf, "inf"), (-math.inf, "-inf"), (math.nan, "nan"),
    ("it's", "'it''s'"),
    (datetime.datetime(2024, 5, 1, 13, 45), "TIMESTAMP '2024-05-01 13:45:00'"),
    (datetime.datetime(2024, 5, 1, 13, 45, 0, 500, tzinfo=datetime.timezone.utc),
     "TIMESTAMP '2024-05-01 13:45:00.000500+00:00'"),
    (datetime.date(2024, 5, 1), "DATE '2024-05-01'"),
    (datetime.timedelta(seconds=90.7), "INTERVAL '90' SECOND"),
    (datetime.timedelta(seconds=-1.5), "INTERVAL '-1' SECOND"),
    (["a", "b"], "ARRAY['a', 'b']"),
    ([1, [2, None]], "ARRAY[1, ARRAY[2, NULL]]"),
])
def test_constant_literals(value, text):
    assert format_const_value_for_olvex(value) == text


# ------------------------------------------------------------------ names of formulas

@pytest.mark.parametrize("formula, names", [
    ("A + B * 2", {"A", "B"}),
    ("1 + 2", set()),
    ("UPPER('x') || C", {"C"}),
    ("1 +", None),
])
def test_the_names_a_formula_uses(formula, names):
    assert _extract_identifiers_from_formula(formula) == names
    assert _formula_is_resolvable(formula, {"A", "B"}) == (names is not None and names <= {"A", "B"})


# ------------------------------------------------------------------ the pass

def test_formulas_become_values_of_one_evaluation():
    lf = with_constants(constants={"A": 2, "B": "it's"}, F=("A + 1", "BIGINT"), G=("CAST(''4'' AS BIGINT) * A", "BIGINT"),
                        H=("B", "VARCHAR"), I=("1 + 2", "BIGINT"))
    rewrite_eval_const(lf)
    assert [shape(lf, n) for n in "FGHI"] == [("VALUE", {"value": 3}), ("VALUE", {"value": 8}),
                                               ("VALUE", {"value": "it's"}), ("VALUE", {"value": 3})]
    assert [lf[n].params["value"].type.serialize(language=L.OLVEX) for n in "FH"] == ["BIGINT", "VARCHAR"]
    assert len(nested_requests()) == 1


def test_a_decimal_formula_matches_its_family():
    # The type is written with its width and scale, the expected one without.
    lf = with_constants(F=("1.5", "DECIMAL"))
    rewrite_eval_const(lf)
    assert shape(lf, "F") == ("VALUE", {"value": 1.5})
    assert lf["F"].params["value"].type.serialize(language=L.OLVEX).startswith("DECIMAL(")


@pytest.mark.parametrize("formula, warning", [("NOT_A_CONSTANT + 1", None), ("OTHER_EVAL", None),
                                              ("1 +", "ANTLR parse failed for formula '1 +', errors: ")])
def test_a_formula_with_unknown_names_or_no_parse_stays_without_a_request(formula, warning):
    lf = with_constants(constants={"A": 2}, OTHER_EVAL=("A", "BIGINT"), F=(formula, "BIGINT"))
    del lf["OTHER_EVAL"]
    before = shape(lf, "F")
    with structlog.testing.capture_logs() as logs:
        rewrite_eval_const(lf)
    assert shape(lf, "F") == before and nested_requests() == []
    events = [(entry["log_level"], entry["event"]) for entry in logs]
    assert events[-1] == ("info", "Skipping EVAL_CONST features with unresolvable dependencies: {'F'}")
    warnings = [event for level, event in events if level == "warning"]
    assert len(warnings) == 1 and warnings[0].startswith(warning) if warning else warnings == []


def test_only_the_resolvable_formulas_are_replaced():
    lf = with_constants(constants={"A": 2}, F=("A * 10", "BIGINT"), G=("F + 1", "BIGINT"))
    rewrite_eval_const(lf)
    assert shape(lf, "F") == ("VALUE", {"value": 20}) and lf["G"].function == "EVAL_CONST"


def test_a_result_of_another_type_fails_and_changes_nothing():
    lf = with_constants(F=("2 * 3", "BIGINT"), G=("1 + 2", "DOUBLE"))
    with pytest.raises(UserException) as raised:
        rewrite_eval_const(lf)
    assert raised.value.code == "EVAL-CONST-EVALUATION-FAILED"
    assert raised.value.message.startswith("eval_const evaluation failed with error: ('EVAL-CONST-TYPE-MISMATCH', ")
    assert ("G evaluated to BIGINT, expected DOUBLE. Evaluation query: "
            "SELECT (2 * 3) AS F, TYPEOF((2 * 3)) AS F_TYPE, (1 + 2) AS G, TYPEOF((1 + 2)) AS G_TYPE") in raised.value.message
    assert lf["F"].function == "EVAL_CONST" and lf["G"].function == "EVAL_CONST"


def test_the_constant_query_runs_without_external_access(monkeypatch):
    # The evaluation's connection is the sealed one, which refuses files,
    # network and extensions (tests/python/registry/test_sealed_queries.py).
    seen = []
    sealed = utils.setup_duckdb_connection_local

    def observed():
        con = sealed()
        seen.append(con.execute("SELECT current_setting('enable_external_access')").fetchone()[0])
        return con

    monkeypatch.setattr(utils, "setup_duckdb_connection_local", observed)
    lf = with_constants(F=("1 + 2", "BIGINT"))
    rewrite_eval_const(lf)
    assert seen == [False] and shape(lf, "F") == ("VALUE", {"value": 3})


# ------------------------------------------------------------------ end to end

def test_a_constant_formula_reaches_duckdb_as_its_value():
    lf, selected = built("WITH k := INPUT(BIGINT) SELECT k + 1 AS y FOR k := BIND_VALUE(1)")
    feature = eval_const("(A + 1) * 10", "BIGINT")
    feature.name = "C"
    lf["C"] = feature
    lf.set_const_values({"A": 4})
    result = fetch_sql_query(attributes(["C"]), base(lf, L.DUCKDB).clone(), language=L.DUCKDB, reference="default")
    assert duckdb_rows(result.query)[0][-1] == 50, result.query
    assert "EVAL_CONST" not in result.query


@pytest.mark.parametrize("formula, why", [
    ("A + K", "it reads K, which is not a constant of the query (a formula reads only CONST values)"),
    ("K * W", "it reads K, W, which are not constants of the query (a formula reads only CONST values)"),
    ("1 +", "it does not parse as an expression"),
])
def test_a_selected_formula_that_cannot_be_evaluated_is_refused_with_the_reason(formula, why):
    lf, _ = built("WITH k := INPUT(BIGINT), w := 2 SELECT k + 1 AS y FOR k := BIND_VALUE(1)")
    feature = eval_const(formula, "BIGINT")
    feature.name = "C"
    lf["C"] = feature
    lf.set_const_values({"A": 4})
    with pytest.raises(UserException) as raised:
        fetch_sql_query(attributes(["C"]), base(lf, L.DUCKDB).clone(), language=L.DUCKDB, reference="default")
    assert raised.value.code == "EVAL-CONST-UNRESOLVABLE"
    assert raised.value.message == f"EVAL_CONST formula '{formula}' of C cannot be evaluated: {why}."
    assert raised.value.extensions["feature_name"] == "C"
