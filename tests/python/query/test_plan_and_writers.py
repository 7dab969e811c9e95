"""Plan stages, intermediary and isolated features, the template helpers and
the CTE kinds beyond the standard one (aggregate, unnest, keys and inputs,
error), run on DuckDB and DataFusion where they write runnable SQL."""

import re

import pytest
from query_support import array, attributes, container, feature, fold_graph, ident, lit, rows_graph, translate
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.query import (
    QueryPlanStage,
    _is_node_displayed,
    _sanitize_nodes,
    bind_keys_table,
    compute_intermediary_and_isolated_features,
    compute_query_plan_stage,
    create_formula,
    get_bind_keys_query_factory,
    get_type_factory,
    query_error,
    query_keys_and_inputs,
    query_vl_helper_factory,
    set_bind_keys_table,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.enums import CteTypeEnum as C
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException


def stage_of(lf, names, layers, options=()):
    return compute_query_plan_stage(1, names, list(options), layers, lf)


# ------------------------------------------------------------------ stages

@pytest.mark.parametrize("functions,options,kind", [
    (["QA_MUL"], [], C.STANDARD),
    (["QA_MUL"], ["transform_a"], C.STANDARD_ARRAY),
    (["BIND_VALUES", "AGG_QA_SUM"], [], C.KEYS_AND_INPUTS),
    (["AGG_QA_SUM", "UNNEST"], [], C.AGGREGATE),
    (["AGG_QA_SUM", "UNNEST"], ["transform_a"], C.AGGREGATE_ARRAY),
    (["INPUT_TRANSFORM_L"], ["transform_a"], C.SOURCE_ARRAY),
    (["INPUT_TRANSFORM_L"], [], C.STANDARD),
    (["EXTERNAL_WITH_BINDINGS", "EXTEND"], [], C.SOURCE),
    (["UNNEST"], [], C.UNNEST),
    (["TRANSFORM_C", "WF_QA_RANK"], [], C.STANDARD),
])
def test_stage_kind_from_the_functions_computed(functions, options, kind):
    lf = container(*[feature(f"f{i}", f) for i, f in enumerate(functions)], feature("old", "QA_MUL"))
    names = [f"f{i}" for i in range(len(functions))] + ["old"]
    stage = stage_of(lf, names, {**{n: 1 for n in names}, "old": 0}, options)
    assert stage.cte_type == kind
    assert stage.fields_or_features_to_compute == names[:-1] and stage.fields_or_features_to_report == ["old"]
    assert sorted(stage.layer_functions) == sorted(set(functions))


def test_extend_stages_by_the_type_of_their_base():
    lf = container(feature("n", "QA_MUL"), feature("arr", "QA_ARRAY", type_="ARRAY<BIGINT>"),
                   feature("e1", "EXTEND", base="n"), feature("e2", "EXTEND", base="arr"))
    assert stage_of(lf, ["e1"], {"e1": 1}).cte_type == C.EXTEND_ROW
    assert stage_of(lf, ["e2"], {"e2": 1}).cte_type == C.EXTEND_ARRAY_OF_ROWS
    with pytest.raises(UserException) as error:
        stage_of(lf, ["e1", "e2"], {"e1": 1, "e2": 1})
    assert error.value.code == "EXTEND-IS-MULTIPLE"
    assert error.value.message.endswith("features=['e1', 'e2']")


def test_layer_carrying_only_and_empty_layer():
    lf = container(feature("a", "QA_MUL"))
    stage = stage_of(lf, ["a"], {"a": 0})
    assert (stage.cte_type, stage.layer_functions) == (C.STANDARD, [])
    with pytest.raises(ApplicationException) as error:
        stage_of(lf, [], {})
    assert error.value.code == "NO-FIELDS-OR-FEATURES-TO-COMPUTE-OR-REPORT"
    assert str(stage).startswith("layer=1 layer_functions=[] cte_type=<CteTypeEnum.STANDARD: 'STANDARD'>")


def test_sanitize_nodes_and_display_rule():
    lf = container(feature("A", "QA_MUL"), feature("B", "QA_MUL"))
    assert _sanitize_nodes(["B", "A", "B", "X"], lf) == ["B", "A"]
    assert _is_node_displayed("a", [], [], []) is True
    assert _is_node_displayed("w", ["w"], [], []) is False
    assert _is_node_displayed("w", ["w"], ["w"], []) is True
    assert _is_node_displayed("w", ["w"], [], ["w"]) is True


# ------------------------------------------------------------------ intermediary and isolated

def test_intermediary_and_isolated_features():
    names = lambda *n: ArrayExpr(value=[ident(x) for x in n])  # noqa: E731
    lf = container(
        feature("A", "QA_MUL"), feature("B", "QA_MUL"), feature("Y", "QA_MUL"),
        feature("K", "BIND_VALUES", features=names("A", "B")),
        feature("W", "WF_QA_RANK", expressions=names("Y"), partition_by=Expression.Empty(), order_by=names("A")),
        feature("E1", "EXTEND", base="Y"), feature("E2", "EXTEND", base="Y"),
        feature("S", "AGG_QA_SUM", expr="Y", group_by=names("A"), where=Expression.Empty()),
        feature("T", "TRANSFORM_C", **{"from": ident("B")}),
    )
    inter, isolated = compute_intermediary_and_isolated_features(lf)
    assert inter == ["K", "A", "B", "W", "Y", "E1", "E2", "S", "T"]
    assert isolated == ["K", "E1", "E2", "S"]
    assert compute_intermediary_and_isolated_features(lf, []) == compute_intermediary_and_isolated_features(lf, None)
    everything, isolated_a = compute_intermediary_and_isolated_features(lf, ["transform_a"])
    assert everything == ["A", "B", "Y", "K", "W", "E1", "E2", "S", "T"] and isolated_a == isolated
    assert compute_intermediary_and_isolated_features(container(feature("z", "QA_MUL"))) == ([], [])


# ------------------------------------------------------------------ aggregate and unnest

def aggregate_graph():
    """x: 1..4; big = x > 2; total = SUM(x) GROUP BY big."""
    return container(
        feature("x", "QA_ROWS", values=array(1, 2, 3, 4)),
        feature("big", "QA_GT", type_="BOOLEAN", a="x", b=lit(2)),
        feature("total", "AGG_QA_SUM", expr="x", group_by=ArrayExpr(value=[ident("big")]), where=Expression.Empty()),
    )


def test_aggregate_cte_runs_on_duckdb_and_datafusion():
    sql = translate(aggregate_graph(), ["big", "total"], clauses={
        "order_by": [ident("big")], "order_by_asc_desc": [Expression.Empty()], "order_by_nulls": [Expression.Empty()]})
    assert re.search(r"WITH\s+AGGREGATION AS", sql) and re.search(r'GROUP BY\s+"big"', sql)
    assert duckdb_rows(sql) == [(False, 3), (True, 7)]
    df = translate(aggregate_graph(), ["big", "total"], language=L.DATAFUSION)
    assert sorted(datafusion_rows(df)) == [(False, 3), (True, 7)]
    parse_sql(translate(aggregate_graph(), ["big", "total"], language=L.TRINO), "trino")


def test_aggregate_refuses_carried_features_and_where():
    lf = aggregate_graph()
    lf["other"] = feature("other", "QA_MUL", a="x", b=lit(3))
    with pytest.raises(UserException) as error:
        translate(lf, ["other", "big", "total"])
    assert error.value.code == "AGGREGATE-WITH-REPORT"
    assert error.value.message.endswith("In this case: ['other'].")
    with pytest.raises(UserException) as error:
        translate(aggregate_graph(), ["big", "total"], where="total")
    assert error.value.code == "WHERE-FOR-THIS-LAYER-NOT-EMPTY"
    assert error.value.message == "WHERE for this layer is not empty for stage 2 with cte type CteTypeEnum.AGGREGATE"


def test_unnest_cte_runs_and_refuses_other_dialects():
    def graph():
        return container(
            feature("arr", "QA_ARRAY", type_="ARRAY<BIGINT>", values=array(1, 2, 3)),
            feature("u", "UNNEST", base="arr"),
            feature("v", "QA_MUL", a="u", b=lit(2)),
        )

    sql = translate(graph(), ["v"])
    assert re.search(r'SELECT UNNEST\("arr"\) AS "u"', sql)
    assert duckdb_rows(sql) == [(2,), (4,), (6,)]
    assert sorted(datafusion_rows(translate(graph(), ["v"], language=L.DATAFUSION))) == [(2,), (4,), (6,)]
    with pytest.raises(ApplicationException) as error:
        translate(graph(), ["v"], language=L.BIGQUERY)
    assert error.value.message == "Unsupported language for UNNEST: LanguageEnum.BIGQUERY"
    with pytest.raises(UserException) as error:
        translate(graph(), ["v", "arr"])
    assert error.value.code == "UNNEST-WITH-REPORT" and error.value.message.endswith("In this case: ['arr'].")


# ------------------------------------------------------------------ small writers and helpers

def test_keys_and_inputs_and_error_ctes():
    lf = container(feature("a", "QA_ROWS", values=array(1)), feature("b", "QA_MUL", a=lit(2), b=lit(3)))
    lf.set_language(L.DUCKDB)
    from velmora._engine.components.translator.query import jexpr_factory

    stage = QueryPlanStage(layer=0, layer_functions=[], cte_type=C.KEYS_AND_INPUTS,
                           fields_or_features_to_compute=["a"], fields_or_features_to_report=["b"])
    params = {"cte_prefix": "P_", "layer": 0, "last_layer": 1, "nodes": ArrayExpr(value=[ident("a"), ident("b")]),
              "jexpr": jexpr_factory(lf, L.DUCKDB, ["a", "b"], {"a": 0, "b": 0}, L.DUCKDB)}
    assert query_keys_and_inputs(params, stage, lf) == 'P_0 AS (\nUNNEST(ARRAY[1])\n, \n"b"\n), \n'
    assert query_error({**params, "layer": 1}) == "P_1 AS (\n\n{cte_type=} has no associated treatment.\n\n)"


def test_types_of_nodes_in_each_notation():
    lf = container(feature("d", "QA_MUL", type_="DECIMAL(10,2)"))
    for language, text in [(L.DUCKDB, "DECIMAL(10,2)"), (L.OLVEX, "DECIMAL(10,2)")]:
        assert get_type_factory(language, "str", lf)("d").replace(" ", "") == text
    assert get_type_factory(L.BIGQUERY, "str", lf)("d", include_parameters=False).upper().startswith(("NUMERIC", "DECIMAL", "BIGNUMERIC"))
    assert get_type_factory(L.DUCKDB, "object", lf)(lit(1)).name == "BIGINT"
    with pytest.raises(UserException) as error:
        get_type_factory(L.DUCKDB, "object", lf)(Expression.Empty())
    assert error.value.code == "NODE-NOT-LITERAL-OR-IDENTIFIER"


def test_bind_keys_query_escapes_the_date_and_reads_the_configured_table():
    ks = get_bind_keys_query_factory(L.DUCKDB)
    before = bind_keys_table()
    assert before == "test_velmora_odp.tutorial1_mdim_orders"
    try:
        set_bind_keys_table("orders")
        text = ks(lit("order", "VARCHAR"), lit(10), lit("ABS", "VARCHAR"), lit("RANDOM\nSELECT 1; --", "VARCHAR"),
                  lit("EQ", "VARCHAR"), lit("2024-01-02' OR '1'='1", "VARCHAR"))
    finally:
        set_bind_keys_table(before)
    lines = text.strip("\n ").split("\n")
    assert len(lines) == 2, "a value must not end the comment line"
    comment, query = (line.strip() for line in lines)
    assert "selection_type=RANDOM SELECT 1; --," in comment
    assert comment.startswith("--  language= <LanguageEnum.DUCKDB: 'DUCKDB'> for entity=order, quantity=10")
    assert query == "SELECT order_id FROM orders WHERE ds_update='2024-01-02'' OR ''1''=''1' LIMIT 10"
    assert text.endswith("\n    ")


def test_nested_query_sql_by_reference():
    qvlh = query_vl_helper_factory(L.DUCKDB)
    with pytest.raises(ApplicationException) as error:
        qvlh(None, "nowhere")
    assert error.value.code == "REFERENCE-NOT-FOUND"
    assert error.value.message == "Reference default.nowhere not found in list(response.keys())=[]"


def test_formulas_of_features():
    lf = rows_graph()
    formulas = create_formula(["y", "nothing", "y"], lf)
    assert list(formulas) == ["y", "nothing"]
    assert "QA_MUL" in formulas["y"] and formulas["nothing"] == "nothing"
    assert create_formula([], lf) == {}


def test_array_merge_join_runs_on_duckdb():
    names = lambda *n: ArrayExpr(value=[ident(x) for x in n])  # noqa: E731
    lf = container(
        feature("K", "QA_ROWS", values=array(7)),
        feature("A", "QA_ROWS_OF", type_="ARRAY<ROW(id BIGINT, x VARCHAR)>",
                sql=lit("[{'id': 1, 'x': 'a'}, {'id': 2, 'x': 'b'}]", "VARCHAR")),
        feature("B.b", "QA_ROWS_OF", type_="ARRAY<ROW(ID BIGINT, \"y z\" VARCHAR)>",
                sql=lit("[{'ID': 1, 'y z': 'p'}, {'ID': 1, 'y z': 'q'}]", "VARCHAR")),
        feature("M", "ARRAY_MERGE_JOIN_FN", type_="ARRAY<ROW(id BIGINT, x VARCHAR, \"y z\" VARCHAR)>",
                expressions=names("A", "B.b"), joined=ArrayExpr(value=[lit("ID", "VARCHAR")]), feature_keys=names("K")),
    )
    sql = translate(lf, ["K", "M"], finals=["K", "A", "B.b", "M"])
    assert "LEFT JOIN unnested_1 u1" in sql
    [(key, merged)] = duckdb_rows(sql)
    assert key == 7
    assert sorted((m["id"], m["x"], m["y z"]) for m in merged) == [(1, "a", "p"), (1, "a", "q"), (2, "b", None)]


def test_trino_unnest_rebuilds_the_row():
    lf = container(
        feature("arr", "QA_ROWS_OF", type_="ARRAY<ROW(a BIGINT, b VARCHAR)>", sql=lit("ARRAY[]", "VARCHAR")),
        feature("u", "UNNEST", type_="ROW(a BIGINT, b VARCHAR)", base="arr"),
    )
    sql = translate(lf, ["u"], language=L.TRINO)
    assert 'CROSS JOIN UNNEST("arr") AS t("a", "b")' in sql
    assert re.search(r'CAST\(ROW\("a", "b"\) AS ROW\("?a"? BIGINT, "?b"? VARCHAR\)\) AS "u"', sql), sql
    parse_sql(sql, "trino")


def test_array_mode_writes_element_wise_layers():
    lf = container(
        feature("x", "INPUT_TRANSFORM_L"),
        feature("y", "QA_MUL", a="x", b=lit(2)),
        feature("keep", "QA_GT", type_="BOOLEAN", a="y", b=lit(2)),
        options=["transform_a"],
    )
    sql = translate(lf, ["y"], where="keep", language=L.TRINO, features_non_affected=["carried.id"],
                    clauses={"limit": lit(3)})
    assert re.search(r"SELECT \*\s+FROM source_transform", sql)
    assert 'x -> x."keep"' in sql and '(x."x" * 2)' in sql
    assert re.search(r'"carried.id",\s+TRANSFORM\(\s*SLICE\(', sql), sql
    assert ") AS feature_transformed" in sql
    parse_sql(sql, "trino")


def test_array_mode_aggregate_folds_the_elements_by_key():
    lf = fold_graph()
    sql = translate(lf, ["s"], language=L.TRINO)
    assert "ARRAY[x.\"k\"]" in sql and "ARRAY[x.\"x\"]" in sql
    assert re.search(r'AS ROW\(\s*"k" VARCHAR, "s" DOUBLE\s*\)', sql), sql
    parse_sql(sql, "trino")


# ------------------------------------------------------------------ the standard CTE from a host's record

def test_standard_cte_columns_from_a_host_record_with_the_engines_writer_or_its_own():
    # a is first computed here (aliased), b in the layer before (a reference),
    # c only filters this layer (hidden): the separator follows a shown column
    # only when a shown column comes after it.
    from velmora._engine.components.translator.query import jexpr_factory, query_standard

    lf = container(feature("a", "QA_MUL", a=lit(2), b=lit(3)), feature("b", "QA_MUL", a=lit(4), b=lit(5)),
                   feature("c", "QA_MUL", a=lit(6), b=lit(7)), language=L.DUCKDB)
    first = {"a": 1, "b": 0, "c": 1}
    engine = jexpr_factory(lf, L.DUCKDB, [], first, L.DUCKDB)
    stage = QueryPlanStage(layer=1, layer_functions=["QA_MUL"], cte_type=C.STANDARD,
                           fields_or_features_to_compute=["a", "c"], fields_or_features_to_report=["b"])
    params = {"cte_prefix": "P_", "layer": 1, "last_layer": 2, "nodes": ArrayExpr(value=[ident("a"), ident("b"), ident("c")]),
              "where_by_layer": {1: ArrayExpr(value=[ident("c")])}, "layer_for_feature_min": first,
              "query_attributes": attributes(["a"]), "query_plan": [stage, stage], "local_features": lf,
              "wi": lambda name: f"[{name}]", "ne": lambda node: True}
    expected = ("P_1 AS (\nSELECT\n\n\t(2 * 3) AS [a], \n\n\n\t\"b\"\n\n\nFROM P_0\n"
                "WHERE \n        (6 * 7)\n), \n")
    for writer in (engine, lambda *args, **kwargs: engine(*args, **kwargs)):
        assert query_standard({**params, "jexpr": writer}, lf) == expected
