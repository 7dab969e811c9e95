"""The window entries: the module's seventy entries and its generators, and
every window function's SQL in seven OVER shapes over a small table (ties,
NULLs, a one-row partition, a partition of one y), run on DuckDB, on
DataFusion and, moved to DuckDB by SQLGlot, in its BigQuery form, against
the function written by hand in DuckDB's own SQL; Trino parsed."""

import math

import pytest
from catalogue_support import EMPTY, Sql, recorded_import, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql
from sqlglot import transpile

from velmora._engine.components.translator.functions.sql import window
from velmora._engine.datamodel.functions.metadata import Tag
from velmora._engine.shared.enums import EvaluationModeEnum as E
from velmora._engine.shared.enums import InferenceModeEnum
from velmora._engine.shared.enums import LanguageEnum as L

NAMES = ["LEAD", "LAG", "RANK", "RANK_DENSE", "SUM", "AVG", "MIN", "MAX", "COUNT", "ROW_NUMBER", "FIRST_VALUE",
         "LAST_VALUE", "NTILE", "ANY_VALUE", "APPROX_DISTINCT", "ARRAY_AGG", "BOOL_AND", "BOOL_OR", "COUNT_DISTINCT",
         "COUNT_IF", "MIN_BY", "MAX_BY", "STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP", "CORR", "COVAR_POP",
         "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2", "PERCENT_RANK", "CUME_DIST", "NTH_VALUE"]


def test_the_module_registers_its_seventy_entries_in_order_once(monkeypatch):
    _, recorder = recorded_import(monkeypatch, "sql.window")
    expected = [(f"wf_{n.lower()}_{kind}", f"WF_{n}" + ("_OP" if kind == "operator" else ""))
                for n in NAMES for kind in ("operator", "function")]
    assert [(builder, config.name) for builder, config in recorder.builders] == expected
    functions = [config for builder, config in recorder.builders if builder.endswith("_function")]
    for config in functions:
        assert list(config.templates) == [L.TRINO, L.DUCKDB, L.BIGQUERY, L.DATAFUSION], config.name
        assert config.positions == window.generate_positions(config.name)
        assert config.evaluation_mode == [E.DYNAMIC_ARRAY] * 5 + [E.DYNAMIC_FULL] * 5
        assert config.inference_mode == InferenceModeEnum.DYNAMIC and not config.signatures
        assert config.doc.tags == frozenset({Tag.SKIP_DOC_GENERATION})
    assert [(c.name, c.aliases) for c in functions if c.aliases] == [("WF_ANY_VALUE", ["WF_ARBITRARY"])]


def test_names_diagrams_and_documented_signatures():
    assert window.get_window_display_name("WF_RANK_DENSE") == "DENSE_RANK() OVER ..."
    assert window.get_window_display_name("WF_MIN_BY") == "MIN_BY() OVER ..."
    assert window.generate_window_function_template("WF_RANK_DENSE", L.DUCKDB).count("DENSE_RANK() OVER (") == 1
    assert window.generate_window_function_template("WF_SUM", L.SNOWFLAKE) == ""
    dense = window.generate_window_function_railroad("WF_DENSE_RANK")
    assert dense == ('\nDiagram(\n  Sequence(\n    Terminal("DENSE_RANK"),\n    Terminal("("),Terminal(")"),\n'
                     '    Terminal("OVER"),\n    Terminal("("),\n    NonTerminal("over_clause"),\n    Terminal(")"),\n  )\n)')
    assert "Terminal(\"CORR\"),\n    Terminal(\"(\"),NonTerminal('expr_y'), Terminal(','), NonTerminal('expr_x'),Terminal" \
        in window.generate_window_function_railroad("WF_CORR")

    def documented(function, *args):
        (signature,) = window.generate_doc_signatures(function, *args)
        params = [(p.name, p.type, p.description, p.optional) for p in signature.parameters]
        return params, (signature.return_type.type, signature.return_type.description)

    over = ("over_clause", "OVER CLAUSE", "OVER (PARTITION BY ... ORDER BY ... [FRAME ...])", False)
    assert documented("WF_LAG", "VARCHAR", "r", "Value") == (
        [("expr", "EXPRESSION", "Value", False), ("offset", "BIGINT", "Offset to lead/lag", True),
         ("default_value", "EXPRESSION", "Default value if offset is out of bounds", True), over], ("VARCHAR", "r"))
    assert documented("WF_FIRST_VALUE", None, None, "ignored") == (
        [("expr", "EXPRESSION", "Expression to get the first/last value of", False), over],
        ("EXPRESSION", "Result of the window function"))
    assert documented("WF_SUM", "", "", "")[0][0] == ("expr", "EXPRESSION", "Expression to evaluate", False)
    assert documented("WF_CUME_DIST")[0] == [over]
    assert window.generate_positions("NOT_A_WINDOW") == [
        "expressions", "partition_by", "order_by", "order_by_asc_desc", "order_by_nulls", "frame_type", "frame_begin",
        "frame_begin_expr", "frame_end", "frame_end_expr"]
    with pytest.raises(ValueError, match="^Unknown regression window function: WF_CORR$"):
        window.generate_regr_window_templates_bigquery("WF_CORR")
    with pytest.raises(TypeError, match="must be str"):
        window.generate_window_function_railroad(1)


# ------------------------------------------------------------------ on engines

# id, g, t, x, y: a tie on t and a NULL x in partition 1, a NULL t in 2, a
# one-row partition 3, one y in partition 4.
ROWS = [(1, 1, 1, 10, 1), (2, 1, 2, None, 2), (3, 1, 2, 30, 3), (4, 1, 4, 40, 5), (5, 2, 1, 5, 1), (6, 2, None, 6, 2),
        (7, 2, 3, 6, 3), (8, 3, 1, 7, 7), (9, 4, 1, 2, 4), (10, 4, 2, 3, 4)]


def _value(v, double=False):
    return "NULL" if v is None else (f"{v}e0" if double else str(v))


TABLE = ("(SELECT *, x > 6 AS b FROM (VALUES " +
         ", ".join(f"({i}, {g}, {_value(t)}, {_value(x, True)}, {_value(y, True)})" for i, g, t, x, y in ROWS) +
         ") AS v(id, g, t, x, y)) AS w")

ID, G, T = Sql("id", type="BIGINT"), Sql("g", type="BIGINT"), Sql("t", type="BIGINT")
X, Y, B = Sql("x", type="DOUBLE"), Sql("y", type="DOUBLE"), Sql("b", type="BOOLEAN")
KEY = Sql("CASE WHEN id = 5 THEN NULL ELSE y * 10 + id END", type="DOUBLE")


def word(text):
    return Sql(f"'{text}'", value=text)


def keys(*items):
    """ORDER BY keys as (stand-in, direction or None, null ordering or None)."""
    return {"order_by": Sql.array([k for k, _, _ in items]),
            "order_by_asc_desc": Sql.array([word(d) if d else EMPTY for _, d, _ in items]),
            "order_by_nulls": Sql.array([word(n) if n else EMPTY for _, _, n in items])}


def frame(unit, begin, end=None):
    """A frame; a bound is a word or (offset, word)."""
    out = {"frame_type": word(unit)}
    for name, bound in (("frame_begin", begin), ("frame_end", end)):
        if isinstance(bound, tuple):
            out[name + "_expr"], bound = Sql(bound[0]), bound[1]
        if bound:
            out[name] = word(bound)
    return out


PARTITION = {"partition_by": Sql.array([G])}

# name, positions, the same window in DuckDB's SQL, whether it orders every
# row of a partition, whether BigQuery has it
SHAPES = [
    ("empty", {}, "()", False, True),
    ("partition", PARTITION, "(PARTITION BY g)", False, True),
    ("ordered", {**PARTITION, **keys((T, None, None), (ID, None, None))}, "(PARTITION BY g ORDER BY t, id)", True, True),
    ("descending_rows", {**PARTITION, **keys((T, "DESC", None), (ID, None, None)),
                         **frame("ROWS", ("1", "PRECEDING"), "CURRENT ROW")},
     "(PARTITION BY g ORDER BY t DESC NULLS LAST, id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW)", True, True),
    ("nulls_first_range", {**keys((T, None, "FIRST")), **frame("RANGE", ("1", "PRECEDING"), ("1", "FOLLOWING"))},
     "(ORDER BY t NULLS FIRST RANGE BETWEEN 1 PRECEDING AND 1 FOLLOWING)", False, True),
    ("groups", {**PARTITION, **keys((T, None, None)), **frame("GROUPS", ("1", "PRECEDING"), "CURRENT ROW")},
     "(PARTITION BY g ORDER BY t GROUPS BETWEEN 1 PRECEDING AND CURRENT ROW)", False, False),
    ("descending_nulls_first", {**PARTITION, **keys((T, "desc", "first"), (ID, "asc", "last")),
                                **frame("rows", "unbounded preceding", ("1", "following"))},
     "(PARTITION BY g ORDER BY t DESC NULLS FIRST, id ROWS BETWEEN UNBOUNDED PRECEDING AND 1 FOLLOWING)", True, True),
]


def stat(name):
    """A two-variable statistic as documented: NULL below two pairs, and
    where DuckDB answers NaN (every x, or for CORR every y, the same)."""
    return (name, [Y, X], f"{name}(y, x)", "DOUBLE", False)


# name, arguments, the call in DuckDB's SQL, result type, whether the
# result depends on the order of the rows inside the frame
FUNCTIONS = [
    ("LEAD", [X, Sql("2"), Sql("-1e0")], "LEAD(x, 2, -1e0)", "DOUBLE", True),
    ("LAG", [X], "LAG(x)", "DOUBLE", True),
    ("RANK", [], "RANK()", "BIGINT", False),
    ("RANK_DENSE", [], "DENSE_RANK()", "BIGINT", False),
    ("SUM", [X], "SUM(x)", "DOUBLE", False),
    ("AVG", [X], "AVG(x)", "DOUBLE", False),
    ("MIN", [X], "MIN(x)", "DOUBLE", False),
    ("MAX", [X], "MAX(x)", "DOUBLE", False),
    ("COUNT", [X], "COUNT(x)", "BIGINT", False),
    ("ROW_NUMBER", [], "ROW_NUMBER()", "BIGINT", True),
    ("FIRST_VALUE", [X], "FIRST_VALUE(x)", "DOUBLE", True),
    ("LAST_VALUE", [X], "LAST_VALUE(x)", "DOUBLE", True),
    ("NTILE", [Sql("3")], "NTILE(3)", "BIGINT", True),
    # Some value of the frame that is not NULL: here 1 where the frame has one.
    ("ANY_VALUE", [Sql("x * 0 + 1", type="DOUBLE")], "MIN(x * 0 + 1)", "DOUBLE", False),
    ("APPROX_DISTINCT", [X], "COUNT(DISTINCT x)", "BIGINT", False),
    ("ARRAY_AGG", [X], "ARRAY_AGG(x)", "ARRAY<DOUBLE>", True),
    ("BOOL_AND", [B], "BOOL_AND(b)", "BOOLEAN", False),
    ("BOOL_OR", [B], "BOOL_OR(b)", "BOOLEAN", False),
    ("COUNT_DISTINCT", [X], "COUNT(DISTINCT x)", "BIGINT", False),
    ("COUNT_IF", [Sql("x > 6")], "COUNT(CASE WHEN x > 6 THEN 1 END)", "BIGINT", False),
    # The value at the extreme key, a NULL value included, NULL keys left out.
    ("MIN_BY", [X, KEY], f"(ARRAY_AGG(x ORDER BY {KEY.sql}) FILTER (WHERE {KEY.sql} IS NOT NULL) OVER {{w}})[1]",
     "DOUBLE", False),
    ("MAX_BY", [X, KEY], f"(ARRAY_AGG(x ORDER BY {KEY.sql} DESC) FILTER (WHERE {KEY.sql} IS NOT NULL) OVER {{w}})[1]",
     "DOUBLE", False),
    ("STDDEV_POP", [X], "STDDEV_POP(x)", "DOUBLE", False),
    ("STDDEV_SAMP", [X], "STDDEV_SAMP(x)", "DOUBLE", False),
    ("VAR_POP", [X], "VAR_POP(x)", "DOUBLE", False),
    ("VAR_SAMP", [X], "VAR_SAMP(x)", "DOUBLE", False),
    *[stat(n) for n in ("CORR", "COVAR_POP", "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2")],
    ("PERCENT_RANK", [], "PERCENT_RANK()", "DOUBLE", False),
    ("CUME_DIST", [], "CUME_DIST()", "DOUBLE", False),
    ("NTH_VALUE", [X, Sql("2")], "NTH_VALUE(x, 2)", "DOUBLE", True),
]
TWO_SIDED = {"CORR", "COVAR_POP", "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"}
NEEDS_ORDER_ON_BIGQUERY = {"LEAD", "LAG", "RANK", "RANK_DENSE", "NTILE", "PERCENT_RANK", "CUME_DIST", "FIRST_VALUE",
                           "LAST_VALUE", "NTH_VALUE"}


def expected(name, call, over):
    """The hand-written window's values by id."""
    text = call.replace("{w}", over) if "{w}" in call else f"{call} OVER {over}"
    if name not in TWO_SIDED:
        return duckdb_rows(f"SELECT id, {text} FROM {TABLE} ORDER BY id")
    pairs = "COUNT(CASE WHEN x IS NOT NULL AND y IS NOT NULL THEN 1 END) OVER " + over
    return [(i, None if n < 2 or v is None or math.isnan(v) else v)
            for i, v, n in duckdb_rows(f"SELECT id, {text}, {pairs} FROM {TABLE} ORDER BY id")]


def same(got, want, approximate=False):
    if isinstance(want, (list, tuple)):
        return (isinstance(got, (list, tuple)) and len(got) == len(want) and
                all(same(g, w, approximate) for g, w in zip(got, want)))
    if approximate:  # an estimate of a count: within HyperLogLog's error
        return abs(got - want) <= max(1, 0.05 * want)
    if isinstance(want, float) or isinstance(got, float):
        return (got is not None and want is not None and not math.isnan(got) and
                math.isclose(got, want, rel_tol=1e-9, abs_tol=1e-9))
    return got == want


def window_sql(name, args, type_, positions, language):
    config = getattr(window, f"wf_{name.lower()}_function")()
    sql = render(config, language, identifier="F", feature_types={"F": type_},
                 expressions=Sql.array(args), **positions)
    return f"SELECT id, {sql} FROM {TABLE} ORDER BY id"


RUNS = [pytest.param(f, s, id=f"{f[0].lower()}-{s[0]}") for f in FUNCTIONS for s in SHAPES if s[3] or not f[4]]


@pytest.mark.parametrize("function, shape", RUNS)
def test_every_window_function_in_every_over_shape(function, shape):
    name, args, call, type_, _ = function
    _, positions, over, ordered, on_bigquery = shape
    want = expected(name, call, over)
    runs = [("duckdb", duckdb_rows)]
    if name not in ("MIN_BY", "MAX_BY"):  # no by-key window there
        runs.append(("datafusion", datafusion_rows))
    for language, run in runs:
        sql = window_sql(name, args, type_, positions, language)
        got = run(sql)
        assert same(got, want, name == "APPROX_DISTINCT"), (language, sql, got, want)
    parse_sql(window_sql(name, args, type_, positions, "trino"), "trino")
    if (not on_bigquery or name in ("MIN_BY", "MAX_BY") or
            (name in ("COUNT_DISTINCT", "APPROX_DISTINCT") and "order_by" in positions) or
            (name in NEEDS_ORDER_ON_BIGQUERY and "order_by" not in positions)):
        return
    # BigQuery writes no NULLS FIRST or LAST in a window: moved to DuckDB,
    # its own placement of NULLs comes along and its text gives the same rows.
    sql = window_sql(name, args, type_, positions, "bigquery")
    parse_sql(sql, "bigquery")
    got = duckdb_rows(transpile(sql, read="bigquery", write="duckdb")[0])
    assert same(got, want), (sql, got, want)


def test_every_order_key_is_written_whatever_the_directions_given():
    # Fewer directions and null orderings than keys, or none at all: every
    # key is written, with the placement of NULLs of the language.
    config = window.wf_row_number_function()
    for given, first_key in (({"order_by_asc_desc": Sql.array([word("DESC")]), "order_by_nulls": EMPTY}, "t DESC"),
                             ({}, "t")):
        positions = {"order_by": Sql.array([T, ID]), **given}
        for language in ("duckdb", "datafusion"):
            sql = render(config, language, identifier="F", feature_types={"F": "BIGINT"}, **positions)
            assert "ORDER BY )" not in sql and sql.count("NULLS LAST") == 2, sql
        want = duckdb_rows(f"SELECT id, ROW_NUMBER() OVER (ORDER BY {first_key} NULLS LAST, id) FROM {TABLE} ORDER BY id")
        sql = render(config, "datafusion", identifier="F", feature_types={"F": "BIGINT"}, **positions)
        assert datafusion_rows(f"SELECT id, {sql} FROM {TABLE} ORDER BY id") == want, sql


def test_frame_words_come_from_the_table_not_the_call():
    # A word that is no frame word writes nothing of its own into the SQL
    # (type inference refuses the call before it gets there).
    config = window.wf_sum_function()
    spliced = ") AS r, (SELECT version()) AS leaked, SUM(x) OVER ("
    sql = render(config, "duckdb", identifier="F", feature_types={"F": "DOUBLE"}, expressions=Sql.array([X]),
                 **keys((T, "DESC) , (SELECT 1", "LAST ) --")), **frame("RoWs", spliced, "Current Row"))
    assert "version" not in sql and "SELECT 1" not in sql and "--" not in sql
    assert "ROWS " in sql and "AND CURRENT ROW)" in sql
