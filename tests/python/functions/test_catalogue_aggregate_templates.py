"""The aggregate entries: the generated templates and railroads, the signature
tables, the pairs of entries, and every aggregate's SQL run with and without
its filter over a small table on DuckDB and DataFusion (Trino and BigQuery
parsed)."""

import math
import statistics

import pytest
from catalogue_support import Sql, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql
from sqlglot import transpile

from velmora._engine.components.translator.functions.sql import aggregate
from velmora._engine.datamodel.functions.metadata import Tag
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import EvaluationModeEnum as E
from velmora._engine.shared.enums import LanguageEnum as L

# x = 1..6, v = 10 * x, y = x * x; the filter keeps x = 2, 3, 4.
XS, KEPT = list(range(1, 7)), [2, 3, 4]
TABLE = "(VALUES " + ", ".join(f"({x}, {10 * x}, {x * x}, {str(x in KEPT).upper()})" for x in XS) + ") AS t(x, v, y, c)"

X, V, Y, COND = Sql("x", type="BIGINT"), Sql("v", type="BIGINT"), Sql("y", type="BIGINT"), Sql("c", type="BOOLEAN")
DX, DY = Sql("CAST(x AS DOUBLE)", type="DOUBLE"), Sql("CAST(y AS DOUBLE)", type="DOUBLE")


def regression(xs):
    """corr, population and sample covariance, slope, intercept and R² of y = x² over xs."""
    ys = [x * x for x in xs]
    n, sample = len(xs), statistics.covariance(xs, ys)
    slope, intercept = statistics.linear_regression(xs, ys)
    corr = statistics.correlation(xs, ys)
    return {"corr": corr, "covar_pop": sample * (n - 1) / n, "covar_samp": sample, "regr_slope": slope,
            "regr_intercept": intercept, "regr_r2": corr * corr}


WHOLE, FILTERED = regression(XS), regression(KEPT)
YX = {"expr_y": Y, "expr_x": X}

# builder, arguments, result type, value over every row, value over the filtered rows
CASES = [
    ("sum", {"expr": X}, "BIGINT", 21, 9),
    ("avg", {"expr": X}, "DOUBLE", 3.5, 3.0),
    ("count", {"expr": X}, "BIGINT", 6, 3),
    ("count_if", {"expr": Sql("x % 2 = 0")}, "BIGINT", 3, 2),
    ("count_distinct", {"expr": Sql("x % 4")}, "BIGINT", 4, 3),
    ("max", {"expr": X}, "BIGINT", 6, 4),
    ("min", {"expr": X}, "BIGINT", 1, 2),
    ("bool_and", {"expr": Sql("x > 1")}, "BOOLEAN", False, True),
    ("bool_or", {"expr": Sql("x = 1")}, "BOOLEAN", True, False),
    ("max_by", {"expr": V, "expr_min_max": X}, "BIGINT", 60, 40),
    ("min_by", {"expr": V, "expr_min_max": X}, "BIGINT", 10, 20),
    ("approx_distinct", {"expr": X}, "BIGINT", 6, 3),
    ("stddev_pop", {"expr": X}, "DOUBLE", math.sqrt(35 / 12), math.sqrt(2 / 3)),
    ("stddev_samp", {"expr": X}, "DOUBLE", math.sqrt(3.5), 1.0),
    ("var_pop", {"expr": X}, "DOUBLE", 35 / 12, 2 / 3),
    ("var_samp", {"expr": X}, "DOUBLE", 3.5, 1.0),
    ("any_value", {"expr": Sql("x > 0")}, "BOOLEAN", True, True),
    *[(name, YX, "DOUBLE", WHOLE[name], FILTERED[name]) for name in WHOLE],
    # DOUBLE values take the texts that keep NaN and infinities out.
    ("stddev_samp", {"expr": DX}, "DOUBLE", math.sqrt(3.5), 1.0),
    ("var_pop", {"expr": DX}, "DOUBLE", 35 / 12, 2 / 3),
    *[(name, {"expr_y": DY, "expr_x": DX}, "DOUBLE", WHOLE[name], FILTERED[name])
      for name in ("corr", "regr_slope", "regr_intercept", "regr_r2")],
]

# DataFusion has no MAX_BY or MIN_BY: their texts there order the values by
# the key, under a FILTER that leaves out the rows without one.
ORDERED_IN_DATAFUSION = {"max_by", "min_by"}


def aggregate_sql(builder, language, args, type_, filtered):
    config = getattr(aggregate, f"{builder}_function")()
    where = {"where": COND} if filtered else {}
    sql = render(config, language, identifier="F", feature_types={"F": type_}, **args, **where)
    return f"SELECT {sql} FROM {TABLE}"


def same(actual, expected):
    if isinstance(expected, float):
        return math.isclose(actual, expected, rel_tol=1e-9)
    return actual == expected and type(actual) is type(expected)


@pytest.mark.parametrize("builder, args, type_, whole, filtered", CASES,
                         ids=[c[0] + ("_double" if c[1] in ({"expr": DX}, {"expr_y": DY, "expr_x": DX}) else "") for c in CASES])
def test_every_aggregate_with_and_without_its_filter(builder, args, type_, whole, filtered):
    for with_filter, expected in ((False, whole), (True, filtered)):
        sql = aggregate_sql(builder, "duckdb", args, type_, with_filter)
        assert same(duckdb_rows(sql)[0][0], expected), sql
        parse_sql(aggregate_sql(builder, "trino", args, type_, with_filter), "trino")
        # BigQuery has no FILTER clause: its text, moved to DuckDB, gives the same value.
        sql = aggregate_sql(builder, "bigquery", args, type_, with_filter)
        parse_sql(sql, "bigquery")
        assert "FILTER" not in sql
        assert same(duckdb_rows(transpile(sql, read="bigquery", write="duckdb")[0])[0][0], expected), sql
        sql = aggregate_sql(builder, "datafusion", args, type_, with_filter)
        if builder not in ORDERED_IN_DATAFUSION:
            assert "FILTER" not in sql
        assert same(datafusion_rows(sql)[0][0], expected), sql


# builder, arguments, result type, the documented value over no value: a
# FILTER that keeps no row, or only NULLs (which the aggregates skip).
EMPTY = [
    ("bool_and", {"expr": Sql("x > 1")}, "BOOLEAN", True),
    ("bool_or", {"expr": Sql("x = 1")}, "BOOLEAN", False),
    ("count", {"expr": X}, "BIGINT", 0),
    ("count_if", {"expr": Sql("x = 1")}, "BIGINT", 0),
    ("sum", {"expr": X}, "BIGINT", None),
    ("max", {"expr": X}, "BIGINT", None),
]


@pytest.mark.parametrize("builder, args, type_, expected", EMPTY, ids=[c[0] for c in EMPTY])
def test_every_aggregate_over_no_value(builder, args, type_, expected):
    config = getattr(aggregate, f"{builder}_function")()
    only_nulls = {name: Sql(f"CASE WHEN x > 100 THEN {arg.sql} END", type=arg.type) for name, arg in args.items()}
    for language, run in (("duckdb", duckdb_rows), ("datafusion", datafusion_rows)):
        for kw in ({**args, "where": Sql("x > 100")}, only_nulls):
            sql = render(config, language, identifier="F", feature_types={"F": type_}, **kw)
            (got,), = run(f"SELECT {sql} FROM {TABLE}")
            assert got == expected and type(got) is type(expected), sql


@pytest.mark.parametrize("name", ["regr_slope", "regr_intercept", "regr_r2"])
def test_bigquery_regression_formulas(name):
    # BigQuery has no regression aggregates: its formulas are plain SQL
    # DuckDB runs too, FLOAT64 aside.
    for with_filter, expected in ((False, WHOLE[name]), (True, FILTERED[name])):
        sql = aggregate_sql(name, "bigquery", YX, "DOUBLE", with_filter)
        parse_sql(sql, "bigquery")
        (got,), = duckdb_rows(sql.replace("FLOAT64", "DOUBLE"))
        assert math.isclose(got, expected, rel_tol=1e-9), sql
    if name != "regr_r2":  # every x equal: no slope, and no division error
        same_x = aggregate_sql(name, "bigquery", {"expr_y": Y, "expr_x": Sql("1")}, "DOUBLE", False)
        assert duckdb_rows(same_x.replace("FLOAT64", "DOUBLE")) == [(None,)]


# (y, x) pairs, some with one side NULL, which no statistic reads: group 1
# pairs (1, 1), (2, 2), (4, 3); in group 2 every x is the same, in group 3
# every y.
PAIRS = ("(VALUES (1, 1, 1), (1, 2, 2), (1, 4, 3), (1, NULL, 10), (1, 50, NULL), (2, 1, 2), (2, 5, 2), "
         "(3, 3, 1), (3, 3, 2), (3, 3, 4)) AS t(g, y, x)")
CORR = statistics.correlation([1, 2, 3], [1, 2, 4])
SLOPE, INTERCEPT = statistics.linear_regression([1, 2, 3], [1, 2, 4])
# statistic: group 1, every x the same, every y the same
OF_PAIRS = {"corr": (CORR, None, None), "regr_slope": (SLOPE, None, 0.0),
            "regr_intercept": (INTERCEPT, None, 3.0), "regr_r2": (CORR * CORR, None, 1.0)}


@pytest.mark.parametrize("name", list(OF_PAIRS))
def test_statistics_read_only_whole_pairs_and_varying_sides(name):
    # BigQuery's VAR_POP and AVG would read the x of a pair whose y is NULL,
    # and its CORR is NaN where one side never varies.
    args = {"expr_y": Sql("CAST(y AS DOUBLE)", type="DOUBLE"), "expr_x": Sql("CAST(x AS DOUBLE)", type="DOUBLE")}
    for with_filter in (False, True):
        where = {"where": Sql("x IS NULL OR x < 10")} if with_filter else {}
        for language in ("duckdb", "bigquery"):
            config = getattr(aggregate, f"{name}_function")()
            sql = render(config, language, identifier="F", feature_types={"F": "DOUBLE"}, **args, **where)
            sql = f"SELECT g, {sql} FROM {PAIRS} GROUP BY g ORDER BY g"
            if language == "bigquery":
                parse_sql(sql, "bigquery")
                sql = transpile(sql, read="bigquery", write="duckdb")[0]
            got = [value for _, value in duckdb_rows(sql)]
            assert all(g is None if e is None else g is not None and math.isclose(g, e, rel_tol=1e-9, abs_tol=1e-12)
                       for g, e in zip(got, OF_PAIRS[name])), (language, got, sql)


# (v, w, c): the N extremes of v by w leave out the row without a w but keep
# the NULL v at w = 0; the filter c leaves out (9, 3).
EXTREMES = ("(VALUES (7, 2, TRUE), (8, 1, TRUE), (9, 3, FALSE), (4, NULL, TRUE), (NULL, 0, TRUE)) AS t(v, w, c)")
N_EXTREMES = [
    ("max", {"expr": V}, [9, 8], [8, 7]),
    ("min", {"expr": V}, [4, 7], [4, 7]),
    ("max_by", {"expr": V, "expr_min_max": Sql("w", type="BIGINT")}, [9, 7], [7, 8]),
    ("min_by", {"expr": V, "expr_min_max": Sql("w", type="BIGINT")}, [None, 8], [None, 8]),
]


@pytest.mark.parametrize("builder, args, whole, filtered", N_EXTREMES, ids=[c[0] for c in N_EXTREMES])
def test_the_n_extremes_on_bigquery(builder, args, whole, filtered):
    # BigQuery's MAX, MIN, MAX_BY and MIN_BY take no count.
    config = getattr(aggregate, f"{builder}_function")()
    for where, expected in (({}, whole), ({"where": Sql("c")}, filtered), ({"where": Sql("FALSE")}, None)):
        kw = dict(identifier="F", feature_types={"F": "ARRAY<BIGINT>"}, num_values=Sql("2"), **args, **where)
        for language in ("duckdb", "bigquery"):
            sql = f"SELECT {render(config, language, **kw)} FROM {EXTREMES}"
            if language == "bigquery":
                parse_sql(sql, "bigquery")
                assert f"{builder.upper()}(" not in sql.replace("IGNORE NULLS", ""), sql
                sql = transpile(sql, read="bigquery", write="duckdb")[0]
            assert duckdb_rows(sql) == [(expected,)], (language, sql)


def test_approximate_percentile():
    config = aggregate.approx_percentile_function()
    X = Sql("x", type="BIGINT")  # the template reads the value's type
    for with_filter, low, high in ((False, 3, 4), (True, 3, 3)):
        where = {"where": COND} if with_filter else {}
        for language, run in (("duckdb", duckdb_rows), ("datafusion", datafusion_rows)):
            sql = render(config, language, identifier="F", feature_types={"F": "DOUBLE"}, expr=X,
                         percentile=Sql("0.5"), **where)
            (got,), = run(f"SELECT {sql} FROM {TABLE}")
            assert low <= got <= high, sql
        for dialect in ("trino", "bigquery"):
            parse_sql(f"SELECT {render(config, dialect, identifier='F', feature_types={'F': 'DOUBLE'}, expr=X, percentile=Sql('0.5'), **where)} FROM t", dialect)


def test_the_filter_and_the_cast_in_the_sql():
    avg = aggregate.avg_function()
    duckdb = render(avg, "duckdb", identifier="F", feature_types={"F": "DOUBLE"}, expr=X)
    assert duckdb == "CAST(AVG(x)  AS DOUBLE)"  # a blank after the call and another before AS
    assert render(avg, "duckdb", identifier="F", feature_types={"F": "DOUBLE"}, expr=X, where=COND) == (
        "CAST(AVG(x) FILTER (WHERE c)  AS DOUBLE)")
    assert render(avg, "datafusion", identifier="F", feature_types={"F": "DOUBLE"}, expr=X, where=COND) == (
        "CAST(AVG(CAST(CASE WHEN c THEN x END AS DOUBLE)) AS DOUBLE)")
    # An optional count is written only when given, without a trailing comma otherwise.
    for builder, args, call in (("max", {"expr": V}, "MAX(v"), ("max_by", {"expr": V, "expr_min_max": X}, "MAX_BY(v, x")):
        config = getattr(aggregate, f"{builder}_function")()
        kw = dict(identifier="F", feature_types={"F": "BIGINT"}, **args)
        assert f"{call})" in render(config, "trino", **kw)
        assert f"{call}, 2)" in render(config, "trino", num_values=Sql("2"), **kw)


@pytest.mark.parametrize("builder, args", [("max", {"expr": V}), ("min", {"expr": V}),
                                           ("max_by", {"expr": V, "expr_min_max": Sql("y % 7")}),
                                           ("min_by", {"expr": V, "expr_min_max": Sql("y % 7")})])
def test_the_n_extremes_on_datafusion_are_duckdbs(builder, args):
    # DataFusion's MAX and MIN take no count: the N extremes are the first N
    # values in order. y % 7 (1, 4, 2, 2, 4, 1) ties keys, so only the count
    # of a tie's values is compared there.
    config = getattr(aggregate, f"{builder}_function")()
    for where in ({}, {"where": COND}):
        sqls = {d: f"SELECT {render(config, d, identifier='F', feature_types={'F': 'ARRAY<BIGINT>'}, num_values=Sql('2'), **args, **where)} FROM {TABLE}"
                for d in ("duckdb", "datafusion")}
        (ours,), = datafusion_rows(sqls["datafusion"])
        (theirs,), = duckdb_rows(sqls["duckdb"])
        if "expr_min_max" in args:
            keys = {10: 1, 20: 4, 30: 2, 40: 2, 50: 4, 60: 1}
            assert [keys[v] for v in ours] == [keys[v] for v in theirs], sqls
        else:
            assert ours == theirs, sqls
        assert len(ours) == 2


@pytest.mark.parametrize("function, language, expected", [
    ("AGG_AVG", L.DUCKDB, "CAST(AVG({{ jexpr(p('expr')) }}) {% if ne(p('where')) %}FILTER (WHERE "
                          "{{ jexpr(p('where')) }}) {% endif %} AS {{ gt(identifier) }})"),
    ("AGG_AVG", L.DATAFUSION, "CAST(AVG({% if ne(p('where')) %}CASE WHEN {{ jexpr(p('where')) }} THEN "
                              "{{ jexpr(p('expr')) }} END{% else %}{{ jexpr(p('expr')) }}{% endif %}) AS {{ gt(identifier) }})"),
    ("AGG_max", L.TRINO, "CAST(max({{ jexpr(p('expr')) }}) {% if ne(p('where')) %}FILTER (WHERE "
                         "{{ jexpr(p('where')) }}) {% endif %} AS {{ gt(identifier) }})"),
    ("X_AGG_Y", L.BIGQUERY, "CAST(X_Y({% if ne(p('where')) %}CASE WHEN {{ jexpr(p('where')) }} THEN "
                            "{{ jexpr(p('expr')) }} END{% else %}{{ jexpr(p('expr')) }}{% endif %}) AS {{ gt(identifier) }})"),
    ("AGG_SUM", L.SQL, ""),
    ("AGG_SUM", L.OLVEX, ""),
    ("AGG_SUM", L.SNOWFLAKE, ""),
])
def test_generated_template_texts(function, language, expected):
    assert aggregate.generate_aggregation_templates(function, language) == expected


def test_the_families_and_the_template_map():
    generate = aggregate.generate_aggregation_templates
    for language in (L.DUCKDB, L.DATAFUSION):
        assert generate("WF_MAX", language) == generate("AGG_MAX", language) == generate("MAX", language)
        assert "p('num_values')" in generate("MAX", language) and "p('num_values')" not in generate("max", language)
        assert "p('expr_x')" in generate("AGG_CORR", language)
        assert "p('percentile')" in generate("AGG_APPROX_PERCENTILE", language)
    templates = aggregate.generate_all_aggregation_templates("AGG_SUM")
    assert list(templates) == [L.TRINO, L.DUCKDB, L.DATAFUSION, L.BIGQUERY]
    assert templates[L.DUCKDB] == generate("AGG_SUM", L.DUCKDB)


@pytest.mark.parametrize("call", [
    lambda: aggregate.generate_aggregation_templates(1, L.DUCKDB),
    lambda: aggregate.generate_aggregation_templates("AGG_SUM", "DUCKDB"),
    lambda: aggregate.generate_all_aggregation_templates(None),
    lambda: aggregate.generate_aggregation_railroad(b"SUM"),
])
def test_generators_refuse_arguments_of_the_wrong_kind(call):
    with pytest.raises(TypeError):
        call()


def test_railroads():
    one = aggregate.generate_aggregation_railroad("SUM")
    assert one == (
        '\nDiagram(\n  Sequence(\n    Terminal("SUM"),\n    Terminal("("),\n    NonTerminal("expr"),\n'
        '    Terminal(")"),\n    Choice(0, Skip(),\n      Sequence(\n        Terminal("FILTER"),\n'
        '        Terminal("("),\n        Terminal("WHERE"),\n        NonTerminal("condition"),\n'
        '        Terminal(")")\n      )\n    ),\n    Choice(0, Skip(),\n      Sequence(\n'
        '        Terminal("GROUP BY"),\n        OneOrMore(NonTerminal("feature"), Terminal(","))\n      )\n'
        '    )\n  )\n)')
    two = '    NonTerminal("expr_y"),\n    Terminal(","),\n    NonTerminal("expr_x"),'
    assert aggregate.generate_aggregation_railroad_two_args("CORR") == (
        aggregate.generate_aggregation_railroad("CORR").replace('    NonTerminal("expr"),', two))
    percentile = '    NonTerminal("expr"),\n    Terminal(","),\n    NonTerminal("percentile"),'
    assert aggregate.generate_aggregation_railroad_approx_percentile() == (
        aggregate.generate_aggregation_railroad("APPROX_PERCENTILE").replace('    NonTerminal("expr"),', percentile))


@pytest.mark.parametrize("table, positions, lists", [
    ("signatures_min_max", 4, False),
    ("signatures_min_max_values", 4, True),
    ("signatures_min_max_by", 5, False),
    ("signatures_min_max_by_values", 5, True),
])
def test_signature_tables_give_one_result_per_argument_types(table, positions, lists):
    signatures = getattr(aggregate, table)
    first = T.subset("partial_ordering") if positions == 4 else T.subset("expr")
    middle = len(T.subset("aggregate")) * len(T.subset("where")) * (1 if positions == 4 else
                                                                    len(T.subset("partial_ordering")))
    assert len(signatures) == len(first) * middle
    for key in signatures:
        assert len(key) == positions + 1
        assert key[-1] == (T.type_to_typelist(key[0]) if lists else key[0])
        assert key[-2] == (T.BIGINT if lists else T.EMPTY)


def pairs():
    for name in dir(aggregate):
        if name.endswith("_operator") and name != "register_operator":
            operator = getattr(aggregate, name)()
            yield operator, getattr(aggregate, "sum_function" if name == "case_when_operator"
                                    else name.replace("_operator", "_function"))()


def test_each_operator_documents_its_function():
    seen = 0
    for operator, function in pairs():
        seen += 1
        x = function.name.removeprefix("AGG_")
        assert operator.name == function.name + "_OP"
        assert operator.display_name == x + "() GROUP BY ..."
        assert operator.category == function.category
        assert function.has_operator_form and Tag.SKIP_DOC_GENERATION in function.doc.tags
        positions = list(function.positions)
        railroad = (aggregate.generate_aggregation_railroad_two_args(x) if "expr_y" in positions
                    else aggregate.generate_aggregation_railroad_approx_percentile() if "percentile" in positions
                    else aggregate.generate_aggregation_railroad(x))
        assert operator.doc.railroad_diagram == railroad
        first, *more = operator.doc.signatures
        assert [p.name for p in first.parameters[-2:]] == ["condition", "feature"]
        assert all(p.optional for p in first.parameters[-2:])
        # The count or precision form is documented on its own, without filter or grouping.
        assert len(more) == (1 if x in ("MAX_BY", "MIN_BY", "APPROX_DISTINCT") else 0)
        assert all("condition" not in [p.name for p in s.parameters] for s in more)
        assert {"group_by", "where"} <= set(positions)
        by = x in ("MAX_BY", "MIN_BY")
        assert function.evaluation_mode[1] == (E.DYNAMIC_ARRAY if by else E.DYNAMIC_FULL)
    assert seen == 25


def test_the_internal_aggregate_entry():
    config = aggregate.aggregate_function()
    assert config.name == "AGGREGATE" and config.templates == {L.SQL: None}
    assert list(config.positions) == ["group_by", "features"]
    assert list(config.evaluation_mode) == [E.DYNAMIC_ARRAY, E.DYNAMIC_ARRAY]
