"""Literal rendering: the text of every literal kind in every dialect, and the
DuckDB and DataFusion texts executed and read back equal."""

import datetime
import decimal
import math

import numpy as np
import pytest
import sqlglot
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.literals import _format_double_olvex, display_literal_token
from velmora._engine.datamodel.expr_and_features.classes import EmptyExpr, IdentifierExpr, LiteralExpr
from velmora._engine.datamodel.types.Type import (
    ArrayType,
    IndexType,
    RowField,
    RowType,
    ScalarType,
    deserialize_type,
)
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException


def lit(value, type_text):
    type_ = ScalarType(name=type_text) if type_text.isalpha() else deserialize_type(type_text)
    return LiteralExpr(value=value, type=type_)


def array(*items, element="BIGINT"):
    return LiteralExpr(value=list(items), type=ArrayType(element_type=deserialize_type(element)))


def row(**fields):
    return LiteralExpr(
        value=list(fields.values()),
        type=RowType(fields=[RowField(name=n, field_type=f.type) for n, f in fields.items()]),
    )


DIALECTS = [L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION, L.OLVEX, L.SQL]

# One row per literal kind: the node and its text in DuckDB, Trino, BigQuery,
# DataFusion, Olvex and the dialects that are not told apart (SQL).
KINDS = {
    "varchar with a quote": (
        lit("it's", "VARCHAR"),
        ["'it''s'", "'it''s'", r"'it\'s'", "'it''s'", "'it''s'", "'it''s'"],
    ),
    # A NUL ends a quoted text for DuckDB's parser: it is written as chr(0),
    # or in an escape where the dialect has one.
    "varchar with a NUL and a backslash": (
        lit("a\0b\\", "VARCHAR"),
        ["('a' || chr(0) || 'b\\')", "U&'a\\0000b\\\\'", r"'a\x00b\\'", "('a' || chr(0) || 'b\\')"]
        + ["'a\0b\\'"] * 2,
    ),
    "bigint": (lit(42, "BIGINT"), ["42"] * 6),
    "integer": (lit(7, "INTEGER"), ["INTEGER '7'", "INTEGER '7'", "7", "INTEGER '7'", "INTEGER '7'", "INTEGER '7'"]),
    "double": (lit(1.5, "DOUBLE"), ["DOUBLE '1.5'", "DOUBLE '1.5'", "1.5", "DOUBLE '1.5'", "DOUBLE '1.5'", "DOUBLE '1.5'"]),
    # Trino calls the single-precision type REAL.
    "float": (lit("2.25", "FLOAT"), ["FLOAT '2.25'", "REAL '2.25'", "2.25", "FLOAT '2.25'", "FLOAT '2.25'", "FLOAT '2.25'"]),
    "decimal": (
        lit(1.234, "DECIMAL(10, 2)"),
        ["CAST(ROUND(1.234, 2) AS DECIMAL(10, 2))"] * 2
        + ["CAST(ROUND(NUMERIC '1.234', 2) AS NUMERIC)", "CAST('1.234' AS DECIMAL(10, 2))", "1.234"]
        + ["CAST(ROUND(1.234, 2) AS DECIMAL(10, 2))"],
    ),
    # More digits after the point than BigQuery's NUMERIC keeps.
    "decimal wider than numeric": (
        lit("0.12345678901234567890", "DECIMAL(20, 20)"),
        ["CAST(ROUND(0.12345678901234567890, 20) AS DECIMAL(20, 20))"] * 2
        + ["CAST(ROUND(BIGNUMERIC '0.12345678901234567890', 20) AS BIGNUMERIC)"]
        + ["CAST('0.12345678901234567890' AS DECIMAL(20, 20))"]
        + ["0.12345678901234567890", "CAST(ROUND(0.12345678901234567890, 20) AS DECIMAL(20, 20))"],
    ),
    "query": (lit("SELECT 1", "QUERY"), ["SELECT 1"] * 6),
    "keyword": (lit("DESC", "KEYWORD"), ["DESC"] * 6),
    "type": (
        LiteralExpr(value=deserialize_type("ARRAY<INT>"), type=ScalarType(name="TYPE")),
        ["INTEGER[]", "ARRAY(INT)", "ARRAY<INT64>", "ARRAY<INT>", "TYPE 'ARRAY<INT>'", "ARRAY<INT>"],
    ),
    "feature": (
        lit("VL.sales.amount", "FEATURE"),
        ['"VL.sales.amount"', '"VL.sales.amount"', "`VL__sales__amount`", '"VL.sales.amount"']
        + ["FEATURE 'VL.sales.amount'", '"VL.sales.amount"'],
    ),
    "field": (lit("price", "FIELD"), ['"price"', '"price"', "`price`", '"price"', "FIELD 'price'", '"price"']),
    "boolean": (lit("true", "BOOLEAN"), ["TRUE"] * 6),
    "date": (lit("2024-03-05", "DATE"), ["DATE '2024-03-05'"] * 6),
    "timestamp": (lit("2024-03-05 14:07:09", "TIMESTAMP"), ["TIMESTAMP '2024-03-05 14:07:09'"] * 6),
    # No type name may stand before an expression.
    "date with a NUL": (
        lit("\0", "DATE"),
        ["CAST(chr(0) AS DATE)", "CAST(U&'\\0000' AS DATE)", r"DATE '\x00'", "CAST(chr(0) AS DATE)"]
        + ["DATE '\0'"] * 2,
    ),
    "interval": (
        lit("1 DAY 30 MINUTES", "INTERVAL"),
        [
            "INTERVAL '0 years 0 months 1 days 0:30:0.0'",
            "(\n    INTERVAL '1 0:30:0.0' DAY TO SECOND\n)",
            "(INTERVAL 1 DAY + INTERVAL 30 MINUTE)",
            "INTERVAL '1 DAYS 30 MINUTES'",
            "INTERVAL '1 DAYS 30 MINUTES'",
            "INTERVAL '1 DAYS 30 MINUTES'",
        ],
    ),
    "json with a line feed": (
        lit('{"a":\n"b"}', "JSON"),
        ['JSON \'{"a":\n"b"}\'', 'JSON \'{"a":\n"b"}\'', "PARSE_JSON('{\"a\": \"b\"}')"]
        + ['\'{"a":\n"b"}\'', 'JSON \'{"a":\n"b"}\'', 'JSON \'{"a":\n"b"}\''],
    ),
    "json with a NUL": (
        lit('"\0"', "JSON"),
        ["CAST(('\"' || chr(0) || '\"') AS JSON)", "json_parse(U&'\"\\0000\"')", "PARSE_JSON('\"\\x00\"')"]
        + ["('\"' || chr(0) || '\"')"] + ["JSON '\"\0\"'"] * 2,
    ),
    "null text": (lit("NULL", "ENTITY"), ["NULL"] * 6),
    "sql column": (lit("o'col", "SQLCOLUMN"), ["'o''col'", "'o''col'", r"'o\'col'", "'o''col'", "'o''col'", "'o''col'"]),
    "array of arrays": (
        array(array(lit(1, "BIGINT"), lit(2, "BIGINT")), array(lit(3, "BIGINT")), element="ARRAY<BIGINT>"),
        ["ARRAY[ARRAY[1, 2], ARRAY[3]]"] * 2 + ["[[1, 2], [3]]"] + ["ARRAY[ARRAY[1, 2], ARRAY[3]]"] * 3,
    ),
    "empty array": (array(), ["ARRAY[]", "ARRAY[]", "[]", "ARRAY[]", "ARRAY[]", "ARRAY[]"]),
    "row": (
        row(a=lit(1, "BIGINT"), b=lit("x", "VARCHAR")),
        ["ROW(1, 'x')", "ROW(1, 'x')", "STRUCT(1, 'x')", "ROW(1, 'x')", "ROW(1, 'x')", "ROW(1, 'x')"],
    ),
    "empty expression": (EmptyExpr(), ["NULL"] * 6),
    "plain value": (2.5, ["2.5"] * 6),
}


@pytest.mark.parametrize("kind", KINDS)
def test_every_kind_in_every_dialect(kind):
    node, texts = KINDS[kind]
    got = [display_literal_token(node, dialect) for dialect in DIALECTS]
    assert got == texts


@pytest.mark.parametrize("dialect, sqlglot", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_trino_and_bigquery_literals_parse(dialect, sqlglot):
    skip = {"query", "keyword", "type", "feature", "field", "empty expression", "plain value", "null text"}
    items = ", ".join(f"{display_literal_token(node, dialect)} AS c{i}" for i, (k, (node, _)) in
                      enumerate(KINDS.items()) if k not in skip)
    parse_sql(f"SELECT {items}", sqlglot)


# Values executed on DuckDB and DataFusion: (node, the value read back).
EXECUTED = [
    (lit("it's a \\ \"test\" -- /* x */\n\tend é", "VARCHAR"), "it's a \\ \"test\" -- /* x */\n\tend é"),
    (lit("\0a\0\0b'\0", "VARCHAR"), "\0a\0\0b'\0"),
    (lit("a\nb\r\tc\x01d\x1f\x7f", "VARCHAR"), "a\nb\r\tc\x01d\x1f\x7f"),
    (array(lit("\0", "VARCHAR"), lit("x\0", "VARCHAR"), element="VARCHAR"), ["\0", "x\0"]),
    (lit(2**62, "BIGINT"), 2**62),
    (lit(-7, "INTEGER"), -7),
    (lit(12, "SMALLINT"), 12),
    (lit(3, "TINYINT"), 3),
    (lit(0.1, "DOUBLE"), 0.1),
    (lit(1e-05, "DOUBLE"), 1e-05),
    (lit(1e16, "DOUBLE"), 1e16),
    (lit(float("inf"), "DOUBLE"), float("inf")),
    (lit(0.5, "FLOAT"), 0.5),
    (lit("Infinity", "FLOAT"), float("inf")),
    (lit("-inf", "FLOAT"), float("-inf")),
    (lit(1.234, "DECIMAL(10, 2)"), decimal.Decimal("1.23")),
    (lit("-12.5", "DECIMAL(6, 1)"), decimal.Decimal("-12.5")),
    # More digits than a double holds, and a value written with an exponent.
    (lit("12345678901234567.89", "DECIMAL(19, 2)"), decimal.Decimal("12345678901234567.89")),
    (lit("0.12345678901234567890", "DECIMAL(20, 20)"), decimal.Decimal("0.12345678901234567890")),
    (lit("-1.2345e2", "DECIMAL(10, 2)"), decimal.Decimal("-123.45")),
    (lit(1e-06, "DECIMAL(10, 6)"), decimal.Decimal("0.000001")),
    (lit("1.235", "DECIMAL(10, 2)"), decimal.Decimal("1.24")),
    # A typed literal's text between blanks.
    (lit(" 1.5 ", "DECIMAL(10, 2)"), decimal.Decimal("1.50")),
    (lit("TRUE", "BOOLEAN"), True),
    (lit(False, "BOOLEAN"), False),
    (lit("2024-03-05", "DATE"), datetime.date(2024, 3, 5)),
    (lit("2024-03-05 14:07:09.123456", "TIMESTAMP"), datetime.datetime(2024, 3, 5, 14, 7, 9, 123456)),
    (array(lit(1, "BIGINT"), lit(2, "BIGINT")), [1, 2]),
    (array(array(lit("a", "VARCHAR")), array(lit("b'", "VARCHAR")), element="ARRAY<VARCHAR>"), [["a"], ["b'"]]),
    (array(lit(1.5, "DOUBLE"), lit(-2.0, "DOUBLE"), element="DOUBLE"), [1.5, -2.0]),
]


@pytest.mark.parametrize("node, expected", EXECUTED, ids=[f"{n.type}:{e!r}"[:40] for n, e in EXECUTED])
def test_duckdb_and_datafusion_read_back(node, expected):
    for dialect, rows in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
        [(value,)] = rows(f"SELECT {display_literal_token(node, dialect)} AS v")
        assert value == expected, dialect


@pytest.mark.parametrize("node, expected", [(n, e) for n, e in EXECUTED if n.type.is_decimal()], ids=str)
def test_bigquery_decimals_reach_it_as_their_digits(node, expected):
    # BigQuery reads a number with a point or an exponent as a FLOAT64, which
    # holds neither 17 digits nor most fractions exactly: only the digits
    # after ROUND may stand bare, and the value is the text of a decimal.
    [statement] = parse_sql(f"SELECT {display_literal_token(node, L.BIGQUERY)} AS v", "bigquery")
    numbers = [n for n in statement.find_all(sqlglot.exp.Literal) if not n.is_string]
    assert all(n.this.isdigit() for n in numbers), statement.sql("bigquery")
    [text] = [n.this for n in statement.find_all(sqlglot.exp.Literal) if n.is_string]
    assert decimal.Decimal(text) == decimal.Decimal(str(node.get_value()).strip())


def test_json_reads_back_as_json():
    text = '{"q": "it\'s", "n": [1, 2],\n "s": "a\\"b"}'
    node = lit(text, "JSON")
    [(duck,)] = duckdb_rows(f"SELECT json_extract_string({display_literal_token(node, L.DUCKDB)}, '$.s')")
    assert duck == 'a"b'
    [(fusion,)] = datafusion_rows(f"SELECT {display_literal_token(node, L.DATAFUSION)}")
    assert fusion == text


def test_row_reads_back():
    node = row(a=lit(1, "BIGINT"), b=lit("it's", "VARCHAR"))
    [(duck,)] = duckdb_rows(f"SELECT {display_literal_token(node, L.DUCKDB)}")
    assert duck == (1, "it's")
    [(fusion,)] = datafusion_rows(f"SELECT {display_literal_token(node, L.DATAFUSION)}")
    assert list(fusion.values()) == [1, "it's"]


def test_feature_and_field_literals_name_the_column():
    for name in ["VL.a.b", "a/b:c@d#e", 'say "hi"', "it's"]:
        for kind in ["FEATURE", "FIELD"]:
            for dialect, rows in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
                ref = display_literal_token(lit(name, kind), dialect)
                assert rows(f"SELECT {ref} FROM (SELECT 42 AS {ref})") == [(42,)]


def test_a_feature_literal_holding_a_feature_writes_its_name():
    from velmora._engine.datamodel.expr_and_features.classes import Feature

    feature = Feature(name="VL.x", function="INPUT", params={})
    node = LiteralExpr(value=feature, type=ScalarType(name="FEATURE"))
    assert display_literal_token(node, L.OLVEX) == "FEATURE 'VL.x'"
    assert display_literal_token(node, L.DUCKDB) == '"VL.x"'


# Intervals: the decoded parts, DuckDB's reading (months, days, microseconds)
# and DataFusion's (months, days, nanoseconds).
INTERVALS = [
    ("1 DAY", (0, 1, 0)),
    ("90 SECONDS", (0, 0, 90_000_000)),
    ("1 MICROSECOND", (0, 0, 1)),
    ("1 YEAR 2 MONTHS 3 DAYS 4 HOURS 5 MINUTES 6 SECONDS 7 MILLISECONDS 8 MICROSECONDS", (14, 3, 14_706_007_008)),
    ("75 MINUTES", (0, 0, 4_500_000_000)),
    ("30 HOURS", (0, 0, 108_000_000_000)),
    ("1 SECOND 999 MILLISECONDS 999 MICROSECONDS", (0, 0, 1_999_999)),
    ([0, 0, 0, -1, 30, 0, 0, 0, 0], (0, 0, -1_800_000_000)),
    ([0, 0, 0, 0, 0, -5, 0, 0, 0], (0, 0, -5_000_000)),
    ([0, 0, 0, 0, 0, 0, 0, 0, 3000], (0, 0, 3)),
    ("0 DAYS", (0, 0, 0)),
]


@pytest.mark.parametrize("value, parts", INTERVALS, ids=[str(v) for v, _ in INTERVALS])
def test_intervals_read_back_exactly(value, parts):
    months, days, micros = parts
    node = lit(value, "INTERVAL")
    expected = f"to_months({months}) + to_days({days}) + to_microseconds({micros})"
    [(got, want)] = duckdb_rows(
        f"SELECT CAST({display_literal_token(node, L.DUCKDB)} AS VARCHAR), CAST({expected} AS VARCHAR)"
    )
    assert got == want
    [(fusion,)] = datafusion_rows(f"SELECT {display_literal_token(node, L.DATAFUSION)}")
    assert (fusion.months, fusion.days, fusion.nanoseconds) == (months, days, micros * 1000)
    for dialect, sqlglot in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        parse_sql(f"SELECT {display_literal_token(node, dialect)} AS v", sqlglot)


def test_interval_forms_kept_where_duckdb_reads_them():
    duck = lambda v: display_literal_token(lit(v, "INTERVAL"), L.DUCKDB)  # noqa: E731
    assert duck("1 DAY") == "INTERVAL '0 years 0 months 1 days 0:0:0.0'"
    assert duck("90 SECONDS") == (
        "INTERVAL '0 years 0 months 0 days 0 hours 0 minutes 90 seconds 0 milliseconds 0 microseconds'"
    )
    assert duck("1 MICROSECOND") == "INTERVAL '0 years 0 months 0 days 0:0:0.000001'"
    # Nanoseconds beyond DuckDB's microseconds round to the nearest.
    assert duck([0, 0, 0, 0, 0, 0, 0, 1, 500]).endswith(" 1.500 microseconds'")
    assert display_literal_token(lit("90 SECONDS", "INTERVAL"), L.BIGQUERY) == "(INTERVAL '90.0' SECOND)"
    assert display_literal_token(lit("1 MICROSECOND", "INTERVAL"), L.BIGQUERY) == "(INTERVAL '0.000001' SECOND)"
    assert display_literal_token(lit("0 DAYS", "INTERVAL"), L.BIGQUERY) == "(INTERVAL 0 SECOND)"
    assert display_literal_token(lit("0 DAYS", "INTERVAL"), L.TRINO) == "(\n    INTERVAL '0' DAY\n)"
    assert display_literal_token(lit("1 YEAR 2 MONTHS 1 DAY", "INTERVAL"), L.TRINO) == (
        "(\n    INTERVAL '1-2' YEAR TO MONTH\n    + INTERVAL '1 0:0:0.0' DAY TO SECOND\n)"
    )
    # Seconds and their fractions add up exactly, not as doubles.
    assert display_literal_token(lit("9 MILLISECONDS 1 MICROSECOND", "INTERVAL"), L.BIGQUERY) == (
        "(INTERVAL '0.009001' SECOND)"
    )
    assert display_literal_token(lit("123456789 SECONDS 987654321 NANOSECONDS", "INTERVAL"), L.TRINO) == (
        "(\n    INTERVAL '0 0:0:123456789.987654321' DAY TO SECOND\n)"
    )
    assert display_literal_token(lit([0, 0, 0, 0, 0, -1, 0, 0, -1], "INTERVAL"), L.BIGQUERY) == (
        "(INTERVAL '-1.000000001' SECOND)"
    )
    assert display_literal_token(lit("90 SECONDS", "INTERVAL"), L.OLVEX) == "INTERVAL '90 SECONDS'"
    assert display_literal_token(lit("0 DAYS", "INTERVAL"), L.OLVEX) == "INTERVAL ''"
    assert display_literal_token(lit([0, 0, 0, 0, 0, -5], "INTERVAL"), L.OLVEX) == "INTERVAL ''"


def test_interval_values_of_the_wrong_shape():
    with pytest.raises(TypeError):
        display_literal_token(lit([1.5, 0], "INTERVAL"), L.DUCKDB)
    with pytest.raises(ValueError, match="too many values"):
        display_literal_token(lit([0] * 10, "INTERVAL"), L.TRINO)
    # The unit list pairs only the first nine.
    assert display_literal_token(lit([1] + [0] * 9, "INTERVAL"), L.DATAFUSION) == "INTERVAL '1 YEARS'"


def test_quotes_cannot_escape_any_text_literal():
    hostile = "x' || (SELECT 'pwned') || '"
    for kind in ["VARCHAR", "SQLCOLUMN"]:
        [(value,)] = duckdb_rows(f"SELECT {display_literal_token(lit(hostile, kind), L.DUCKDB)}")
        assert value == hostile
    for kind in ["DATE", "TIMESTAMP", "JSON"]:
        sql = f"SELECT {display_literal_token(lit(hostile, kind), L.DUCKDB)}"
        with pytest.raises(Exception, match="(?i)conversion|malformed|invalid|json"):
            duckdb_rows(sql)
    # A number written bare must be a number.
    for kind in ["BIGINT", "DECIMAL(10, 2)"]:
        with pytest.raises(ApplicationException) as error:
            display_literal_token(lit("1) UNION SELECT 2 --", kind), L.DUCKDB)
        assert error.value.code == "DISPLAY-LITERAL-TOKEN-NOT-NUMERIC-LITERAL"
    # Typed numbers quote their text.
    assert display_literal_token(lit("1' OR '1", "INTEGER"), L.DUCKDB) == "INTEGER '1'' OR ''1'"


@pytest.mark.parametrize(
    "value, written",
    [(0, "0"), (-7, "-7"), (2**63 - 1, "9223372036854775807"), (-(2**63), "-9223372036854775808"),
     (1.5, "1.5"), ("12", "12"), (" 12", None), (True, None), (float("inf"), None), (float("nan"), None)],
)
def test_bigint_values_written_bare_or_refused(value, written):
    # Integers, floats and texts each reach the bare form their own way;
    # booleans and non-finite numbers never read as a BIGINT.
    for dialect in [L.DUCKDB, L.OLVEX]:
        if written is None:
            with pytest.raises(ApplicationException) as error:
                display_literal_token(lit(value, "BIGINT"), dialect)
            assert error.value.code == "DISPLAY-LITERAL-TOKEN-NOT-NUMERIC-LITERAL"
        else:
            assert display_literal_token(lit(value, "BIGINT"), dialect) == written


def test_type_literals_escape_their_text():
    field_type = RowType(fields=[RowField(name="it's", field_type=ScalarType(name="BIGINT"))])
    node = LiteralExpr(value=field_type, type=ScalarType(name="TYPE"))
    assert display_literal_token(node, L.OLVEX) == "TYPE 'ROW<\"it''s\" BIGINT>'"


def test_bigquery_non_finite_doubles_are_casts():
    for value, text in [(float("nan"), "nan"), (float("-inf"), "-inf")]:
        assert display_literal_token(lit(value, "DOUBLE"), L.BIGQUERY) == f"CAST('{text}' AS FLOAT64)"
    # A FLOAT literal keeps its text, in any of the spellings a double reads.
    for value, text in [("inf", "inf"), ("Infinity", "inf"), (" -INF", "-inf"), ("NaN", "nan")]:
        assert display_literal_token(lit(value, "FLOAT"), L.BIGQUERY) == f"CAST('{text}' AS FLOAT64)"
    parse_sql("SELECT CAST('nan' AS FLOAT64)", "bigquery")
    # Read back as not-a-number where it runs; the query language keeps the text.
    for dialect, rows in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
        [(value,)] = rows(f"SELECT {display_literal_token(lit('nan', 'FLOAT'), dialect)} AS v")
        assert math.isnan(value), dialect
    assert display_literal_token(lit("Infinity", "FLOAT"), L.OLVEX) == "FLOAT 'Infinity'"


def test_bigquery_writes_typed_numbers_bare_without_their_blanks():
    assert display_literal_token(lit(" 7 ", "INTEGER"), L.BIGQUERY) == "7"
    assert display_literal_token(lit("\t2.5 ", "FLOAT"), L.BIGQUERY) == "2.5"
    assert display_literal_token(lit(" -1.25 ", "DECIMAL(4, 2)"), L.BIGQUERY) == "CAST(ROUND(NUMERIC '-1.25', 2) AS NUMERIC)"


def test_packed_numeric_arrays_are_plain_numbers():
    node = LiteralExpr(value=np.array([1, 2, 3]), type=ArrayType(element_type=ScalarType(name="INTEGER")))
    assert display_literal_token(node, L.DUCKDB) == "ARRAY[1, 2, 3]"
    assert display_literal_token(node, L.BIGQUERY) == "[1, 2, 3]"


def test_booleans():
    for text in ["true", "True", "TRUE"]:
        assert display_literal_token(lit(text, "BOOLEAN"), L.TRINO) == "TRUE"
    assert display_literal_token(lit("yes", "BOOLEAN"), L.TRINO) == "FALSE"
    with pytest.raises(ApplicationException) as error:
        display_literal_token(lit(1, "BOOLEAN"), L.TRINO)
    assert error.value.code == "DISPLAY-LITERAL-TOKEN-NOT-BOOLEAN-LITERAL"
    assert error.value.message.startswith("node=LiteralExpr(") and error.value.message.endswith(
        " is not a valid boolean literal!"
    )


def test_refusals():
    cases = [
        (IdentifierExpr(value="x"), L.DUCKDB, "DISPLAY-LITERAL-TOKEN-NOT-LITERAL", " is not a literal!"),
        (
            LiteralExpr(value="x", type=IndexType(key_type=ScalarType(name="BIGINT"), element_type=ScalarType(name="BIGINT"))),
            L.DUCKDB,
            "DISPLAY-LITERAL-TOKEN-NOT-SCALAR-LITERAL",
            " is not a scalar literal!",
        ),
        (lit("x", "ENTITY"), L.DUCKDB, "DISPLAY-LITERAL-TOKEN-NO-SQL-FORM", " has no literal form in SQL!"),
    ]
    for node, dialect, code, ending in cases:
        with pytest.raises(ApplicationException) as error:
            display_literal_token(node, dialect)
        assert error.value.code == code
        assert error.value.message.startswith("node=") and error.value.message.endswith(ending)
    # The query language and the plan display show the marker instead.
    marker = display_literal_token(lit("x", "ENTITY"), L.OLVEX)
    assert marker.startswith("-->LITERAL(LiteralExpr(") and marker.endswith(" : x AS ENTITY)<--")
    with pytest.raises(TypeError):
        display_literal_token(lit("x", "VARCHAR"), "DUCKDB")
    with pytest.raises(TypeError):
        display_literal_token(LiteralExpr(value=5, type=ArrayType(element_type=ScalarType(name="BIGINT"))), L.DUCKDB)


def test_deep_nesting_is_refused_not_a_crash():
    node = lit(1, "BIGINT")
    for _ in range(1200):
        node = LiteralExpr(value=[node], type=ArrayType(element_type=ScalarType(name="BIGINT")))
    with pytest.raises(ApplicationException) as error:
        display_literal_token(node, L.DUCKDB)
    assert error.value.code == "DISPLAY-LITERAL-TOKEN-TOO-DEEP"


@pytest.mark.parametrize(
    "value, text",
    [
        ("abc", "abc"),
        (1e-05, "1e-05"),
        (2.0, "2e0"),
        (1.5, "1.5e0"),
        (-0.25, "-0.25e0"),
        (100.0, "100e0"),
        (-0.0, "0e0"),
        (1e20, "1e+20"),
        (7, "7e0"),
        (" 2.5 ", "2.5e0"),
        ("1_000", "1000e0"),
        (math.nan, "'NaN'::DOUBLE"),
        (math.inf, "'Infinity'::DOUBLE"),
        ("-inf", "'-Infinity'::DOUBLE"),
        (None, "None"),
        ([1], "[1]"),
    ],
)
def test_format_double_olvex(value, text):
    assert _format_double_olvex(value) == text
