"""The templates of the comparison, logical, conditional and conversion
entries, rendered for one call each and run: on DuckDB and DataFusion the
rows are checked against hand-computed values, and the Trino and BigQuery
renderings must parse in SQLGlot."""

from decimal import Decimal

import pyarrow as pa
import pytest

from call_rendering import EMPTY, L, CallRendering, array, col, lit, type_lit
from sql_support import datafusion_rows, duckdb_rows, parse_sql, with_extract_field

import velmora._engine.components.translator.functions.sql.comparison  # noqa: F401
import velmora._engine.components.translator.functions.sql.conditional  # noqa: F401
import velmora._engine.components.translator.functions.sql.conversion  # noqa: F401
import velmora._engine.components.translator.functions.sql.logical  # noqa: F401

NULL_BIGINT = lit(None, "BIGINT")
NULL_VARCHAR = lit(None, "VARCHAR")
NULL_BOOLEAN = lit(None, "BOOLEAN")
TRUE, FALSE = lit(True, "BOOLEAN"), lit(False, "BOOLEAN")


def i(v):
    return lit(v, "BIGINT")


def s(v):
    return lit(v, "VARCHAR")


def d(v):
    return lit(v, "DOUBLE")


def double_columns(**values):
    """Fixture columns of type DOUBLE (infinities and NaN included)."""
    return {name: (d(v), "DOUBLE") for name, v in values.items()}


INF, NAN = float("inf"), float("nan")

# (entry, params, fixture columns, value on DuckDB, value on DataFusion). A
# value of `SAME` on DataFusion means the DuckDB one.
SAME = object()
CASES = {
    # ordering, bare and rounded: the rounding is the engines' decimal cast,
    # half away from zero
    "lt ints": ("LESS_THAN", {"expr1": i(1), "expr2": i(2)}, None, True, SAME),
    "lt strings": ("LESS_THAN", {"expr1": s("b"), "expr2": s("a")}, None, False, SAME),
    "lt null": ("LESS_THAN", {"expr1": NULL_BIGINT, "expr2": i(1)}, None, None, SAME),
    "lt rounded equal": ("LESS_THAN", {"expr1": d(1.001), "expr2": d(1.004), "digits": i(2)}, None, False, SAME),
    "lt rounded up": ("LESS_THAN", {"expr1": d(1.001), "expr2": d(1.006), "digits": i(2)}, None, True, SAME),
    "lt rounded digits 0": ("LESS_THAN", {"expr1": d(1.4), "expr2": d(1.6), "digits": i(0)}, None, True, SAME),
    "gt dates": ("GREATER_THAN", {"expr1": lit("2024-02-01", "DATE"), "expr2": lit("2024-01-31", "DATE")}, None,
                 True, SAME),
    "lte equal": ("LESS_THAN_OR_EQUALS", {"expr1": i(3), "expr2": i(3)}, None, True, SAME),
    "gte rounded": ("GREATER_THAN_OR_EQUALS", {"expr1": d(2.004), "expr2": d(2.001), "digits": i(2)}, None, True,
                    SAME),
    "gte less": ("GREATER_THAN_OR_EQUALS", {"expr1": s("a"), "expr2": s("b")}, None, False, SAME),
    # equality: the rounded form yields NULL for infinities and NaN
    "eq ints": ("EQUALS", {"expr1": i(4), "expr2": i(4)}, None, True, SAME),
    "eq null": ("EQUALS", {"expr1": NULL_BIGINT, "expr2": i(4)}, None, None, SAME),
    "eq rounded": ("EQUALS", {"expr1": col("a"), "expr2": col("b"), "digits": i(2)}, double_columns(a=1.001, b=1.004),
                   True, SAME),
    "eq rounded differs": ("EQUALS", {"expr1": col("a"), "expr2": col("b"), "digits": i(2)},
                           double_columns(a=1.001, b=1.006), False, SAME),
    "eq rounded infinity": ("EQUALS", {"expr1": col("a"), "expr2": col("b"), "digits": i(2)},
                            double_columns(a=INF, b=1.0), None, SAME),
    "eq rounded minus infinity": ("EQUALS", {"expr1": col("a"), "expr2": col("b"), "digits": i(2)},
                                  double_columns(a=1.0, b=-INF), None, SAME),
    "eq rounded nan": ("EQUALS", {"expr1": col("a"), "expr2": col("b"), "digits": i(2)},
                       double_columns(a=NAN, b=NAN), None, SAME),
    "eq arrays": ("EQUALS", {"expr1": col("a"), "expr2": col("b")},
                  {"a": (array(i(1), i(2)), "ARRAY<BIGINT>"), "b": (array(i(1), i(2)), "ARRAY<BIGINT>")}, True, SAME),
    "neq ints": ("NOT_EQUALS", {"expr1": i(4), "expr2": i(5)}, None, True, SAME),
    "neq rounded": ("NOT_EQUALS", {"expr1": d(1.001), "expr2": d(1.004), "digits": i(2)}, None, False, SAME),
    # ranges include both bounds
    "between upper bound": ("BETWEEN", {"expr": i(5), "lower": i(1), "upper": i(5)}, None, True, SAME),
    "between outside": ("BETWEEN", {"expr": i(6), "lower": i(1), "upper": i(5)}, None, False, SAME),
    "between reversed bounds": ("BETWEEN", {"expr": i(3), "lower": i(5), "upper": i(1)}, None, False, SAME),
    "between rounded": ("BETWEEN", {"expr": d(1.004), "lower": d(1.001), "upper": d(1.002), "digits": i(2)}, None,
                        True, SAME),
    "between null": ("BETWEEN", {"expr": NULL_BIGINT, "lower": i(1), "upper": i(5)}, None, None, SAME),
    "not between lower bound": ("NOT_BETWEEN", {"expr": i(1), "lower": i(1), "upper": i(5)}, None, False, SAME),
    "not between outside": ("NOT_BETWEEN", {"expr": i(6), "lower": i(1), "upper": i(5)}, None, True, SAME),
    # null and distinctness tests never give NULL
    "is null": ("IS_NULL", {"expr": NULL_BIGINT, "type": type_lit("BIGINT")}, None, True, SAME),
    "is null of value": ("IS_NULL", {"expr": i(1), "type": type_lit("BIGINT")}, None, False, SAME),
    "is not null": ("IS_NOT_NULL", {"expr": s("x"), "type": type_lit("VARCHAR")}, None, True, SAME),
    "is not null of null": ("IS_NOT_NULL", {"expr": NULL_VARCHAR}, None, False, SAME),
    "displays both null": ("DISPLAYS_AS", {"expr1": NULL_BIGINT, "expr2": NULL_BIGINT}, None, True, SAME),
    "displays null vs one": ("DISPLAYS_AS", {"expr1": NULL_BIGINT, "expr2": i(1)}, None, False, SAME),
    "displays one vs null": ("DISPLAYS_AS", {"expr1": i(1), "expr2": NULL_BIGINT}, None, False, SAME),
    "displays doubles": ("DISPLAYS_AS", {"expr1": d(1.0), "expr2": d(1.0)}, None, True, SAME),
    "not displays both null": ("NOT_DISPLAYS_AS", {"expr1": NULL_BIGINT, "expr2": NULL_BIGINT}, None, False, SAME),
    "not displays null vs one": ("NOT_DISPLAYS_AS", {"expr1": NULL_BIGINT, "expr2": i(1)}, None, True, SAME),
    "not displays different": ("NOT_DISPLAYS_AS", {"expr1": i(1), "expr2": i(2)}, None, True, SAME),
    # greatest and least give NULL as soon as one argument is NULL
    "greatest null": ("GREATEST_FN", {"exprs": array(NULL_BIGINT, i(5), i(3))}, None, None, SAME),
    "least null": ("LEAST_FN", {"exprs": array(i(5), i(3), NULL_BIGINT)}, None, None, SAME),
    "greatest case": ("GREATEST_FN", {"exprs": array(s("a"), s("A"))}, None, "a", SAME),
    "least case": ("LEAST_FN", {"exprs": array(s("a"), s("A"))}, None, "A", SAME),
    "greatest strings": ("GREATEST_FN", {"exprs": array(s("apple"), s("banana"), s("cherry"))}, None, "cherry", SAME),
    "least strings": ("LEAST_FN", {"exprs": array(s("apple"), s("banana"), s("cherry"))}, None, "apple", SAME),
    "greatest decimals": ("GREATEST_FN", {"exprs": array(*(lit(v, "DECIMAL(2,1)") for v in ("1.5", "2.3", "1.1")))},
                          None, Decimal("2.3"), SAME),
    "least decimals": ("LEAST_FN", {"exprs": array(*(lit(v, "DECIMAL(2,1)") for v in ("1.5", "2.3", "1.1")))},
                       None, Decimal("1.1"), SAME),
    "greatest negatives": ("GREATEST_FN", {"exprs": array(i(-5), i(-1), i(-10))}, None, -1, SAME),
    "least negatives": ("LEAST_FN", {"exprs": array(i(-5), i(-1), i(-10))}, None, -10, SAME),
    "greatest equal": ("GREATEST_FN", {"exprs": array(i(1), i(1), i(1))}, None, 1, SAME),
    # pattern matching: without an escape argument the backslash escapes
    "like prefix": ("LIKE", {"expr1": s("hello"), "expr2": s("h%")}, None, True, SAME),
    "like suffix": ("LIKE", {"expr1": s("hello"), "expr2": s("%o")}, None, True, SAME),
    "like infix": ("LIKE", {"expr1": s("hello"), "expr2": s("%ll%")}, None, True, SAME),
    "like one char": ("LIKE", {"expr1": s("hello"), "expr2": s("h_llo")}, None, True, SAME),
    "like no match": ("LIKE", {"expr1": s("hello"), "expr2": s("world")}, None, False, SAME),
    "like case": ("LIKE", {"expr1": s("hello"), "expr2": s("HELLO")}, None, False, SAME),
    "like null string": ("LIKE", {"expr1": NULL_VARCHAR, "expr2": s("pattern")}, None, None, SAME),
    "like null pattern": ("LIKE", {"expr1": s("text"), "expr2": NULL_VARCHAR}, None, None, SAME),
    "like escaped percent": ("LIKE", {"expr1": s("100%"), "expr2": s("100\\%")}, None, True, SAME),
    "like escaped percent is literal": ("LIKE", {"expr1": s("1000"), "expr2": s("100\\%")}, None, False, SAME),
    "like extension": ("LIKE", {"expr1": s("file.txt"), "expr2": s("%.txt")}, None, True, SAME),
    "like given escape": ("LIKE", {"expr1": s("100%"), "expr2": s("100!%"), "escape": s("!")}, None, True, SAME),
    "like given escape is literal": ("LIKE", {"expr1": s("1000"), "expr2": s("100!%"), "escape": s("!")}, None,
                                     False, SAME),
    # An escape character of one's own escapes itself, the wildcards and any
    # other character; a backslash is then an ordinary character. BigQuery
    # and DataFusion take only the backslash and get the pattern rewritten.
    **{f"like {name}": ("LIKE", {"expr1": s(string), "expr2": s(pattern), "escape": s(escape)}, None, want, SAME)
       for name, string, pattern, escape, want in [
           ("doubled escape", "a!b", "a!!b", "!", True),
           ("doubled escape then wildcard", "a!bxyz", "a!!b%", "!", True),
           ("doubled escape is no backslash", "a\\bxyz", "a!!b%", "!", False),
           ("doubled escape then escaped wildcard", "a!%", "a!!!%", "!", True),
           ("doubled escape then escaped wildcard is literal", "a!x", "a!!!%", "!", False),
           ("escaped backslash", "a\\", "a!\\", "!", True),
           ("backslash is ordinary", "a\\b", "a\\b", "!", True),
           ("escaped letter", "ab", "a!b", "!", True),
           ("backslash as the given escape", "50%", "50\\%", "\\", True),
           ("backslash as the given escape is literal", "50x", "50\\%", "\\", False),
           ("bracket escape", "a]b", "a]]b", "]", True),
           ("caret escape", "a^_", "a^^^_", "^", True),
           ("caret escape is literal", "a^x", "a^^^_", "^", False),
           ("digit escape", "a%b", "a1%b", "1", True),
       ]},
    "not like doubled escape": ("NOT_LIKE", {"expr1": s("a\\b"), "expr2": s("a!!b"), "escape": s("!")}, None, True,
                                SAME),
    "not like prefix": ("NOT_LIKE", {"expr1": s("hello"), "expr2": s("h%")}, None, False, SAME),
    "not like case": ("NOT_LIKE", {"expr1": s("hello"), "expr2": s("HELLO")}, None, True, SAME),
    "not like null": ("NOT_LIKE", {"expr1": NULL_VARCHAR, "expr2": s("pattern")}, None, None, SAME),
    "not like escaped percent": ("NOT_LIKE", {"expr1": s("100%"), "expr2": s("100\\%")}, None, False, SAME),
    "not like extension": ("NOT_LIKE", {"expr1": s("data.csv"), "expr2": s("%.txt")}, None, True, SAME),
    # list membership
    "in": ("IN_LIST", {"expr": i(5), "list_of_exprs": array(*map(i, range(1, 6)))}, None, True, SAME),
    "in absent": ("IN_LIST", {"expr": i(6), "list_of_exprs": array(*map(i, range(1, 6)))}, None, False, SAME),
    "in null value": ("IN_LIST", {"expr": NULL_BIGINT, "list_of_exprs": array(i(1), i(2))}, None, None, SAME),
    "in null element": ("IN_LIST", {"expr": i(3), "list_of_exprs": array(i(1), NULL_BIGINT)}, None, None, SAME),
    "in strings": ("IN_LIST", {"expr": s("apple"), "list_of_exprs": array(s("apple"), s("banana"))}, None, True,
                   SAME),
    "in dates": ("IN_LIST", {"expr": lit("2024-01-01", "DATE"),
                             "list_of_exprs": array(lit("2024-01-01", "DATE"), lit("2024-12-31", "DATE"))}, None,
                 True, SAME),
    "not in": ("NOT_IN_LIST", {"expr": i(6), "list_of_exprs": array(*map(i, range(1, 6)))}, None, True, SAME),
    "not in present": ("NOT_IN_LIST", {"expr": i(5), "list_of_exprs": array(*map(i, range(1, 6)))}, None, False,
                       SAME),
    "not in null value": ("NOT_IN_LIST", {"expr": NULL_VARCHAR, "list_of_exprs": array(s("a"))}, None, None, SAME),
    "not in one boolean": ("NOT_IN_LIST", {"expr": FALSE, "list_of_exprs": array(TRUE)}, None, True, SAME),
    # logic: the engines' three-valued connectives
    "and": ("AND", {"expr1": TRUE, "expr2": TRUE}, None, True, SAME),
    "and false null": ("AND", {"expr1": FALSE, "expr2": NULL_BOOLEAN}, None, False, SAME),
    "and true null": ("AND", {"expr1": TRUE, "expr2": NULL_BOOLEAN}, None, None, SAME),
    "or true null": ("OR", {"expr1": NULL_BOOLEAN, "expr2": TRUE}, None, True, SAME),
    "or false null": ("OR", {"expr1": FALSE, "expr2": NULL_BOOLEAN}, None, None, SAME),
    "or false": ("OR", {"expr1": FALSE, "expr2": FALSE}, None, False, SAME),
    "not": ("NOT", {"expr1": FALSE}, None, True, SAME),
    "not null": ("NOT", {"expr1": NULL_BOOLEAN}, None, None, SAME),
    # conditionals
    "if true": ("IF", {"condition": TRUE, "true_value": i(1), "false_value": i(2)}, None, 1, SAME),
    "if false": ("IF", {"condition": FALSE, "true_value": i(1), "false_value": i(2)}, None, 2, SAME),
    "if null condition": ("IF", {"condition": NULL_BOOLEAN, "true_value": i(1), "false_value": i(2)}, None, None,
                          SAME),
    "if no false value": ("IF", {"condition": FALSE, "true_value": i(100)}, None, None, SAME),
    "if no false value, true": ("IF", {"condition": TRUE, "true_value": i(100)}, None, 100, SAME),
    "case when second": ("CASE_WHEN", {"when": array(FALSE, TRUE, FALSE), "then": array(i(1), i(2), i(3)),
                                       "else": i(999)}, None, 2, SAME),
    "case when else": ("CASE_WHEN", {"when": array(FALSE, FALSE), "then": array(i(1), i(2)), "else": i(999)}, None,
                       999, SAME),
    "case when first wins": ("CASE_WHEN", {"when": array(TRUE, TRUE), "then": array(i(1), i(2)), "else": i(999)},
                             None, 1, SAME),
    "case when no else": ("CASE_WHEN", {"when": array(FALSE, FALSE), "then": array(i(1), i(2))}, None, None, SAME),
    "case value": ("CASE_WHEN_VALUE", {"when_base": i(2), "values_to_match": array(i(1), i(2), i(3)),
                                       "then": array(s("a"), s("b"), s("c")), "else": s("z")}, None, "b", SAME),
    "case value else": ("CASE_WHEN_VALUE", {"when_base": i(5), "values_to_match": array(i(1), i(2), i(3)),
                                            "then": array(s("a"), s("b"), s("c")), "else": s("z")}, None, "z", SAME),
    "case value strings": ("CASE_WHEN_VALUE", {"when_base": s("cat"), "values_to_match": array(s("dog"), s("cat")),
                                               "then": array(i(1), i(2)), "else": i(999)}, None, 2, SAME),
    "case value no else": ("CASE_WHEN_VALUE", {"when_base": i(5), "values_to_match": array(i(1)),
                                               "then": array(i(1))}, None, None, SAME),
    "coalesce": ("COALESCE_FN", {"values": array(NULL_BIGINT, NULL_BIGINT, i(42))}, None, 42, SAME),
    "coalesce string": ("COALESCE_FN", {"values": array(NULL_VARCHAR, s("default"))}, None, "default", SAME),
    "coalesce one": ("COALESCE_FN", {"values": array(i(3))}, None, 3, SAME),
    "coalesce all null": ("COALESCE_FN", {"values": array(NULL_BIGINT, NULL_BIGINT)}, None, None, SAME),
    # casts
    "cast double to bigint": ("CAST", {"expr": d(3.14), "as_type": type_lit("BIGINT")}, None, 3, SAME),
    "cast pg": ("CAST_PG", {"expr": d(3.14), "as_type": type_lit("BIGINT")}, None, 3, SAME),
    "cast to double": ("CAST", {"expr": i(42), "as_type": type_lit("DOUBLE")}, None, 42.0, SAME),
    "cast decimal to varchar": ("CAST", {"expr": lit("3.14", "DECIMAL(3,2)"), "as_type": type_lit("VARCHAR")}, None,
                                "3.14", SAME),
    "cast to date": ("CAST", {"expr": s("2024-01-15"), "as_type": type_lit("DATE")}, None,
                     __import__("datetime").date(2024, 1, 15), SAME),
    "try cast invalid": ("TRY_CAST", {"expr": s("abc"), "as_type": type_lit("BIGINT")}, None, None, SAME),
    "try cast valid": ("TRY_CAST", {"expr": s("123"), "as_type": type_lit("BIGINT")}, None, 123, SAME),
    "try cast bad date": ("TRY_CAST", {"expr": s("not-a-date"), "as_type": type_lit("DATE")}, None, None, SAME),
    "unsafe cast": ("UNSAFE_CAST", {"expr": s("123"), "as_type": type_lit("BIGINT")}, None, 123, SAME),
    # syntax forms and type inspection
    "parenthesized": ("PARENTHESIZED", {"expr": i(7)}, None, 7, SAME),
    "backtick": ("BACKTICK_CONSTRUCTOR", {"value": s("it's")}, None, "it's", SAME),
    "null typed": ("NULL", {"type": type_lit("BIGINT")}, None, None, SAME),
    "null bare": ("NULL", {}, None, None, SAME),
    "empty": ("EMPTY", {}, None, "EMPTY()", SAME),
    "typeof": ("TYPEOF", {"expr": col("a")}, {"a": (i(1), "BIGINT")}, "BIGINT", SAME),
    "sqltypeof": ("SQLTYPEOF", {"expr": s("x")}, None, "VARCHAR", "Utf8"),
}


def rendering(key, language):
    function, params, columns, *_ = CASES[key]
    return CallRendering(function, language, params, columns)


@pytest.mark.parametrize("key", CASES)
def test_duckdb_and_datafusion_rows(key):
    *_, duck, fusion = CASES[key]
    assert duckdb_rows(rendering(key, L.DUCKDB).select_sql()) == [(duck,)]
    fusion = duck if fusion is SAME else fusion
    assert datafusion_rows(rendering(key, L.DATAFUSION).select_sql()) == [(fusion,)]


@pytest.mark.parametrize("dialect", ["trino", "bigquery"])
@pytest.mark.parametrize("key", CASES)
def test_trino_and_bigquery_parse(key, dialect):
    parse_sql(rendering(key, L.TRINO if dialect == "trino" else L.BIGQUERY).select_sql(), dialect)


# ---------------------------------------------------------------- templates that ask the operands' types

from call_rendering import row, rows  # noqa: E402

ARRAYS = {"a": (array(i(1), i(2)), "ARRAY<BIGINT>"), "b": (array(i(1), i(2)), "ARRAY<BIGINT>")}
ROWS = {"a": (row(x=i(1), y=s("p")), "ROW<x BIGINT, y VARCHAR>"), "b": (row(x=i(1), y=s("p")), "ROW<x BIGINT, y VARCHAR>")}


@pytest.mark.parametrize("columns", [ARRAYS, ROWS], ids=["arrays", "rows"])
def test_equality_of_arrays_and_rows_per_dialect(columns):
    params = {"expr1": col("a"), "expr2": col("b")}
    texts = {lang: " ".join(CallRendering("EQUALS", lang, params, columns).render().split())
             for lang in (L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION)}
    assert texts[L.TRINO] == '("a" IS NOT DISTINCT FROM "b")'
    assert texts[L.BIGQUERY] == "(TO_JSON_STRING(`a`) = TO_JSON_STRING(`b`))"
    assert texts[L.DUCKDB] == texts[L.DATAFUSION] == '("a" = "b")'
    assert duckdb_rows(CallRendering("EQUALS", L.DUCKDB, params, columns).select_sql()) == [(True,)]
    for lang, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(CallRendering("EQUALS", lang, params, columns).select_sql(), dialect)


@pytest.mark.parametrize("a, b, equal", [(1.0, 1.001, True), (1.0, 1.01, False), (2.004, 2.001, True)])
def test_rounded_equality_on_bigquery_rounds_to_the_digits(a, b, equal):
    """= and != round alike: NUMERIC alone keeps nine digits, and then neither
    held for 1 and 1.001 at two. Nothing runs BigQuery here: its text,
    transpiled by SQLGlot, runs on DuckDB."""
    import sqlglot

    answers = []
    for function in ("EQUALS", "NOT_EQUALS"):
        call = CallRendering(function, L.BIGQUERY, {"expr1": col("a"), "expr2": col("b"), "digits": i(2)},
                             double_columns(a=a, b=b))
        if function == "EQUALS":
            text = call.render()
            assert "IS_INF(`a`)" in text and "IS_NAN(`b`)" in text and "AS BIGNUMERIC(38,2)" in text
        [(value,)] = duckdb_rows(sqlglot.transpile(call.select_sql(), read="bigquery", write="duckdb")[0])
        answers.append(value)
    assert answers == [equal, not equal]


LIKE_WITH_ESCAPE = [key for key in CASES if key.startswith(("like ", "not like ")) and "escape" in CASES[key][1]]


@pytest.mark.parametrize("key", LIKE_WITH_ESCAPE)
def test_bigquery_rewrites_a_pattern_with_its_own_escape(key):
    """BigQuery reads a backslash as the escape and has no ESCAPE clause.
    Nothing runs BigQuery here: the pattern it would match, read by SQLGlot
    and computed by DuckDB (whose regular expressions are BigQuery's RE2),
    matches with the backslash as escape as DuckDB matches the given one."""
    import sqlglot

    function, params, _, want, _ = CASES[key]
    (like,) = parse_sql(rendering(key, L.BIGQUERY).select_sql(), "bigquery")[0].find_all(sqlglot.exp.Like)
    [(got,)] = duckdb_rows(f"SELECT {like.this.sql('duckdb')} LIKE {like.expression.sql('duckdb')} ESCAPE '\\'")
    assert (not got if function == "NOT_LIKE" else got) == want, like.sql("bigquery")


@pytest.mark.parametrize("a, b, less", [(INF, 1.0, False), (1.0, INF, True), (-INF, 1e300, True), (1e300, 1.0, False),
                                         (1.001, 1.004, False)])
def test_rounded_orderings_compare_values_no_decimal_holds_as_they_are(a, b, less):
    """Only EQUALS makes infinities NULL; the rounded orderings compare a value
    past what the decimal holds (an infinity too) as it is."""
    call = {"expr1": col("a"), "expr2": col("b"), "digits": i(2)}
    for lang, run in ((L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)):
        assert run(CallRendering("LESS_THAN", lang, call, double_columns(a=a, b=b)).select_sql()) == [(less,)]


PAIR = "ROW<x BIGINT, y VARCHAR>"


@pytest.mark.parametrize("function", ["CAST", "CAST_PG", "TRY_CAST", "UNSAFE_CAST"])
def test_duckdb_converts_rows_and_arrays_of_rows_field_by_field(function):
    source = row(A=i(1), b=i(2))
    one = CallRendering(function, L.DUCKDB, {"expr": col("r"), "as_type": type_lit(PAIR)},
                        {"r": (source, "ROW<A BIGINT, b BIGINT>")})
    assert "row(\"r\"['a'], \"r\"['b'])::" in one.render()
    assert duckdb_rows(one.select_sql()) == [({"x": 1, "y": "2"},)]
    many = CallRendering(function, L.DUCKDB, {"expr": col("r"), "as_type": type_lit(f"ARRAY<{PAIR}>")},
                         {"r": (rows(source, row(A=i(3), b=i(4))), "ARRAY<ROW<A BIGINT, b BIGINT>>")})
    assert "row(item.a, item.b) END FOR item IN \"r\"]::" in many.render()
    assert duckdb_rows(many.select_sql()) == [([{"x": 1, "y": "2"}, {"x": 3, "y": "4"}],)]


# Field names that DuckDB reads only when quoted: each is read by its whole
# name, a single quote kept inside the text that names it.
ODD = row(**{"user.id": i(1), "c'd": i(2), "order": i(3)})
ODD_TYPE = 'ROW<"user.id" BIGINT, "c\'d" BIGINT, "order" BIGINT>'
TRIPLE = "ROW<x BIGINT, y VARCHAR, z DOUBLE>"


@pytest.mark.parametrize("function", ["CAST", "TRY_CAST"])
def test_duckdb_conversion_field_by_field_quotes_the_source_names(function):
    one = CallRendering(function, L.DUCKDB, {"expr": col("r"), "as_type": type_lit(TRIPLE)}, {"r": (ODD, ODD_TYPE)})
    assert "row(\"r\"['user.id'], \"r\"['c''d'], \"r\"['order'])::" in one.render()
    assert duckdb_rows(one.select_sql()) == [({"x": 1, "y": "2", "z": 3.0},)]
    many = CallRendering(function, L.DUCKDB, {"expr": col("r"), "as_type": type_lit(f"ARRAY<{TRIPLE}>")},
                         {"r": (rows(ODD, ODD), f"ARRAY<{ODD_TYPE}>")})
    assert 'row(item."user.id", item."c\'d", item."order") END FOR item IN "r"]' in many.render()
    assert duckdb_rows(many.select_sql()) == [([{"x": 1, "y": "2", "z": 3.0}] * 2,)]


def test_json_targets():
    # The target is a type literal, whose own type is TYPE: the JSON branch
    # is chosen by the type it denotes.
    call = {"expr": col("n"), "as_type": type_lit("JSON")}
    columns = {"n": (array(i(1), i(2)), "ARRAY<BIGINT>")}
    for function in ("CAST", "CAST_PG", "TRY_CAST", "UNSAFE_CAST"):
        rendered = CallRendering(function, L.BIGQUERY, call, columns)
        assert rendered.render().strip() == "TO_JSON_STRING(`n`)"
        parse_sql(rendered.select_sql(), "bigquery")
    for function in ("CAST", "CAST_PG"):
        rendered = CallRendering(function, L.DATAFUSION, call, columns)
        assert rendered.render().strip() == 'CAST("n" AS VARCHAR)'
        assert datafusion_rows(rendered.select_sql()) == [("[1, 2]",)]
    assert CallRendering("TRY_CAST", L.DATAFUSION, call, columns).render().startswith('TRY_CAST("n" AS ')
    assert CallRendering("UNSAFE_CAST", L.BIGQUERY, {"expr": s("x"), "as_type": type_lit("BIGINT")}).render() == (
        "SAFE_CAST('x' AS INT64)")


def test_null_is_always_typed():
    for lang in (L.DUCKDB, L.TRINO, L.DATAFUSION):
        assert CallRendering("NULL", lang, {}).render() == (
            "CAST(NULL AS VARCHAR) /* NULL::UNSPECIFIED is by convention VARCHAR */")
    assert CallRendering("NULL", L.BIGQUERY, {}).render().startswith("CAST(NULL AS STRING) /*")
    assert duckdb_rows("SELECT typeof(" + CallRendering("NULL", L.DUCKDB, {"type": type_lit("BIGINT")}).render()
                       + ")") == [("BIGINT",)]


def test_typeof_is_fixed_at_translation_and_sqltypeof_asks_the_engine():
    for lang in (L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION):
        text = CallRendering("TYPEOF", lang, {"expr": col("a")}, {"a": (i(1), "ARRAY<BIGINT>")}).render()
        assert text == "'ARRAY<BIGINT>'"
    assert CallRendering("SQLTYPEOF", L.TRINO, {"expr": col("a")}).render() == 'UPPER(TYPEOF("a"))'
    assert CallRendering("SQLTYPEOF", L.BIGQUERY, {"expr": col("a")}).render() == "TYPEOF(`a`)"


def test_greatest_renders_each_argument_in_order():
    call = {"exprs": array(col("a"), col("b"), col("c"))}
    fusion = " ".join(CallRendering("GREATEST_FN", L.DATAFUSION, call).render().split())
    assert fusion.startswith('CASE WHEN "a" IS NULL OR "b" IS NULL OR "c" IS NULL THEN NULL')
    assert 'ARRAY["a", "b", "c"]' in CallRendering("LEAST_FN", L.DUCKDB, call).render()
    assert CallRendering("GREATEST_FN", L.TRINO, call).render() == 'GREATEST("a", "b", "c")'


def test_the_if_condition_is_rendered_twice():
    text = CallRendering("IF", L.DUCKDB, {"condition": col("c"), "true_value": i(1)}).render()
    assert text == 'IF("c" IS NULL, NULL, IF("c", 1, NULL))'


# ---------------------------------------------------------------- field extraction

EXTRACT_BASE_ROW = {"r": (row(a=i(1), b=s("x")), "ROW<a BIGINT, b VARCHAR>")}
EXTRACT_BASE_ROWS = {"r": (rows(row(a=i(1), b=s("x")), row(a=i(2), b=s("y"))), "ARRAY<ROW<a BIGINT, b VARCHAR>>")}
FIELD = lambda name: lit(name, "FIELD")  # noqa: E731
# The same bases on DataFusion, whose rows name their fields in lower case.
FUSION_BASE_ROW = "named_struct('a', 1, 'b', 'x')"
FUSION_BASE_ROWS = "make_array(named_struct('a', 1, 'b', 'x'), named_struct('a', 2, 'b', 'y'))"

EXTRACTIONS = {
    # name: (params, columns, output type, DuckDB value)
    "one field of a row": ({"base": col("r"), "fields": FIELD("a")}, EXTRACT_BASE_ROW, "BIGINT", 1),
    "one field of rows": ({"base": col("r"), "fields": FIELD("b")}, EXTRACT_BASE_ROWS, "ARRAY<VARCHAR>", ["x", "y"]),
    "position of a row": ({"base": col("r"), "positions": i(2)}, EXTRACT_BASE_ROW, "VARCHAR", "x"),
    "fields of a row": ({"base": col("r"), "positions": array(EMPTY, EMPTY), "fields": array(FIELD("a"), FIELD("b")),
                         "as_fields": array(EMPTY, FIELD("c"))}, EXTRACT_BASE_ROW, "ROW<a BIGINT, c VARCHAR>",
                        {"a": 1, "c": "x"}),
    "fields of rows": ({"base": col("r"), "positions": array(EMPTY, EMPTY), "fields": array(FIELD("b"), FIELD("a")),
                        "as_fields": array(EMPTY, EMPTY)}, EXTRACT_BASE_ROWS, "ARRAY<ROW<b VARCHAR, a BIGINT>>",
                       [{"b": "x", "a": 1}, {"b": "y", "a": 2}]),
}


@pytest.mark.parametrize("name", EXTRACTIONS)
def test_extraction(name):
    params, columns, output, value = EXTRACTIONS[name]
    call = lambda lang: CallRendering("EXTRACT", lang, params, columns, output_type=output)  # noqa: E731
    assert duckdb_rows(call(L.DUCKDB).select_sql()) == [(value,)]
    parse_sql(call(L.TRINO).select_sql(), "trino")
    parse_sql(call(L.BIGQUERY).select_sql(), "bigquery")
    if name == "position of a row":
        return  # DataFusion's form reads a row built by position (c0, c1, ...)
    # DataFusion reads the fields of a row itself; over an array of rows the
    # call is the EXTRACT_FIELD its executing engine provides.
    rows = name.endswith("of rows")
    base = FUSION_BASE_ROWS if rows else FUSION_BASE_ROW
    sql = f'SELECT {call(L.DATAFUSION).render()} AS v FROM (SELECT {base} AS "r") AS fixture'
    assert ("EXTRACT_FIELD(" in sql) == rows, sql
    ctx = with_extract_field(sql, {"a": pa.int64(), "b": pa.string_view()}, arrays=True)
    assert datafusion_rows(sql, ctx) == [(value,)]


def test_extraction_on_datafusion_names_the_fields_to_take():
    params, columns, output, _ = EXTRACTIONS["fields of rows"]
    params = dict(params, as_fields=array(EMPTY, FIELD("c")))
    text = " ".join(CallRendering("EXTRACT", L.DATAFUSION, params, columns, output_type=output).render().split())
    assert text == """EXTRACT_FIELD("r", STRUCT('_' AS "b", '_' AS "a") , STRUCT( '_' AS "b" , '_' AS "c" ) )"""
