"""The aggregation keys ("feature_keys") of unnest transforms and array merge
joins: an explicit BY, else the INPUT features upstream, else none for an
array computed from constants; checked on the containers, and an array merge
join run on DuckDB against plain SQL."""

import pytest

from fetch_support import attributes, base, built
from sql_support import duckdb_rows
from table_rewrite_support import container, ensure_library, feature, ident, lit, names
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.rewrites.merge_join_rewrite import merge_join_rewrite
from velmora._engine.components.translator.rewrites.transform_u_rewrite import (
    get_input_features_from_dependencies,
    is_constant_context,
    transform_u_rewrite,
)
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

ensure_library()
E = Expression.Empty()


def transform(name, source, by=None):
    return feature(name, "TRANSFORM_U", type_="ARRAY<ROW<a BIGINT>>", **{
        "from": ident(source), "raw_query": lit("SELECT a", "VARCHAR"), "by": ident(by) if by else E, "imports": E})


def inputs(*names_):
    return [feature(n, "INPUT") for n in names_]


def keys(lf, name):
    return lf[name].params["feature_keys"].get_inner_values()


def test_explicit_by_wins_and_is_appended_even_when_already_intermediary():
    lf = container(*inputs("U1", "K"), feature("ARR", "TR_MUL", a="U1", b="U1"), transform("T", "ARR", by="K"))
    lf.intermediary_nodes.append("K")
    transform_u_rewrite(lf)
    assert keys(lf, "T") == ["K"]
    assert list(lf.intermediary_nodes) == ["K", "K"]


def test_input_features_upstream_are_the_keys_in_dependency_order():
    lf = container(*inputs("U1", "U2"), feature("ARR", "TR_MUL", a="U2", b="U1"),
                   transform("T1", "ARR"), transform("T2", "ARR"))
    transform_u_rewrite(lf)
    found = get_input_features_from_dependencies("T1", lf)
    assert sorted(found) == ["U1", "U2"]
    assert keys(lf, "T1") == keys(lf, "T2") == found
    # Two transforms over the same inputs append them twice.
    assert list(lf.intermediary_nodes) == found + found


def test_array_of_constants_has_no_keys():
    lf = container(feature("ARR", "TR_SQL", sql=lit("[{'a': 1}]", "VARCHAR")), transform("T", "ARR"))
    transform_u_rewrite(lf)
    assert keys(lf, "T") == [] and list(lf.intermediary_nodes) == []


@pytest.mark.parametrize("source", ["BIND_SQL", "BIND_VALUES"])
def test_array_from_outside_rows_without_input_needs_a_by(source):
    lf = container(feature("LIST", "TR_SQL", sql=lit("[1]", "VARCHAR")),
                   feature("ARR", source, sql=lit("SELECT 1", "VARCHAR"), array=ident("LIST"), features=names()),
                   feature("ROWS", "TR_MUL", a="ARR", b="ARR"), transform("T", "ROWS"))
    assert not is_constant_context("ROWS", lf)
    with pytest.raises(UserException) as caught:
        transform_u_rewrite(lf)
    assert caught.value.code == "TRANSFORM-MISSING-AGGREGATION-KEY"
    assert caught.value.message == (
        "No clear key was found in the dependency chain of the TRANSFORM function. Please specify the key "
        "explicitly using the BY clause.")


def test_merge_join_keys_are_its_inputs_or_none():
    lf = container(*inputs("U1"), feature("A1", "TR_MUL", a="U1", b=lit(2)),
                   feature("A2", "TR_SQL", sql=lit("[]", "VARCHAR")),
                   feature("M", "ARRAY_MERGE_JOIN_FN", expressions=names("A1", "A2"), joined=names("id")),
                   feature("N", "ARRAY_MERGE_JOIN_FN", expressions=names("A2"), joined=names("id")))
    merge_join_rewrite(lf)
    assert keys(lf, "M") == ["U1"] and keys(lf, "N") == []
    assert list(lf.intermediary_nodes) == ["U1"]


def test_array_merge_join_runs_on_duckdb_like_a_join_of_the_unnested_rows():
    query = ("WITH a := ARRAY[ROW(1 AS id, 'p' AS l), ROW(2 AS id, 'q' AS l), ROW(3 AS id, 'r' AS l)], "
             "b := ARRAY[ROW(2 AS id, 10 AS v), ROW(1 AS id, 20 AS v)] "
             "SELECT ARRAY_MERGE(a, b JOIN ON id) AS m")
    lf = base(built(query)[0], L.DUCKDB).clone()
    result = fetch_sql_query(attributes(["M"]), lf, language=L.DUCKDB, reference="default")
    # No INPUT upstream: the keys name no feature and the arrays merge whole.
    assert lf["M"].params["feature_keys"].get_inner_values() == []
    (merged,), = duckdb_rows(result.query)
    expected = duckdb_rows(
        "WITH a AS (SELECT UNNEST([{'id': 1, 'l': 'p'}, {'id': 2, 'l': 'q'}, {'id': 3, 'l': 'r'}], recursive := true)), "
        "b AS (SELECT UNNEST([{'id': 2, 'v': 10}, {'id': 1, 'v': 20}], recursive := true)) "
        "SELECT a.id, a.l, b.v FROM a LEFT JOIN b ON a.id = b.id ORDER BY a.id")
    assert sorted((r["id"], r["l"], r["v"]) for r in merged) == expected
    # The merged elements' fields are named as the feature's type names them.
    assert {tuple(r) for r in merged} == {("id", "l", "v")}
    assert lf["M"].feature_type.serialize(L.DUCKDB) == 'ROW("id" BIGINT, "l" VARCHAR, "v" BIGINT)[]'


def test_array_merge_join_per_bound_input_runs_on_duckdb():
    query = ("WITH k := INPUT(BIGINT), a := ARRAY[ROW(k AS id, 'p' AS l), ROW(k + 1 AS id, 'q' AS l)], "
             "b := ARRAY[ROW(k AS id, k * 10 AS v)] "
             "SELECT k AS kk, ARRAY_MERGE(a, b JOIN ON id) AS m FOR k := BIND_VALUES(ARRAY[1, 2])")
    lf = base(built(query)[0], L.DUCKDB).clone()
    result = fetch_sql_query(attributes(["KK", "M"]), lf, language=L.DUCKDB, reference="default")
    assert lf["M"].params["feature_keys"].get_inner_values() == ["K"]
    got = sorted((k, r["id"], r["l"], r["v"]) for k, merged in duckdb_rows(result.query) for r in merged)
    assert got == duckdb_rows(
        "WITH keys AS (SELECT UNNEST([1, 2]) AS k), "
        "a AS (SELECT k, UNNEST([{'id': k, 'l': 'p'}, {'id': k + 1, 'l': 'q'}], recursive := true) FROM keys), "
        "b AS (SELECT k, k AS id, k * 10 AS v FROM keys) "
        "SELECT a.k, a.id, a.l, b.v FROM a LEFT JOIN b ON a.k = b.k AND a.id = b.id ORDER BY 1, 2"), result.query
