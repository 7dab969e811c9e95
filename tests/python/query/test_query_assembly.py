"""Query assembly end to end: plans laid out from hand-built, typed features,
written for every dialect, run on DuckDB and DataFusion and parsed by SQLGlot
for Trino and BigQuery."""

import json
import re

import pytest
import structlog
from query_support import array, attributes, container, feature, ident, lit, rows_graph, translate
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.query import (
    compute_query_plan_stage,
    create_query,
    get_where_by_layer,
    jexpr_factory,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.enums import DataTypeEnum
from velmora._engine.shared.context_state import get_output_data, set_output_data_stack
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException

# Feature names may hold these; a double quote is refused by the name check
# before any writer sees the name.
ODD_NAMES = ["VL.a.b", "VL.x/y", "VL.k:v", "VL.at@sign", "VL.hash#tag"]


def body(sql):
    """The text between the reference comments."""
    match = re.fullmatch(r"/\* START_OF_QUERY reference: (.*) \*/\n\n(.*)\n\n/\* END_OF_QUERY reference: \1 \*/\n",
                         sql, re.S)
    assert match, sql
    return match.group(2)


def test_standard_layers_and_final_select_run_on_duckdb_and_datafusion():
    sql = translate(rows_graph(), ["x", "y"], where="flag")
    text = body(sql)
    assert text.startswith("WITH\n")
    prefix = re.search(r"(CTE_[1-9A-HJKMNP-Z]{8}_)0 AS", text).group(1)
    assert f"FROM {prefix}1" in text and f"FROM {prefix}0" in text
    assert duckdb_rows(sql) == [(2, 20), (3, 30)]
    assert sorted(datafusion_rows(translate(rows_graph(), ["x", "y"], where="flag", language=L.DATAFUSION))) == [
        (2, 20), (3, 30)]


@pytest.mark.parametrize("language,dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_trino_and_bigquery_texts_parse(language, dialect):
    sql = translate(rows_graph(), ["x", "y"], where="flag", language=language,
                    clauses={"order_by": [ident("y")], "order_by_asc_desc": [lit("DESC", "KEYWORD")],
                             "order_by_nulls": [lit("LAST", "KEYWORD")], "limit": lit(5)})
    [statement] = parse_sql(sql, dialect)
    assert statement.find_all(__import__("sqlglot").exp.CTE)


def test_names_with_punctuation_survive_on_duckdb():
    for name in ODD_NAMES:
        sql = translate(rows_graph(x=name, y=name + ".y", flag=name + ".f"), [name, name + ".y"], where=name + ".f")
        assert duckdb_rows(sql) == [(2, 20), (3, 30)], sql


def test_filter_feature_is_hidden_unless_selected():
    hidden = body(translate(rows_graph(), ["x", "y"], where="flag"))
    assert '"flag"' not in hidden
    assert re.search(r'WHERE\s+\("x" > 1\)', hidden)
    shown = translate(rows_graph(), ["y", "flag"], where="flag", finals=["y", "flag", "x"])
    assert duckdb_rows(shown) == [(20, True), (30, True)]


def test_order_limit_offset_and_their_omission_under_transform_u():
    clauses = {"order_by": [ident("y")], "order_by_asc_desc": [lit("DESC", "KEYWORD")],
               "order_by_nulls": [Expression.Empty()], "limit": lit(2), "offset": lit(1)}
    sql = translate(rows_graph(), ["x", "y"], clauses=clauses)
    assert duckdb_rows(sql) == [(2, 20), (1, 10)]
    unlimited = translate(rows_graph(), ["x", "y"], clauses=clauses, options=["transform_u"])
    assert "LIMIT" not in unlimited and "OFFSET" not in unlimited


def test_reference_frames_and_final_header():
    sql = translate(rows_graph(), ["x", "y"], reference=None)
    assert sql.startswith("/* START_OF_QUERY reference: None */\n\n")
    assert sql.endswith("\n\n/* END_OF_QUERY reference: None */\n")
    assert "reference = None [final layer=2]\nCteTypeEnum.FINAL" in sql


def test_debug_comment_before_every_cte():
    sql = translate(rows_graph(), ["x", "y"], debug_mode=True)
    assert body(sql).count("stage.fields_or_features_to_compute = ") == 2
    assert "stage.layer_functions = ['QA_ROWS'] => CteTypeEnum.STANDARD" in sql
    assert duckdb_rows(sql) == [(1, 10), (2, 20), (3, 30)]
    assert "/*\n    reference" not in translate(rows_graph(), ["x", "y"])


def test_comment_text_cannot_close_its_comment():
    sql = translate(rows_graph(), ["x", "y"], debug_mode=True, reference="r */ SELECT 42 AS x; /* ")
    assert duckdb_rows(sql) == [(1, 10), (2, 20), (3, 30)]


def test_cte_prefix_follows_the_final_nodes_in_order():
    def prefix(finals):
        sql = translate(rows_graph(), ["x", "y"], finals=finals)
        return re.search(r"CTE_\w{8}_", sql).group(0)

    assert prefix(["x", "y"]) == prefix(["x", "y"])
    assert prefix(["x", "y"]) != prefix(["y", "x"])
    assert re.fullmatch(r"CTE_[123456789ABCDEFGHJKMNPQRSTUVWXYZ]{8}_", prefix(["x", "y"]))


def test_inline_expansion_types_and_try_jexpr():
    lf = container(
        feature("x", "QA_ROWS", values=array(4)),
        feature("big", "QA_TYPE", type_="DOUBLE", a="x"),
        feature("some", "QA_TRY", type_="VARCHAR", a=lit(7)),
        feature("none", "QA_TRY", type_="VARCHAR", a=Expression.Empty()),
    )
    sql = translate(lf, ["big", "some", "none"])
    assert duckdb_rows(sql) == [(4.0, "Some(7)", "None")]
    assert "CAST(UNNEST(ARRAY[4]) AS DOUBLE) AS \"big\"" in sql  # x is no column: written inline


@pytest.mark.parametrize("explicit,options,expected", [
    ([], {}, "(([1] * 2) + 1)"),
    ([], {"forced_explicit_nodes": ["y"]}, '("y" + 1)'),
    # Forced names and the wrapper reach the expansions nested inside.
    ([], {"forced_explicit_nodes": ["x"]}, '(("x" * 2) + 1)'),
    ([], {"forced_explicit_nodes": ["x"], "identifier_wrapper": lambda t: f"W({t})"}, '((W("x") * 2) + 1)'),
    (["x"], {}, '(("x" * 2) + 1)'),
    (["x"], {"check_explicit_node": False}, '(("x" * 2) + 1)'),
])
def test_jexpr_call_options_hold_through_nested_expansions(explicit, options, expected):
    lf = container(
        feature("x", "QA_ROWS_OF", sql=lit("[1]", "VARCHAR")),
        feature("y", "QA_MUL", a="x", b=lit(2)),
        feature("z", "QA_ADD", a="y", b=lit(1)),
        language=L.DUCKDB,
    )
    jexpr = jexpr_factory(lf, L.DUCKDB, explicit, None, L.DUCKDB, None)
    assert jexpr(ident("z"), **options) == expected


def test_parameter_function_of_an_inline_expansion():
    lf = container(
        feature("x", "QA_ROWS_OF", sql=lit("[1]", "VARCHAR")),
        feature("k", "QA_P_KEYWORD", a="x"),
        feature("bad", "QA_P_BARE", a="x"),
        language=L.DUCKDB,
    )
    jexpr = jexpr_factory(lf, L.DUCKDB, [], None, L.DUCKDB, None)
    assert jexpr(ident("k")) == "<function p> [1]"
    with pytest.raises(TypeError, match=r"^p\(\) missing 1 required positional argument: 'param_name'$"):
        jexpr(ident("bad"))


def test_queryplan_returns_the_plan_display_only():
    text = translate(rows_graph(), ["x", "y"], language=L.QUERYPLAN)
    assert text.startswith("\n\n        -- PARAMETERS\n") and "WITH" not in text
    assert "layer=1 layer_functions=['QA_MUL']" in text
    assert "query_plan" not in get_output_data().get("default", {})


def test_plan_stage_text_lists_names_as_the_host_repr_does():
    from velmora._engine.components.translator.query import QueryPlanStage
    from velmora._engine.shared.enums import CteTypeEnum

    names = ["F1", "a'b", 'c"d', "both'\"", "e\\f", "t\tab", "\u00e9", "\x7f", "", "it's \"x\""]
    stage = QueryPlanStage(layer=2, layer_functions=["ADD", "x'y"], cte_type=CteTypeEnum.STANDARD,
                           fields_or_features_to_compute=names, fields_or_features_to_report=[])
    assert str(stage) == (f"layer=2 layer_functions={['ADD', 'x' + chr(39) + 'y']!r} "
                          f"cte_type={CteTypeEnum.STANDARD!r} fields_or_features_to_compute={names!r} "
                          "fields_or_features_to_report=[]")


def test_queryplan_display_shows_features_as_their_json():
    # Texts to escape, a float and nested arrays in computed parameters, a
    # map with number keys (sorted as numbers) among a feature's fields.
    odd = feature("odd", "QA_TYPE", type_="VARCHAR", a=lit('é "q"\n\\ \U0001F600', "VARCHAR"))
    odd.meta = {10: "ten", 2: [1.5, float("inf")], 1: {}}
    nested = ArrayExpr(value=[array(1, 2), ArrayExpr(value=[])], type=None)
    lf = container(*rows_graph().values(), odd, feature("pair", "QA_ARRAY", values=nested),
                   feature("spare", "QA_ADD", a=lit(0.1, "DOUBLE"), b=lit(float("nan"), "DOUBLE")))
    text = translate(lf, ["y", "odd", "pair"], language=L.QUERYPLAN)

    def dumped(value):
        return json.dumps(value, sort_keys=True, indent=4)

    assert text.endswith("-- LOCAL FEATURES\n        " + dumped(lf.to_dict()) + "\n\n        ")
    for name in ("odd", "pair", "y"):
        params = {k: v.to_dict() for k, v in lf[name].params.items()}
        assert f"\n        {name} -> {lf[name].function}{dumped(params)}\n" in text
    assert "query_attributes = " + dumped(attributes(["y", "odd", "pair"]).to_dict()) + "\n" in text


def test_output_data_of_a_translation():
    translate(rows_graph(), ["x", "y"])
    data = get_output_data()
    outputs = data.get("unknown", data.get("", {})) if "default" not in data else data["default"]
    for name in ("nodes", "compute features per layer (create)", "local_features create_query",
                 "query_plan_to_display", "query_plan"):
        assert any(k.startswith(name) for k in outputs), (name, list(outputs))


@pytest.mark.parametrize("language,code,kind", [
    (L.SQL, "LANGUAGE-NOT-IMPLEMENTED", ApplicationException),
    (L.SNOWFLAKE, "LANGUAGE-NOT-IMPLEMENTED", ApplicationException),
    (L.OLVEX, "LANGUAGE-NOT-SUPPORTED", UserException),
])
def test_languages_refused(language, code, kind):
    with pytest.raises(kind) as error:
        translate(rows_graph(), ["x", "y"], language=language)
    assert error.value.code == code
    assert "<LanguageEnum." + language.name + ": '" in error.value.message


def test_graph_checks():
    with pytest.raises(ApplicationException) as error:
        create_query(None, rows_graph(), language=L.DUCKDB)
    assert error.value.code == "QUERY-ATTRIBUTES-NOT-SET"
    assert error.value.message == "query_attributes=None should not be None!"

    lf = rows_graph()
    lf["a"] = feature("a", "INPUT")
    lf["b"] = feature("b", "INPUT")
    set_output_data_stack("default")
    with pytest.raises(UserException) as error:
        translate(lf, ["y", "b", "a"])
    assert error.value.code == "NOT-VALID-FOR-EVALUATION"
    assert error.value.message.startswith("Features b, a should be bound to values using BIND_VALUE()")
    assert error.value.message.endswith("when evaluating the query with reference 'default'.")


def test_unresolved_macro_in_select_warns_and_goes_on():
    lf = rows_graph()
    lf["m"] = feature("m", "POTENTIAL_MACRO_OR_UDF", a="x")
    with structlog.testing.capture_logs() as logs, pytest.raises(ApplicationException) as error:
        translate(lf, ["m"])
    assert error.value.code == "JEXPR-CANNOT-FIND-TEMPLATE"  # the warning did not stop the translation
    assert [log["event"] for log in logs if log["log_level"] == "warning"] == [
        "Feature m cannot be returned in a select statement!"]


def test_jexpr_refuses_an_unimplemented_template_early():
    lf = rows_graph()
    lf["gone"] = feature("gone", "QA_MISSING", a="x")
    with pytest.raises(ApplicationException) as error:
        translate(lf, ["gone"])
    assert error.value.code == "EARLY-SQL-EVALUATION-FAILURE"
    assert error.value.message.startswith("SQL output for identifier='gone' will fail during SQL evaluation.")


def test_where_by_layer():
    empty = get_where_by_layer({"a": 0, "b": 2, "c": 1}, Expression.Empty(), None)
    assert list(empty) == [0, 2, 1] and all(e.is_empty() for e in empty.values())
    placed = get_where_by_layer({"a": 0, "f": 2, "c": 3}, ident("f"), None)
    assert [e.is_empty() for e in placed.values()] == [True, False, True]
    assert [x.get_value() for x in placed[2].get_inner_exprs()] == ["f"]
    assert all(e.is_empty() for e in get_where_by_layer({"a": 0}, ident("zzz"), None).values())
    with pytest.raises(ApplicationException) as error:
        get_where_by_layer({}, None, None)
    assert error.value.message == "where=None should be an Expr"


def test_long_chains_are_cut_into_layers_while_inline_nesting_stays_bounded():
    def chain(n, prefix="c"):
        features = [feature("x", "QA_ROWS", values=array(1))]
        features += [feature(f"{prefix}{i}", "QA_ADD", a="x" if i == 0 else f"{prefix}{i - 1}", b=lit(1))
                     for i in range(n)]
        return container(*features)

    assert duckdb_rows(translate(chain(300), ["c299"], finals=["c299", "x"])) == [(301,)]
    long = translate(chain(5000), ["c4999"], finals=["c4999", "x"])
    assert duckdb_rows(long) == [(5001,)]
    assert body(long).count(" AS (") > 5000 // 64
    # Parts of one formula are never given columns of their own: nested past
    # the bound, they are refused.
    with structlog.testing.capture_logs(), pytest.raises(UserException) as error:
        translate(chain(5000, "UNNAMED_FEATURE_"), ["UNNAMED_FEATURE_4999"], finals=["UNNAMED_FEATURE_4999", "x"])
    assert error.value.code == "JEXPR-NESTED-TOO-DEEPLY"


@pytest.mark.parametrize("clauses, packed", [
    ({}, [(1, 10), (2, 20), (3, 30)]),
    ({"order_by": ArrayExpr(value=[ident("y")]), "order_by_asc_desc": ArrayExpr(value=[Expression.Literal(
        "DESC", DataTypeEnum.KEYWORD)]), "order_by_nulls": ArrayExpr(value=[Expression.Empty()]), "limit": lit(2)},
     [(3, 30), (2, 20)]),
])
def test_the_correlated_wrapper_folds_the_rows_into_one_array(clauses, packed):
    lf = rows_graph()
    lf.set_options(["transform_c"])
    sql = translate(lf, ["x", "y"], reference="packed", clauses=clauses)
    assert sql.index("START_OF_QUERY") < sql.index("WITH TRANSFORMATION AS") < sql.index("END_OF_QUERY")
    [(rows,)] = duckdb_rows(sql)
    got = [(r["x"], r["y"]) for r in rows]
    assert (got if clauses else sorted(got)) == packed, sql
    lf = rows_graph()
    lf.set_options(["transform_c"])
    trino = translate(lf, ["x", "y"], language=L.TRINO, reference="packed", clauses=clauses)
    assert re.search(r"slice\(\s*array_agg\(\s*CAST\(ROW\(", trino), trino
    parse_sql(trino, "trino")
