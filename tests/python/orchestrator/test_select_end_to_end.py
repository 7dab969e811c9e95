"""SELECT statements end to end through the engine's entry: the SQL it writes
run on DuckDB and DataFusion and parsed as Trino and BigQuery, the clauses
of a statement, SELECT TRACE, FOR CROSS and the inputs of a query."""

import pyarrow as pa
import pytest
import structlog

from orchestrator_support import outputs, request
from sql_support import datafusion_rows, duckdb_rows, parse_sql, with_extract_field
from velmora._engine.components.actions.select_features import _expand_trace_features, select_features
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.shared import context_state as cs
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.utils import alphanum_hash

# query -> the one row it returns, its columns in selection order.
ROWS = [
    ("SELECT 1 + 2 * 3 AS x, 10 / 4 AS y, 7 % 4 AS z, (2 - 5) * 2 AS w", (7, 2.5, 3, -6)),
    ("SELECT 2 > 1 AS a, 2 = 3 AS b, 1 <> 1 AS c, 2 >= 2 AND 3 < 1 AS d, NOT (1 > 2) OR FALSE AS e",
     (True, False, False, False, True)),
    ("SELECT CASE WHEN 1 > 2 THEN 'a' WHEN 2 > 1 THEN 'b' ELSE 'c' END AS c", ("b",)),
    ("SELECT CAST('12' AS BIGINT) + 1 AS n, CAST(3 AS VARCHAR) AS s, CAST(7 AS DOUBLE) / 2 AS d", (13, "3", 3.5)),
    ("SELECT IF(1 < 2, 10, 20) AS i, COALESCE(CAST(NULL AS BIGINT), 5) AS k", (10, 5)),
    ("WITH a := 2, b := a * 3, c := b - a SELECT c * c AS d, b AS e", (16, 6)),
    ("WITH price := 12.5, qty := 4 SELECT price * qty AS total, 'it''s' AS quoted", (50.0, "it's")),
]


def selected(rows, count):
    """The last `count` columns: the selection, after the unnamed features."""
    return [row[-count:] for row in rows]


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_duckdb_runs_what_the_entry_writes(query, row):
    level = outputs(request(query, L.DUCKDB))
    assert selected(duckdb_rows(level["query_sql"]), len(row)) == [row], level["query_sql"]
    assert len(level["query_outputs"]) == len(row) and level["query_inputs"] == []


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_datafusion_runs_what_the_entry_writes(query, row):
    sql = outputs(request(query, L.DATAFUSION))["query_sql"]
    assert selected(datafusion_rows(sql), len(row)) == [row], sql


def test_datafusion_runs_rows_merged_and_fields_of_rows_with_the_functions_its_engine_provides():
    # MERGE and the field of a row are written with DataFusion's own
    # functions; an element field of an array of rows calls the EXTRACT_FIELD
    # that the engine running the SQL provides (README).
    sql = outputs(request("WITH r := MERGE(ROW(1 AS a, 2 AS b), ROW(3 AS c)) SELECT r, r[b] AS rb",
                          L.DATAFUSION))["query_sql"]
    assert selected(datafusion_rows(sql), 2) == [({"a": 1, "b": 2, "c": 3}, 2)], sql
    sql = outputs(request("WITH rs := ARRAY[ROW(1 AS a, 'x' AS b), ROW(3 AS a, 'y' AS b)] SELECT rs[b] AS x",
                          L.DATAFUSION))["query_sql"]
    ctx = with_extract_field(sql, {"a": pa.int64(), "b": pa.string()}, arrays=True)
    assert selected(datafusion_rows(sql, ctx), 1) == [(["x", "y"],)], sql


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
@pytest.mark.parametrize("query", [q for q, _ in ROWS])
def test_trino_and_bigquery_texts_parse(query, language, dialect):
    parse_sql(outputs(request(query, language))["query_sql"], dialect)


def test_the_outputs_carry_their_types():
    level = outputs(request("WITH a := 2 SELECT a * 3 AS b, 'x' AS s, 1 > 0 AS t"))
    assert level["query_outputs"] == [("B", "BIGINT"), ("S", "VARCHAR"), ("T", "BOOLEAN")]


# ------------------------------------------------------------------ clauses

def test_where_order_by_limit_and_offset_shape_the_query():
    query = ("WITH a := 5, b := a * 2 SELECT b AS c, a AS d WHERE b > 3 ORDER BY c DESC NULLS LAST, b "
             "LIMIT 1 OFFSET 0")
    level = outputs(request(query))
    qa = level["query_attributes"]
    hidden = [e.value for e in qa.select_hidden.value]
    assert hidden[1:] == ["C", "B"]  # the WHERE feature first, then ORDER BY, duplicates kept
    assert qa.where.value == hidden[0]
    assert [e.value for e in qa.order_by.value] == ["C", "B"]
    assert len(qa.order_by_asc_desc.value) == 2 and qa.limit is not None and qa.offset is not None
    assert selected(duckdb_rows(level["query_sql"]), 2) == [(10, 5)]


def test_a_select_without_clauses_has_an_empty_hidden_selection():
    level = outputs(request("SELECT 1 AS x"))
    qa = level["query_attributes"]
    assert qa.select_hidden.value == [] and str(qa.select_hidden.type) == "ARRAY<FEATURE>"
    for clause in ("where", "order_by", "order_by_asc_desc", "order_by_nulls", "limit", "offset"):
        assert type(getattr(qa, clause)).__name__ == "EmptyExpr", clause
    assert "trace_expanded_features" not in level


def test_select_trace_selects_the_named_upstream_chain_in_layer_order():
    level = outputs(request("WITH a := 1, b := a + 1, z := 5 SELECT TRACE b * z AS c"))
    assert level["trace_expanded_features"] == ["A", "Z", "B", "C"]
    assert [name for name, _ in level["query_outputs"]] == ["A", "Z", "B", "C"]
    assert duckdb_rows(level["query_sql"])[0][-4:] == (1, 5, 2, 10)


def feature(name, function, **params):
    return Feature(name=name, function=function, params={k: Expression.Identifier(v) for k, v in params.items()},
                   feature_type=deserialize_type("BIGINT"), dependencies={}, properties={})


def test_trace_refuses_a_chain_that_changes_row_granularity():
    lf = LocalFeatures({"A": feature("A", "INPUT"),
                        "UNNAMED_1": feature("UNNAMED_1", "UNNEST", base="A"),
                        "REVENUE": feature("REVENUE", "UNNEST", base="UNNAMED_1")})
    with pytest.raises(UserException) as caught:
        _expand_trace_features(["REVENUE"], lf)
    assert caught.value.code == "TRACE-UNSUPPORTED-GRANULARITY"
    assert caught.value.message == (
        "SELECT TRACE is not supported when the dependency chain includes aggregate or unnest features that change "
        "row granularity: (intermediate UNNEST dependency) (UNNEST), REVENUE (UNNEST)")


def test_trace_of_unnamed_features_only_returns_the_selection_received():
    lf = LocalFeatures({"UNNAMED_1": feature("UNNAMED_1", "INPUT")})
    selection = ["UNNAMED_1"]
    assert _expand_trace_features(selection, lf) == ["UNNAMED_1"]


def test_two_list_bindings_need_for_cross_and_then_cross():
    query = ("WITH a := INPUT(BIGINT), b := INPUT(BIGINT) SELECT a + b AS s "
             "FOR{cross} a := BIND_VALUES(ARRAY[1, 2]), b := BIND_VALUES(ARRAY[3, 30])")
    with pytest.raises(UserException) as caught:
        request(query.format(cross=""))
    assert caught.value.code == "FOR-CROSS-REQUIRED"
    level = outputs(request(query.format(cross=" CROSS")))
    assert sorted(row[-1] for row in duckdb_rows(level["query_sql"])) == [4, 5, 31, 32]
    # The translation joins the bindings into one table; the query still
    # takes each binding as its own input, as inference alone reports.
    inferred = outputs(request(query.format(cross=" CROSS"), options=["inference_only"]))
    assert level["query_inputs"] == inferred["query_inputs"] == [[("A", "BIGINT")], [("B", "BIGINT")]]


# A block of SQL is the user's own text: its doubled quote is SQL's escape and
# reaches the database as written, while the quoted string of the feature
# language beside it stands for one quote.
QUOTED_BLOCKS = {
    "bind sql": "BIND_SQL(SELECT 'a''b' AS x)",
    "bind sql alternatives": "BIND_SQL_OR(QUERY (SELECT 'a''b' AS x))",
    "bound columns from sql": "BIND_COLUMNS(x FROM SQL(SELECT 'a''b' AS x))",
}


@pytest.mark.parametrize("block", QUOTED_BLOCKS.values(), ids=QUOTED_BLOCKS.keys())
def test_a_doubled_quote_in_an_sql_block_reaches_the_database_as_written(block):
    sql = outputs(request(f"WITH x := INPUT(VARCHAR), same := x = 'a''b' SELECT x, same FOR x := {block}"))["query_sql"]
    assert selected(duckdb_rows(sql), 2) == [("a'b", True)], sql


def test_a_doubled_quote_in_a_using_query_is_read_by_the_nested_request():
    sql = outputs(request("WITH items := ARRAY[ROW(1 AS qty)] "
                          "SELECT TRANSFORM(items USING (SELECT 'it''s' AS said)) AS t"))["query_sql"]
    assert duckdb_rows(sql) == [([{"said": "it's"}],)], sql


def test_an_unnest_transform_runs_its_using_query_per_element_on_duckdb():
    sql = outputs(request("WITH items := ARRAY[ROW(1 AS qty, 2 AS price), ROW(3 AS qty, 4 AS price)] "
                          "SELECT TRANSFORM(items USING (SELECT qty * price AS amount)) AS t"))["query_sql"]
    (packed,), = duckdb_rows(sql)
    assert sorted(row["amount"] for row in packed) == [2, 12]


@pytest.mark.parametrize("cross", ["", " CROSS"])
def test_the_select_action_refuses_two_list_bindings_without_for_cross(cross):
    # The action alone, on a base typed as the pipeline leaves it: the base
    # chain of this build stops bound features before they reach the action.
    query = ("WITH a := INPUT(BIGINT), b := INPUT(BIGINT) SELECT a + b AS s "
             f"FOR{cross} a := BIND_VALUES(ARRAY[1, 2]), b := BIND_VALUES(ARRAY[3])")
    actions = sb.parse_actions(query, ParserOpts(debug=False)).unwrap()
    details = antlr.get_feature_details_from_antlr_actions(actions, {})
    cs.set_output_data_stack("default")
    base = details.local_features.clone()
    base.compute_local_features_base(L.DUCKDB)
    cs.set_local_features_base(base)
    run = lambda: select_features(actions, L.DUCKDB, details, options=["inference_only"], reference="default")  # noqa: E731
    if not cross:
        with pytest.raises(UserException) as caught:
            run()
        assert caught.value.code == "FOR-CROSS-REQUIRED"
        assert caught.value.message.startswith("The query contains 2 BIND_VALUES/BIND_COLUMNS bindings which ")
        return
    run()
    level = cs.get_output_data()["default"]
    assert level["query_outputs"] == [("S", "BIGINT")]
    assert level["query_inputs"] == [[("A", "BIGINT")], [("B", "BIGINT")]]


def test_transform_u_selects_every_input_for_a_star():
    level = outputs(request("WITH a := INPUT(BIGINT), b := INPUT(VARCHAR) SELECT *",
                            options=["transform_u", "inference_only"]))
    assert [name for name, _ in level["query_outputs"]] == ["A", "B"]
    assert level["query_sql"] == ""


def test_inference_only_reports_the_typed_outputs_without_sql():
    level = outputs(request("WITH a := 2 SELECT a * 3 AS b", options=["inference_only"]))
    assert level["query_sql"] == "" and level["query_outputs"] == [("B", "BIGINT")]


# ------------------------------------------------------------------ long chains and many features

# Olvex operator over the feature before, and the same step in Python. The
# second reads the feature before twice: written inline, a chain of them
# doubles its text at every step.
STEPS = [("{a} + 1", lambda a: a + 1), ("({a} * 2) - {a} + 3", lambda a: a * 2 - a + 3),
         ("{a} - 2", lambda a: a - 2)]
WIDE_STEPS = STEPS + [("IF({a} > 10, {a} - 10, {a} + 5)", lambda a: a - 10 if a > 10 else a + 5)]


def chain(n, selected, steps=STEPS):
    """A chain of n features, each reading the one before, over v := 7; the
    query text and each selected feature's value computed step by step."""
    values, a = [], 7
    for i in range(n):
        a = steps[i % len(steps)][1](a)
        values.append(a)
    formulas = ", ".join(f"f{i} := " + steps[i % len(steps)][0].format(a="v" if i == 0 else f"f{i - 1}")
                         for i in range(n))
    query = f"WITH v := 7, {formulas} SELECT " + ", ".join(f"f{i}" for i in selected)
    return query, tuple(values[i] for i in selected)


@pytest.mark.parametrize("n", [600])
def test_a_long_chain_is_written_in_layers_and_runs_everywhere(n):
    # Far longer than a column may nest: the chain comes out as a series of
    # layers, and a feature from its middle can be selected beside its end.
    query, row = chain(n, [n // 2, n - 1])
    sql = outputs(request(query))["query_sql"]
    assert selected(duckdb_rows(sql), 2) == [row]
    assert sql.count(" AS (") > n // 64 and len(sql) < 2000 * n
    assert selected(datafusion_rows(outputs(request(query, L.DATAFUSION))["query_sql"]), 2) == [row]
    for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


def test_a_short_chain_stays_in_one_column():
    query, row = chain(40, [39], steps=[STEPS[0], STEPS[2]])
    sql = outputs(request(query))["query_sql"]
    assert selected(duckdb_rows(sql), 1) == [row]
    assert sql.count(" AS (") == 1, sql


def test_nesting_inside_one_formula_stays_bounded():
    # Unlike a chain of features, one formula nested this deep is refused with a code.
    formula = "v"
    for _ in range(1200):
        formula = f"({formula} + 1)"
    with structlog.testing.capture_logs() as logs:
        with pytest.raises(UserException) as error:
            request(f"WITH v := 7, x := {formula} SELECT x")
    assert error.value.code == "JEXPR-NESTED-TOO-DEEPLY"
    # The error passes out through every nested rendering: it is logged once.
    assert [r["event"] for r in logs].count("Error rendering template") == 1
    assert error.value.message.startswith("Writing feature 'X' nests more than 400 expressions"), error.value.message
    # The place of the part that went too deep, inside the formula.
    start = len("WITH v := 7, x := ")
    assert [(loc.line, start < loc.column <= start + len(formula)) for loc in error.value.location] == [(1, True)] * 2


@pytest.mark.parametrize("query, written", [
    ("SELECT y := CAST(x AS {t}) FOR x := INPUT(BIGINT)", "{t}"),
    ("SELECT y := x FOR x := INPUT({t})", "{t}"),
    ("SELECT y := {a}", "{a}"),
])
def test_types_nested_too_deeply_are_refused_where_they_are_written(query, written):
    t = "ARRAY<" * 1001 + "BIGINT" + ">" * 1001
    a = "ARRAY[" * 1001 + "1" + "]" * 1001
    text = query.format(t=t, a=a)
    with pytest.raises(ApplicationException) as error:
        request(text)
    assert error.value.code == "TYPE-NESTED-TOO-DEEPLY"
    start = text.index(written.format(t=t, a=a)) + 1
    end = start + len(written.format(t=t, a=a))
    assert [(loc.line, start <= loc.column <= end) for loc in error.value.location] == [(1, True)] * 2


def test_many_features_over_one_value_each_keep_their_own_value():
    n = 600
    formulas = [WIDE_STEPS[i % len(WIDE_STEPS)] for i in range(n)]
    query = ("WITH v := 7, " + ", ".join(f"g{i} := " + f.format(a="v") for i, (f, _) in enumerate(formulas))
             + " SELECT " + ", ".join(f"g{i}" for i in range(n)))
    level = outputs(request(query))
    assert selected(duckdb_rows(level["query_sql"]), n) == [tuple(step(7) for _, step in formulas)]
    assert [name for name, _ in level["query_outputs"]] == [f"G{i}" for i in range(n)]


def test_two_literals_whose_positions_hash_alike_keep_their_own_values():
    # Node ids are short hashes of positions: these two literal positions
    # give the same one, so without care one literal's record takes the
    # other's place and the query returns a wrong value.
    (line_a, column_a), (line_b, column_b) = (786, 96), (2772, 143)
    assert alphanum_hash(f"rule-{line_a}-{column_a}-{line_a}-{column_a}") == \
        alphanum_hash(f"rule-{line_b}-{column_b}-{line_b}-{column_b}")
    lines = [""] * line_b
    lines[0] = "WITH"
    lines[line_a - 1] = "a :=".ljust(column_a) + "111,"
    lines[line_b - 1] = "b :=".ljust(column_b) + "222"
    query = "\n".join(lines) + "\nSELECT a, b"
    literals = [r for r in sb.parse_actions(query, ParserOpts()).unwrap().actions[0].data["features"]
                if r["function"] == "FEATURE_LITERAL"]
    assert [(r["value"], r["start_line"], r["start_column"]) for r in literals] == [
        ("111", line_a, column_a), ("222", line_b, column_b)]
    assert len({r["feature_name"] for r in literals}) == 2
    # The first position met keeps the hash of its position.
    assert literals[0]["feature_name"] == "ID_" + alphanum_hash(f"rule-{line_a}-{column_a}-{line_a}-{column_a}")
    level = outputs(request(query))
    assert selected(duckdb_rows(level["query_sql"]), 2) == [(111, 222)]
