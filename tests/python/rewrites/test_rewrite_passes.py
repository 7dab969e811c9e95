"""How the passes are reached and chained: the container's methods, the base
chain with its snapshots, the fetch driver's seam, and the merging of a
container of rewritten features."""

import pytest

from fetch_support import load_catalogue
from rewrite_checks import container, shape
from velmora._engine.components.translator.rewrites import run_base_container_rewrites
from velmora._engine.components.translator.rewrites.utils import merge_feature_rewrites
from velmora._engine.datamodel.expr_and_features.classes import Expression, LocalFeatures, create_feature_or_raise
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException

load_catalogue()


def feature(name, function, **params):
    return create_feature_or_raise(name=name, function=function, params=params)


def snapshot(lf):
    return {name: shape(lf, name) for name in lf.keys()}


# ------------------------------------------------------------------ merging

def test_the_overwrite_replaces_adds_and_its_empty_features_remove():
    first = container("WITH a := 1, b := 2, c := 3 SELECT a + b + c AS x")
    first["DROPPED"] = feature("DROPPED", "EMPTY")
    over = LocalFeatures({"B": feature("B", "VALUE", value=Expression.LiteralBigint(20)), "C": feature("C", "EMPTY"),
                          "D": feature("D", "VALUE", value=Expression.LiteralBigint(4))})
    first_before, over_before = snapshot(first), snapshot(over)

    merged = merge_feature_rewrites(first, over)

    assert list(merged.keys()) == [n for n in first.keys() if n not in ("C", "DROPPED")] + ["D"]
    assert merged["B"] is over["B"] and merged["A"] is first["A"] and merged["D"] is over["D"]
    assert snapshot(first) == first_before and snapshot(over) == over_before


def test_merging_with_an_empty_overwrite_gives_a_new_container():
    first = container("WITH a := 1 SELECT a AS x")
    merged = merge_feature_rewrites(first, LocalFeatures())
    assert merged is not first and list(merged.keys()) == list(first.keys())
    merged["NEW"] = feature("NEW", "VALUE", value=Expression.LiteralBigint(1))
    assert "NEW" not in first.keys()


# ------------------------------------------------------------------ the container's methods

def test_each_container_method_runs_its_pass_in_place():
    lf = container("WITH a := INPUT(BIGINT), recs := ARRAY[ROW(1 AS id)] "
                   "SELECT TRANSFORM(recs USING (SELECT id) METHOD LAMBDA) AS t FOR a := BIND_VALUE(5)")
    assert lf.method_rewrite() is None
    lf.rewrite_bind_value()
    functions = {f.function for _, f in lf.all_items()}
    assert "TRANSFORM_L" in functions and "BIND_VALUES" in functions
    assert not {"TRANSFORM", "BIND_VALUE"} & functions


def test_a_method_runs_the_installed_pass_on_what_needs_it():
    plain = container("WITH a := 1 SELECT a AS x")
    before = snapshot(plain)
    plain.rewrite_related()
    assert snapshot(plain) == before
    related = container("WITH a := INPUT(BIGINT), b := a + 1 SELECT RELATED(b VIA a) AS x")
    assert "RELATED" in {f.function for _, f in related.all_items()}
    related.rewrite_related()
    assert "RELATED" not in {f.function for _, f in related.all_items()}


# ------------------------------------------------------------------ the base chain

BASE_SNAPSHOTS = ["method_rewrite", "rewrite_eval_const", "misc rewrites", "rewrite_external_table",
                  "rewrite_bind_columns", "external_call_rewrite", "rewrite_related"]


def test_the_base_chain_runs_every_pass_and_snapshots_after_each_step():
    lf = container("WITH a := INPUT(BIGINT), recs := ARRAY[ROW(1 AS id)] "
                   "SELECT a AS y, TRANSFORM(recs USING (SELECT id)) AS t FOR a := BIND_VALUE(5)")
    lf.set_language(L.DUCKDB)
    cs.set_output_data_stack("base")
    run_base_container_rewrites(lf)
    written = [k for k in cs.get_output_data()["base"] if k.startswith("local_features_base after ")]
    assert written == ["local_features_base after " + step for step in BASE_SNAPSHOTS]
    functions = {f.function for _, f in lf.all_items()}
    assert {"TRANSFORM_U", "BIND_VALUES", "ARRAY_CONSTRUCTOR"} <= functions
    assert not {"TRANSFORM", "BIND_VALUE"} & functions


def test_the_base_chain_refuses_a_bound_formula_in_strict_mode():
    lf = container("WITH a := INPUT(BIGINT), b := a + 1 SELECT b AS y FOR b := BIND_VALUE(5)")
    with pytest.raises(UserException) as raised:
        run_base_container_rewrites(lf)
    assert raised.value.code == "BOUND-FEATURE-NOT-INPUT"
    assert raised.value.message.endswith("Add this definition: B := INPUT(BIGINT)")
