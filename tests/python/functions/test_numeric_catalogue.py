"""The numeric catalogue: the modules sql.math and sql.bitwise.

Registration (which builders, in which order), then every entry's SQL run on
real DuckDB and DataFusion (and parsed by SQLGlot for Trino and BigQuery):
the documented examples, and the edge values where the two engines may part
(zero, negative, NULL, overflow, NaN, decimals with scale).
"""

from __future__ import annotations

import importlib
import math
import re
from decimal import Decimal

import pytest
from catalogue_support import declared_entries
from numeric_support import (
    NULL_BIGINT,
    NULL_DOUBLE,
    Arg,
    big,
    call,
    close,
    dbl,
    dec,
    expected_value,
    is_not_supported,
    render,
    template,
)
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.datamodel.functions.registry import get_function_config

MATH_BUILDERS = declared_entries("sql.math")
BITWISE_BUILDERS = declared_entries("sql.bitwise")
MODULES = {"sql.math": MATH_BUILDERS, "sql.bitwise": BITWISE_BUILDERS}
ENTRIES = [name for builders in MODULES.values() for _, name in builders]


def _import_all():
    for module in MODULES:
        importlib.import_module(f"velmora._engine.components.translator.functions.{module}")


@pytest.fixture(scope="module", autouse=True)
def registered():
    _import_all()


# ---------------------------------------------------------------- registration


def test_entries_and_their_aliases_reach_the_registry():
    for name in ENTRIES:
        assert get_function_config(name).name == name
    assert get_function_config("MOD").name == "MODULO"
    assert get_function_config("POWER").name == "POW"


def test_operator_forms_and_display_orders():
    operators = {"ADD", "SUBTRACT", "MULTIPLY", "DIVIDE", "DIVIDE_TYPE", "MODULO", "POW"} | {
        name for _, name in BITWISE_BUILDERS
    }
    for name in ENTRIES:
        config = get_function_config(name)
        assert config.has_operator_form == (name in operators), name
        assert (config.formatting_function is not None) == (name in operators), name
    orders = {name: get_function_config(name).doc.display_order for name in ENTRIES}
    assert [orders[n] for n in ("ADD", "SUBTRACT", "MULTIPLY", "DIVIDE", "TRY_DIVIDE", "DIVIDE_TYPE")] == [
        100, 200, 300, 400, 450, 500,
    ]
    assert orders["TRY_DIVIDE_TYPE"] == 550 and orders["MODULO"] == 600
    assert orders["IS_FINITE"] == orders["IS_INFINITE"] == orders["IS_NAN"] == 0


NUMERIC = ["TINYINT", "SMALLINT", "INT", "BIGINT", "FLOAT", "DOUBLE", "DECIMAL"]
ALIKE = [(t, t, t) for t in ("BIGINT", "FLOAT", "DOUBLE", "DECIMAL")]


@pytest.mark.parametrize(
    "entry, keys",
    [
        ("ADD", ALIKE + [("TIMESTAMP", "INTERVAL", "TIMESTAMP"), ("INTERVAL", "TIMESTAMP", "TIMESTAMP"),
                         ("DATE", "INTERVAL", "TIMESTAMP"), ("INTERVAL", "DATE", "TIMESTAMP")]),
        ("SUBTRACT", ALIKE + [("TIMESTAMP", "INTERVAL", "TIMESTAMP"), ("TIMESTAMP", "TIMESTAMP", "INTERVAL"),
                              ("DATE", "INTERVAL", "TIMESTAMP"), ("DATE", "DATE", "INTERVAL")]),
        ("MULTIPLY", ALIKE),
        ("TRY_DIVIDE_TYPE", ALIKE),
        ("DIVIDE", [(t, t, "DOUBLE") for t in ("BIGINT", "FLOAT", "DOUBLE", "DECIMAL")]),
        ("MODULO", [("BIGINT",) * 3, ("DECIMAL",) * 3]),
        ("ABS", [(t, t) for t in NUMERIC]),
        ("SQRT", [(t, "DOUBLE") for t in NUMERIC]),
        ("IS_NAN", [(t, "BOOLEAN") for t in NUMERIC]),
        ("ROUND", [("DOUBLE", "EMPTY", "DOUBLE"), ("DOUBLE", "BIGINT", "DOUBLE")]),
        ("POW", [("BIGINT",) * 3, ("DOUBLE",) * 3]),
        ("PI", [("DOUBLE",)]),
        ("BIT_SHIFT_LEFT", [("BITSTRING", "BIGINT", "BITSTRING")]),
    ],
)
def test_signature_keys_in_declared_order(entry, keys):
    declared = [tuple(member.value for member in key) for key in get_function_config(entry).signatures]
    assert declared == keys


# ---------------------------------------------------------------- examples


def _examples():
    """(entry, example) for every example an entry declares, its documented
    signatures' included."""
    for name in ENTRIES:
        config = get_function_config(name)
        items = list(config.examples or ())
        for signature in config.doc.signatures:
            items += list(signature.examples or ())
        for item in items:
            if hasattr(item, "call"):
                yield name, item


def _out_type(name, example):
    """The call's result type as type inference would give it: the Olvex
    text names a decimal's width and scale; otherwise the signatures decide."""
    if m := re.search(r"::(DECIMAL\(\d+, \d+\))$", example.olx):
        return m.group(1)
    return None


def _walked(language):
    """(entry, example, SQL) for every example written as a flat call."""
    for name, example in _examples():
        # The examples of WIDTH_BUCKET_REGULAR call it by the name it shares
        # with WIDTH_BUCKET; other examples name the entry they call.
        entry = name if name == "WIDTH_BUCKET_REGULAR" else None
        arg = call(example.call, language, entry=entry, out_type=_out_type(name, example))
        if arg is not None:
            yield name, example, arg.sql


def test_examples_not_walked_need_the_parser():
    walked = {(name, example.call) for name, example, _ in _walked("duckdb")}
    skipped = [example.call for name, example in _examples() if (name, example.call) not in walked]
    # Operators, method calls and casts of typed literals: the parser's forms.
    assert all(re.search(r"[-+*^~&|<>]|\)\.|\*\*|TIMESTAMP", call) for call in skipped), skipped
    assert len(walked) > 150


@pytest.mark.parametrize("language, rows", [("duckdb", duckdb_rows), ("datafusion", datafusion_rows)])
def test_examples_give_their_documented_values(language, rows):
    failures = []
    for name, example, sql in _walked(language):
        expected, places = expected_value(example)
        try:
            [(actual,)] = rows(f"SELECT {sql}")
        except Exception as error:  # noqa: BLE001 - collected and shown below
            failures.append((name, example.call, sql, repr(error)))
            continue
        if not close(actual, expected, places):
            failures.append((name, example.call, sql, actual, expected))
    assert not failures, "\n".join(map(repr, failures))


@pytest.mark.parametrize("language, dialect", [("trino", "trino"), ("bigquery", "bigquery")])
def test_examples_parse_in_trino_and_bigquery(language, dialect):
    count = 0
    bitwise = {name for _, name in BITWISE_BUILDERS}
    for name, _, sql in _walked(language):
        # Bit strings are DuckDB's alone.
        if name not in bitwise:
            parse_sql(f"SELECT {sql}", dialect)
            count += 1
    assert count > 100


# ---------------------------------------------------------------- edge values


class Raises:
    """An error whose message holds `text` (any error when it is None)."""

    def __init__(self, text=None):
        self.text = text

    def __repr__(self):
        return f"Raises({self.text!r})"


def _interval_seconds(value):
    """DuckDB gives an interval as a timedelta, DataFusion as months, days
    and nanoseconds."""
    if hasattr(value, "total_seconds"):
        return value.total_seconds()
    return value.days * 86400 + value.nanoseconds / 1e9


DATE_1 = Arg("DATE '2021-01-03'", "DATE")
DATE_2 = Arg("DATE '2021-01-01'", "DATE")
INF = Arg("CAST('infinity' AS DOUBLE)", "DOUBLE")
NEG_INF = Arg("CAST('-infinity' AS DOUBLE)", "DOUBLE")
NAN = Arg("CAST('NaN' AS DOUBLE)", "DOUBLE")
MAX_BIGINT = big(9223372036854775807)
BINS = Arg("ARRAY[CAST(10 AS DOUBLE), 20e0, 30e0, 40e0]", "ARRAY<DOUBLE>")

# (entry, arguments, result type, expected value, or per engine when they
# differ: {"duckdb": ..., "datafusion": ...}; Raises(text) for an error whose
# message holds the text; "NOT_SUPPORTED" for a refused dialect.)
EDGES = [
    # Integer overflow: DuckDB refuses, DataFusion wraps around.
    ("ADD", {"expr1": MAX_BIGINT, "expr2": big(1)}, "BIGINT",
     {"duckdb": Raises("Overflow"), "datafusion": -9223372036854775808}),
    ("MULTIPLY", {"expr1": big(4611686018427387904), "expr2": big(2)}, "BIGINT",
     {"duckdb": Raises("Overflow"), "datafusion": -9223372036854775808}),
    ("ADD", {"expr1": big(-5), "expr2": NULL_BIGINT}, "BIGINT", None),
    ("ADD", {"expr1": dec("1.25", 5, 2), "expr2": dec("2.125", 4, 3)}, "DECIMAL(7, 3)", Decimal("3.375")),
    ("SUBTRACT", {"expr1": dec("-1.5", 2, 1), "expr2": dec("0.25", 3, 2)}, "DECIMAL(4, 2)", Decimal("-1.75")),
    ("MULTIPLY", {"expr1": dec("1.5", 2, 1), "expr2": dec("-3.0", 2, 1)}, "DECIMAL(4, 2)", Decimal("-4.50")),
    ("SUBTRACT", {"expr1": DATE_1, "expr2": DATE_2}, "INTERVAL", 2 * 86400.0),
    ("SUBTRACT", {"expr1": Arg("TIMESTAMP '2021-01-03 12:00:00'", "TIMESTAMP"),
                  "expr2": Arg("TIMESTAMP '2021-01-01'", "TIMESTAMP")}, "INTERVAL", 2.5 * 86400),
    # Division by zero: DuckDB's guard refuses; the unguarded division
    # elsewhere gives what the engine gives.
    ("DIVIDE", {"expr1": big(7), "expr2": big(0)}, "DOUBLE",
     {"duckdb": Raises("Division by zero"), "datafusion": math.inf}),
    ("DIVIDE", {"expr1": dbl(0.0), "expr2": dbl(0.0)}, "DOUBLE",
     {"duckdb": Raises("Division by zero"), "datafusion": "nan"}),
    ("DIVIDE", {"expr1": big(7), "expr2": big(2)}, "DOUBLE", 3.5),
    # DuckDB's guard tests the divisor alone.
    ("DIVIDE", {"expr1": NULL_BIGINT, "expr2": big(0)}, "DOUBLE",
     {"duckdb": Raises("Division by zero"), "datafusion": None}),
    ("DIVIDE", {"expr1": big(1), "expr2": NULL_BIGINT}, "DOUBLE", None),
    ("DIVIDE_TYPE", {"expr1": big(7), "expr2": big(0)}, "BIGINT",
     {"duckdb": Raises("Division by zero"), "datafusion": Raises("inf")}),
    # An integer quotient rounds halves away from zero; a DOUBLE one keeps
    # its fraction.
    ("DIVIDE_TYPE", {"expr1": big(-7), "expr2": big(2)}, "BIGINT", -4),
    ("DIVIDE_TYPE", {"expr1": big(5), "expr2": big(2)}, "BIGINT", 3),
    ("DIVIDE_TYPE", {"expr1": big(-5), "expr2": big(2)}, "BIGINT", -3),
    ("DIVIDE_TYPE", {"expr1": big(1), "expr2": big(-2)}, "BIGINT", -1),
    ("DIVIDE_TYPE", {"expr1": dec("1.00", 3, 2), "expr2": dec("3.000", 4, 3)}, "DECIMAL(3, 2)", Decimal("0.33")),
    ("DIVIDE_TYPE", {"expr1": dec("0.05", 3, 2), "expr2": dec("2", 1, 0)}, "DECIMAL(3, 2)", Decimal("0.03")),
    ("DIVIDE_TYPE", {"expr1": dbl(7.0), "expr2": dbl(2.0)}, "DOUBLE", 3.5),
    ("DIVIDE_TYPE", {"expr1": dbl(-2.0), "expr2": dbl(5.0)}, "DOUBLE", -0.4),
    ("TRY_DIVIDE", {"expr1": big(42), "expr2": big(0)}, "DOUBLE", None),
    ("TRY_DIVIDE_TYPE", {"expr1": big(42), "expr2": big(0)}, "BIGINT", None),
    ("TRY_DIVIDE_TYPE", {"expr1": big(5), "expr2": big(2)}, "BIGINT", 3),
    ("TRY_DIVIDE_TYPE", {"expr1": big(-5), "expr2": big(2)}, "BIGINT", -3),
    ("TRY_DIVIDE_TYPE", {"expr1": dbl(5.0), "expr2": dbl(2.0)}, "DOUBLE", 2.5),
    ("TRY_DIVIDE_TYPE", {"expr1": dec("1.00", 3, 2), "expr2": dec("0", 1, 0)}, "DECIMAL(3, 2)", None),
    ("TRY_DIVIDE_TYPE", {"expr1": dec("2.00", 3, 2), "expr2": dec("3", 1, 0)}, "DECIMAL(3, 2)", Decimal("0.67")),
    # Modulo by zero: DuckDB gives NULL, DataFusion refuses.
    ("MODULO", {"expr1": big(7), "expr2": big(0)}, "BIGINT",
     {"duckdb": None, "datafusion": Raises("Divide by zero")}),
    ("MODULO", {"expr1": big(10), "expr2": big(-3)}, "BIGINT", 1),
    ("MODULO", {"expr1": dec("-10.50", 4, 2), "expr2": dec("3", 1, 0)}, "DECIMAL(3, 2)", Decimal("-1.50")),
    ("ABS", {"expr": Arg("CAST(-128 AS TINYINT)", "TINYINT")}, "TINYINT", Raises("verflow")),
    ("ABS", {"expr": dec("-3.25", 5, 2)}, "DECIMAL(5, 2)", Decimal("3.25")),
    ("SIGN", {"expr": dbl(-0.0)}, "BIGINT", 0),
    ("SIGN", {"expr": NULL_DOUBLE}, "BIGINT", None),
    ("ROUND", {"expr": dbl(-2.5)}, "DOUBLE", -3.0),
    ("ROUND", {"expr": dbl(123.456), "digits": big(-1)}, "DOUBLE", 120.0),
    ("TRUNCATE", {"expr": dbl(-0.5)}, "BIGINT", 0),
    ("FLOOR", {"expr": dbl(1e300)}, "BIGINT", Raises()),
    ("CEIL", {"expr": NULL_DOUBLE}, "BIGINT", None),
    ("POW", {"expr": big(2), "power": big(-2)}, "BIGINT", 0),
    ("POW", {"expr": big(2), "power": big(63)}, "BIGINT", Raises()),
    ("SQRT", {"expr": dbl(-1.0)}, "DOUBLE", Raises("square root of a negative")),
    ("SQRT", {"expr": dec("2.25", 3, 2)}, "DOUBLE", 1.5),
    ("LN", {"expr": dbl(0.0)}, "DOUBLE", {"duckdb": Raises("logarithm of zero"), "datafusion": -math.inf}),
    ("LN", {"expr": dbl(-1.0)}, "DOUBLE", {"duckdb": Raises("negative"), "datafusion": "nan"}),
    ("LOG", {"base": dbl(1.0), "expr": dbl(8.0)}, "DOUBLE", {"duckdb": Raises("based logarithm"), "datafusion": math.inf}),
    ("LOG", {"base": dbl(3.0), "expr": dbl(81.0)}, "DOUBLE", 4.0),
    ("LOG", {"base": Arg("EXP(1)", "DOUBLE"), "expr": dbl(1.0)}, "DOUBLE", 0.0),
    ("LOG", {"base": NULL_DOUBLE, "expr": dbl(8.0)}, "DOUBLE", None),
    ("ACOS", {"expr": dbl(2.0)}, "DOUBLE", {"duckdb": Raises("outside"), "datafusion": "nan"}),
    ("COSH", {"expr": dbl(1000.0)}, "DOUBLE", math.inf),
    ("RADIANS", {"expr": dec("180.0", 4, 1)}, "DOUBLE", math.pi),
    ("IS_FINITE", {"expr": INF}, "BOOLEAN", False),
    ("IS_FINITE", {"expr": NEG_INF}, "BOOLEAN", False),
    ("IS_FINITE", {"expr": NAN}, "BOOLEAN", False),
    ("IS_FINITE", {"expr": big(-9223372036854775807)}, "BOOLEAN", True),
    ("IS_FINITE", {"expr": dec("-1.50", 3, 2)}, "BOOLEAN", True),
    ("IS_FINITE", {"expr": NULL_DOUBLE}, "BOOLEAN", None),
    ("IS_INFINITE", {"expr": NEG_INF}, "BOOLEAN", True),
    ("IS_INFINITE", {"expr": NAN}, "BOOLEAN", False),
    ("IS_INFINITE", {"expr": big(-9223372036854775807)}, "BOOLEAN", False),
    ("IS_INFINITE", {"expr": dec("-1.50", 3, 2)}, "BOOLEAN", False),
    ("IS_INFINITE", {"expr": NULL_DOUBLE}, "BOOLEAN", None),
    ("IS_NAN", {"expr": NAN}, "BOOLEAN", True),
    ("IS_NAN", {"expr": big(0)}, "BOOLEAN", False),
    ("IS_NAN", {"expr": NULL_DOUBLE}, "BOOLEAN", None),
    # The bucketing entries exist on DuckDB alone.
    ("WIDTH_BUCKET", {"expr": dbl(20.0), "bins": BINS}, "BIGINT", {"duckdb": 2, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET", {"expr": NULL_DOUBLE, "bins": BINS}, "BIGINT", {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(100.0), "bound1": dbl(0.0), "bound2": dbl(100.0), "num": big(10)},
     "BIGINT", {"duckdb": 11, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(0.0), "bound1": dbl(0.0), "bound2": dbl(100.0), "num": big(10)},
     "BIGINT", {"duckdb": 1, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(15.0), "bound1": dbl(100.0), "bound2": dbl(0.0), "num": big(10)},
     "BIGINT", {"duckdb": 9, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(5.0), "bound1": NULL_DOUBLE, "bound2": dbl(10.0), "num": big(10)},
     "BIGINT", {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(5.0), "bound1": dbl(1.0), "bound2": dbl(1.0), "num": big(10)},
     "BIGINT", {"duckdb": Raises("bounds must differ"), "datafusion": "NOT_SUPPORTED"}),
    ("WIDTH_BUCKET_REGULAR", {"expr": dbl(5.0), "bound1": dbl(0.0), "bound2": dbl(10.0), "num": big(0)},
     "BIGINT", {"duckdb": Raises("bucket count must be positive"), "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("'cafe'", "VARCHAR"), "base": big(16)}, "BIGINT",
     {"duckdb": 51966, "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("'-zz'", "VARCHAR"), "base": big(36)}, "BIGINT",
     {"duckdb": -1295, "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("'102'", "VARCHAR"), "base": big(2)}, "BIGINT",
     {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("'1-0'", "VARCHAR"), "base": big(2)}, "BIGINT",
     {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("'10'", "VARCHAR"), "base": big(37)}, "BIGINT",
     {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("FROM_BASE", {"expr": Arg("CAST(NULL AS VARCHAR)", "VARCHAR"), "base": big(2)}, "BIGINT",
     {"duckdb": None, "datafusion": "NOT_SUPPORTED"}),
    ("TO_BASE", {"expr": big(0), "base": big(2)}, "VARCHAR", {"duckdb": "0", "datafusion": "NOT_SUPPORTED"}),
    ("TO_BASE", {"expr": big(35), "base": big(36)}, "VARCHAR", {"duckdb": "Z", "datafusion": "NOT_SUPPORTED"}),
    ("BIT_AND", {"left": Arg("'1010'::BITSTRING", "BITSTRING"), "right": Arg("'01'::BITSTRING", "BITSTRING")},
     "BITSTRING", {"duckdb": Raises("different sizes"), "datafusion": "NOT_SUPPORTED"}),
]


def _same(actual, expected):
    if expected == "nan":
        return isinstance(actual, float) and math.isnan(actual)
    if isinstance(expected, float) and actual is not None and not isinstance(actual, float):
        actual = _interval_seconds(actual)
    if isinstance(expected, float) and actual is not None:
        return actual == expected or math.isclose(actual, expected, rel_tol=1e-12)
    if isinstance(expected, bool):
        return actual is expected
    return actual == expected


@pytest.mark.parametrize("language, rows", [("duckdb", duckdb_rows), ("datafusion", datafusion_rows)])
@pytest.mark.parametrize("entry, args, out_type, expected", EDGES, ids=[f"{e[0]}-{i}" for i, e in enumerate(EDGES)])
def test_edge_values(language, rows, entry, args, out_type, expected):
    if isinstance(expected, dict):
        expected = expected[language]
    if expected == "NOT_SUPPORTED":
        assert is_not_supported(entry, language)
        return
    sql = render(entry, language, args, out_type)
    if isinstance(expected, Raises):
        with pytest.raises(Exception, match=None if expected.text is None else re.escape(expected.text)):
            rows(f"SELECT {sql}")
        return
    [(actual,)] = rows(f"SELECT {sql}")
    assert _same(actual, expected), (sql, actual, expected)


def test_edge_values_parse_in_trino_and_bigquery():
    for entry, args, out_type, _ in EDGES:
        if any(arg.type == "BITSTRING" for arg in args.values()):
            continue  # a type Trino and BigQuery do not have
        for language in ("trino", "bigquery"):
            if not is_not_supported(entry, language):
                parse_sql(f"SELECT {render(entry, language, args, out_type)}", language)


# ---------------------------------------------------------------- SQL text


X, Y = Arg('"x"', "DOUBLE"), Arg('"y"', "DOUBLE")


@pytest.mark.parametrize(
    "entry, language, args, out_type, sql",
    [
        ("ADD", "bigquery", {"expr1": big(1), "expr2": big(2)}, "BIGINT",
         "CAST(CAST(1 AS BIGINT) + CAST(2 AS BIGINT) AS INT64)"),
        ("SUBTRACT", "duckdb", {"expr1": DATE_1, "expr2": DATE_2}, "INTERVAL",
         "\n            \n                INTERVAL (DATE '2021-01-03' - DATE '2021-01-01') DAY\n            \n        "),
        ("SUBTRACT", "trino", {"expr1": DATE_1, "expr2": DATE_2}, "INTERVAL",
         "CAST(DATE '2021-01-03' - DATE '2021-01-01' AS INTERVAL)"),
        ("DIVIDE", "trino", {"expr1": X, "expr2": Y}, "DOUBLE",
         'CAST(CAST("x" AS DOUBLE) / CAST("y" AS DOUBLE) AS DOUBLE)'),
        ("TRY_DIVIDE", "bigquery", {"expr1": X, "expr2": Y}, "DOUBLE",
         'SAFE_DIVIDE(CAST("x" AS FLOAT64), CAST("y" AS FLOAT64))'),
        ("DIVIDE_TYPE", "trino", {"expr1": X, "expr2": Y}, "DOUBLE",
         '\n        \n            CAST((CAST("x" AS DOUBLE) / CAST("y" AS DOUBLE)) AS DOUBLE)\n        \n        '),
        ("MODULO", "bigquery", {"expr1": X, "expr2": Y}, "BIGINT", 'MOD("x", "y")'),
        ("ROUND", "trino", {"expr": X}, "DOUBLE", 'ROUND("x")'),
        ("ROUND", "trino", {"expr": X, "digits": big(2)}, "DOUBLE", 'ROUND("x", CAST(2 AS BIGINT))'),
        ("SIGN", "bigquery", {"expr": X}, "BIGINT", 'CAST(SIGN("x") AS INT64)'),
        ("TRUNCATE", "trino", {"expr": X}, "BIGINT", 'CAST(TRUNCATE("x") AS BIGINT)'),
        ("LOG", "trino", {"base": X, "expr": Y}, "DOUBLE", 'LOG("x", "y")'),
        ("LOG", "bigquery", {"base": X, "expr": Y}, "DOUBLE", 'LOG("y", "x")'),
        ("POW", "bigquery", {"expr": big(2), "power": big(3)}, "BIGINT",
         "CAST(POW(CAST(2 AS BIGINT), CAST(3 AS BIGINT)) AS INT64)"),
        ("PI", "bigquery", {}, "DOUBLE", "ACOS(-1)"),
        ("E", "datafusion", {}, "DOUBLE", "EXP(1)"),
        ("IS_NAN", "trino", {"expr": X}, "BOOLEAN", 'IS_NAN("x")'),
        ("TO_BASE", "trino", {"expr": X, "base": Y}, "VARCHAR", 'UPPER(TO_BASE("x", "y"))'),
        ("BIT_SHIFT_RIGHT", "duckdb", {"expr": X, "n": Y}, "BITSTRING", '("x" >> CAST("y" AS INTEGER))'),
        ("BIT_XOR", "duckdb", {"left": X, "right": Y}, "BITSTRING", 'xor("x", "y")'),
        ("BIT_NOT", "duckdb", {"expr": X}, "BITSTRING", '(~"x")'),
    ],
)
def test_rendered_text(entry, language, args, out_type, sql):
    assert render(entry, language, args, out_type) == sql


def test_unsupported_dialects_are_refused_not_written():
    refused = {
        name: [lang for lang in ("duckdb", "trino", "bigquery", "datafusion") if is_not_supported(name, lang)]
        for name in ENTRIES
    }
    refused = {name: langs for name, langs in refused.items() if langs}
    assert refused == {
        "WIDTH_BUCKET": ["trino", "bigquery", "datafusion"],
        "WIDTH_BUCKET_REGULAR": ["trino", "bigquery", "datafusion"],
        "FROM_BASE": ["datafusion"],
        "TO_BASE": ["datafusion"],
        **{name: ["trino", "bigquery", "datafusion"] for _, name in BITWISE_BUILDERS},
    }
    assert all(template(name, lang) is not None for name in ENTRIES for lang in ("duckdb", "trino", "bigquery"))


def test_to_base_on_bigquery_writes_the_digits_of_bases_2_8_and_16():
    sql = render("TO_BASE", "bigquery", {"expr": big(10), "base": big(2)}, "VARCHAR")
    # The sign stands before the digits of the magnitude: FORMAT refuses a negative number.
    assert sql.startswith("CONCAT(IF(CAST(10 AS BIGINT) < 0, '-', ''), CASE CAST(2 AS BIGINT)\n"
                          "            WHEN 16 THEN UPPER(FORMAT('%x', ABS(")
    assert sql.endswith("\n            END)")
    parse_sql(f"SELECT {sql}", "bigquery")
