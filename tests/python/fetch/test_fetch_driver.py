"""The fetch driver end to end: Olvex text, parsed and built into features,
translated for a dialect, and the SQL run (DuckDB, DataFusion) or parsed
(Trino, BigQuery); its refusals, its output levels and the query's inputs
and outputs."""

import pytest

from fetch_support import attributes, base, built, fetch, load_catalogue
from sql_support import datafusion_rows, duckdb_rows, parse_sql
from velmora._engine.components.translator.fetch import (
    FetchSqlQueryOutput,
    compute_sql_query_inputs_and_outputs,
    fetch_sql_query,
)
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException

load_catalogue()

# query -> the one row it returns, its columns in selection order.
ROWS = [
    ("SELECT 1 + 2 * 3 AS x, 10 / 4 AS y, 7 % 4 AS z", (7, 2.5, 3)),
    ("SELECT 2 > 1 AS a, 2 = 3 AS b, 1 <> 1 AS c, 2 >= 2 AND 3 < 1 AS d", (True, False, False, False)),
    ("SELECT CASE WHEN 1 > 2 THEN 'a' WHEN 2 > 1 THEN 'b' ELSE 'c' END AS c", ("b",)),
    ("SELECT CAST('12' AS BIGINT) + 1 AS n, CAST(3 AS VARCHAR) AS s", (13, "3")),
    ("SELECT IF(1 < 2, 10, 20) AS i, COALESCE(CAST(NULL AS BIGINT), 5) AS k", (10, 5)),
    ("WITH a := 2, b := a * 3 SELECT b + a AS c, b AS d", (8, 6)),
]


def selected_rows(rows, count):
    """The last `count` columns: the selection, after the unnamed features."""
    return [row[-count:] for row in rows]


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_duckdb_runs_the_translation(query, row):
    result = fetch(query, L.DUCKDB)
    assert selected_rows(duckdb_rows(result.query), len(row)) == [row], result.query


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_datafusion_runs_the_translation(query, row):
    result = fetch(query, L.DATAFUSION)
    assert selected_rows(datafusion_rows(result.query), len(row)) == [row], result.query


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
@pytest.mark.parametrize("query", [q for q, _ in ROWS])
def test_trino_and_bigquery_texts_parse(query, language, dialect):
    parse_sql(fetch(query, language).query, dialect)


# ------------------------------------------------------------------ refusals and output levels

def outputs(reference="default"):
    return dict(cs.get_output_data().get(reference, {}))


def open_levels(count):
    for i in range(count):
        cs.set_output_data_stack(f"l{i}")


@pytest.mark.parametrize("language, reference, code, message", [
    (None, "default", "LANGUAGE-REQUIRED", "Language must be provided"),
    (L.DUCKDB, None, "REFERENCE-REQUIRED", "Reference is required"),
    (L.SNOWFLAKE, "default", "SQLGLOT-LATE-TRANSLATION-NOT-IMPLEMENTED",
     "SQLGlot late translation not implemented yet: language_final=<LanguageEnum.SNOWFLAKE: 'SNOWFLAKE'> "
     "!= language=<LanguageEnum.TRINO: 'TRINO'>"),
])
def test_refusals_carry_code_and_message(language, reference, code, message):
    with pytest.raises(ApplicationException) as caught:
        fetch("SELECT 1 + 2 AS x", language, reference=reference)
    assert (caught.value.code, caught.value.message) == (code, message)
    if language is None or reference is None:
        assert cs.get_output_data_stack() in (None, [])  # refused before opening a level
    else:
        # The late refusal comes after the whole translation, as TRINO: every
        # snapshot is written, no query_sql, and the level stays open.
        assert cs.get_current_reference() == "default"
        assert "local_features_specific after rewrite_features_tables" in outputs()
        assert "query_sql" not in outputs()


@pytest.mark.parametrize("open_before, reference, passes", [
    (9, "r", True),      # ten parts
    (10, "r", False),    # eleven
    (8, "a.b", True),    # a dotted reference counts as two parts
    (9, "a.b", False),
])
def test_reference_depth_is_bounded(open_before, reference, passes):
    open_levels(open_before)
    if passes:
        assert fetch("SELECT 1 AS x", L.DUCKDB, reference=reference).query
        assert len(cs.get_output_data_stack()) == open_before  # its own level closed again
    else:
        with pytest.raises(ApplicationException) as caught:
            fetch("SELECT 1 AS x", L.DUCKDB, reference=reference)
        assert (caught.value.code, caught.value.message) == (
            "EXCEEDED-MAX-REFERENCE-RECURSION", "Reference cannot exceed 10 levels of recursion")
        assert len(cs.get_output_data_stack()) == open_before + 1


def test_outputs_written_in_order_and_inference_only():
    result = fetch("WITH a := 2 SELECT a * 3 AS b", L.DUCKDB, options=None, features_non_affected=None)
    written = [k for k in outputs() if k != "ast_layering_audit"]  # the layering's own
    chain = [k for k in written if k.startswith("local_features_specific after ")]
    assert written[0] == "fetch_sql_query: params" and written[-2:] == ["local_features fetch_sql_query final",
                                                                         "query_sql"]
    assert written[1] == "local_features_specific before rewrites" and len(chain) == 15  # 11 + 4, no transform_a
    assert outputs()["query_sql"] == result.query and outputs()["fetch_sql_query: params"]["features_non_affected"] == []
    assert result.outputs == [("B", "BIGINT")] and result.inputs == []

    cs.reset_context_state()
    only = fetch("WITH a := 2 SELECT a * 3 AS b", L.SNOWFLAKE, options=["inference_only"])
    assert only == FetchSqlQueryOutput(query="", inputs=[], outputs=[("B", "BIGINT")])
    assert [k for k in outputs() if k != "ast_layering_audit"] == ["fetch_sql_query: params"]


def test_selected_and_hidden_names_are_final_nodes_once():
    lf, _ = built("WITH a := 2 SELECT a * 3 AS b, b + 1 AS c")
    fetch_sql_query(attributes(["B", "C"], hidden=["C", "A"]), lf, language=L.DUCKDB, reference="default")
    assert list(lf.final_nodes) == ["B", "C", "A"]


@pytest.mark.parametrize("query, rewrite, function", [
    ("SELECT 1 AS x", "agg_transform_rewrite", None),
])
def test_a_rewrite_not_installed_refuses_what_needs_it(query, rewrite, function):
    options = ["transform_a"] if function is None else None
    with pytest.raises(ApplicationException) as caught:
        fetch(query, L.DUCKDB, options=options)
    assert caught.value.code == "REWRITE-NOT-AVAILABLE"
    assert caught.value.message.startswith(f"The rewrite {rewrite} is not available yet: ")
    if function:
        assert caught.value.message.endswith(f"feature {function}")


# ------------------------------------------------------------------ inputs and outputs

BINDINGS = ("WITH a := INPUT(BIGINT), b := INPUT(VARCHAR), c := INPUT(BIGINT), d := INPUT(BIGINT) "
            "SELECT a + d AS x, b AS y, c AS z "
            "FOR a := BIND_VALUE(1), (b, c) := BIND_VALUES(ARRAY[ROW('p', 15)]), d := BIND_VALUE(2)")


@pytest.mark.parametrize("language", [L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION])
def test_inputs_and_outputs_in_container_order(language):
    lf = base(built(BINDINGS)[0], language)
    single = [n for n, f in lf.items() if f.function == "BIND_VALUE"]
    result = compute_sql_query_inputs_and_outputs(attributes(["X", "Y", "MISSING", "X"]), lf)
    assert result.query == ""
    assert result.inputs == [(single[0], "BIGINT"), [("B", "VARCHAR"), ("C", "BIGINT")], (single[1], "BIGINT")]
    assert result.outputs == [("X", "BIGINT"), ("Y", "VARCHAR"), ("X", "BIGINT")]


def test_inference_only_reports_the_bindings():
    result = fetch(BINDINGS, L.DUCKDB, options=["inference_only"])
    assert result.query == "" and len(result.inputs) == 3 and result.outputs[1] == ("Y", "VARCHAR")


def test_bound_inputs_run_on_duckdb():
    result = fetch("WITH x := INPUT(BIGINT) SELECT x * 10 AS y FOR x := BIND_VALUES(ARRAY[1, 2, 3])", L.DUCKDB)
    assert sorted(duckdb_rows(result.query)) == [(10,), (20,), (30,)]
    assert result.inputs == [[("X", "BIGINT")]] and result.outputs == [("Y", "BIGINT")]
