"""The date and time, hash and JSON entries over columns: every unit each
dialect accepts, run on DuckDB and DataFusion against values computed here
by hand (Trino and BigQuery SQL parsed by SQLGlot), the units each refuses,
and the other entries with their arguments read from columns rather than
written as literals."""

import contextvars
import datetime as dt

import pytest

from sql_support import datafusion_host_context, datafusion_rows, duckdb_rows, emulated_rows, parse_sql
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()

T1 = dt.datetime(2024, 3, 15, 10, 30, 45)  # a Friday
T2 = dt.datetime(2025, 7, 4, 1, 2, 3)
SUNDAY = dt.datetime(2024, 3, 17, 23, 59, 59)


def translate(text, language):
    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(text, language, reference="default")
        return response["data"][response["reference"]]["query_sql"]

    return contextvars.copy_context().run(request)


def olvex_timestamp(value):
    return f"TIMESTAMP '{value:%Y-%m-%d %H:%M:%S}'"


def request(call, **columns):
    """SELECT call AS x over one row whose columns are the given
    (Olvex type, Olvex literal) pairs."""
    names = list(columns)
    inputs = ", ".join(f"{name} := INPUT({kind})" for name, (kind, _) in columns.items())
    values = ", ".join(literal for _, literal in columns.values())
    bound = names[0] if len(names) == 1 else f"({', '.join(names)})"
    row = values if len(names) == 1 else f"ROW({values})"
    return f"WITH {inputs} SELECT {call} AS x FOR {bound} := BIND_VALUES(ARRAY[{row}])"


def value_on(text, language):
    sql = translate(text, language)
    if language == L.DUCKDB:
        return duckdb_rows(sql)[0][-1]
    return datafusion_rows(sql, datafusion_host_context(sql))[0][-1]


def assert_everywhere(text, expected, parsed=(L.TRINO, L.BIGQUERY)):
    for language in (L.DUCKDB, L.DATAFUSION):
        assert value_on(text, language) == expected, (language, translate(text, language))
    for language in parsed:
        parse_sql(translate(text, language), language.name.lower())


def months_later(value, months):
    index = value.year * 12 + value.month - 1 + months
    return value.replace(year=index // 12, month=index % 12 + 1)


TRUNCATED = {
    "second": T1, "minute": T1.replace(second=0), "hour": T1.replace(minute=0, second=0),
    "day": T1.date(), "week": dt.date(2024, 3, 11), "month": dt.date(2024, 3, 1),
    "quarter": dt.date(2024, 1, 1), "year": dt.date(2024, 1, 1),
}  # fmt: skip
ADDED = {  # three units before T1
    "second": T1 - dt.timedelta(seconds=3), "minute": T1 - dt.timedelta(minutes=3),
    "hour": T1 - dt.timedelta(hours=3), "day": T1 - dt.timedelta(days=3), "week": T1 - dt.timedelta(weeks=3),
    "month": months_later(T1, -3), "quarter": months_later(T1, -9), "year": months_later(T1, -36),
}  # fmt: skip
_SECONDS = int((T2 - T1).total_seconds())
ELAPSED = {  # whole units from T1 to T2; from T2 back to T1 the negative
    "second": _SECONDS, "minute": _SECONDS // 60, "hour": _SECONDS // 3600, "day": _SECONDS // 86400,
    "week": _SECONDS // 604800, "month": 15, "quarter": 5, "year": 1,
}  # fmt: skip
EXTRACTED = {
    "year": 2024, "quarter": 1, "month": 3, "week": 11, "day": 15, "hour": 10, "minute": 30, "second": 45,
    "dow": 5, "doy": 75, "yow": 2024,
}  # fmt: skip
WHOLE_MONTHS = {"month", "quarter", "year"}


@pytest.mark.parametrize("unit", TRUNCATED)
def test_date_trunc_of_a_column_in_every_unit(unit):
    # The units from a day up answer the day itself, as DuckDB does.
    assert_everywhere(request(f"DATE_TRUNC(t, '{unit.upper()}')", t=("TIMESTAMP", olvex_timestamp(T1))),
                      TRUNCATED[unit])


@pytest.mark.parametrize("unit", ADDED)
def test_date_add_of_a_column_amount_in_every_unit(unit):
    text = request(f"DATE_ADD(t, '{unit}', n)", t=("TIMESTAMP", olvex_timestamp(T1)), n=("BIGINT", "-3"))
    assert_everywhere(text, ADDED[unit])


@pytest.mark.parametrize("unit", ELAPSED)
def test_date_diff_counts_whole_units_both_ways(unit):
    engines = (L.DUCKDB,) if unit in WHOLE_MONTHS else (L.DUCKDB, L.DATAFUSION)
    columns = {"a": ("TIMESTAMP", olvex_timestamp(T1)), "b": ("TIMESTAMP", olvex_timestamp(T2))}
    for call, expected in ((f"DATE_DIFF(a, b, '{unit}')", ELAPSED[unit]), (f"DATE_DIFF(b, a, '{unit}')", -ELAPSED[unit])):
        text = request(call, **columns)
        for language in engines:
            assert value_on(text, language) == expected, (language, translate(text, language))
        parse_sql(translate(text, L.TRINO), "trino")
        if unit not in WHOLE_MONTHS:
            parse_sql(translate(text, L.BIGQUERY), "bigquery")


def test_date_diff_counts_no_day_for_two_hours_across_midnight():
    text = request("DATE_DIFF(a, b, 'day')", a=("TIMESTAMP", "TIMESTAMP '2024-03-15 23:00:00'"),
                   b=("TIMESTAMP", "TIMESTAMP '2024-03-16 01:00:00'"))
    for language in (L.DUCKDB, L.DATAFUSION):
        assert value_on(text, language) == 0


@pytest.mark.parametrize("unit", EXTRACTED)
def test_extract_from_date_of_a_column_in_every_unit(unit):
    assert_everywhere(request(f"EXTRACT_FROM_DATE(t, '{unit}')", t=("TIMESTAMP", olvex_timestamp(T1))),
                      EXTRACTED[unit])


def test_the_weekday_of_a_sunday_is_seven():
    assert_everywhere(request("EXTRACT_FROM_DATE(t, 'DOW')", t=("TIMESTAMP", olvex_timestamp(SUNDAY))), 7)


REFUSED_UNITS = [
    # (call, its unit argument, language, code)
    ("DATE_DIFF(a, b, 'month')", "'month'", L.DATAFUSION, "DATE-UNIT-NOT-SUPPORTED"),
    ("DATE_DIFF(a, b, 'year')", "'year'", L.BIGQUERY, "DATE-UNIT-NOT-SUPPORTED"),
    ("DATE_TRUNC(a, 'fortnight')", "'fortnight'", L.DUCKDB, "DATE-UNIT-NOT-SUPPORTED"),
    ("DATE_ADD(a, 'day'' AS INTERVAL) --', 1)", "'day''", L.DATAFUSION, "DATE-UNIT-NOT-SUPPORTED"),
    ("EXTRACT_FROM_DATE(a, 'epoch FROM a) + EXTRACT(year')", "'epoch", L.TRINO, "DATE-UNIT-NOT-SUPPORTED"),
    ("EXTRACT_FROM_DATE(a, u)", "u)", L.DUCKDB, "DATE-UNIT-NOT-LITERAL"),
    ("DATE_ADD(a, CAST('day' AS VARCHAR), 1)", "CAST", L.DUCKDB, "DATE-UNIT-NOT-LITERAL"),
    # DuckDB reads a constant format only; Trino's codes are renamed in the text.
    ("DATE_FORMAT(a, u)", "u)", L.DUCKDB, "DATE-FORMAT-NOT-LITERAL"),
    ("DATE_PARSE(u, u)", "u)", L.TRINO, "DATE-FORMAT-NOT-LITERAL"),
]


@pytest.mark.parametrize("call, unit, language, code", REFUSED_UNITS)
def test_units_outside_the_dialects_table_are_refused_at_the_unit(call, unit, language, code):
    text = request(call, a=("TIMESTAMP", olvex_timestamp(T1)), b=("TIMESTAMP", olvex_timestamp(T2)),
                   u=("VARCHAR", "'year'"))
    with pytest.raises(UserException) as caught:
        translate(text, language)
    assert caught.value.code == code
    assert caught.value.location[0].column == text.index(call) + call.index(unit)


# (call, columns, value on DuckDB and DataFusion)
COLUMN_ARGUMENTS = [
    ("FROM_ISO8601_TIMESTAMP(s)", {"s": ("VARCHAR", "'2024-12-25 14:45:00'")}, dt.datetime(2024, 12, 25, 14, 45)),
    ("TO_ISO8601(t)", {"t": ("TIMESTAMP", olvex_timestamp(T1))}, "2024-03-15T10:30:45"),
    ("FROM_UNIXTIME(n)", {"n": ("BIGINT", "1710498645")}, T1),
    ("FROM_UNIXTIME(n)", {"n": ("DECIMAL(11, 1)", "1710498645.5")}, T1 + dt.timedelta(milliseconds=500)),
    ("TO_UNIXTIME(t)", {"t": ("TIMESTAMP", olvex_timestamp(T1))}, 1710498645),
    ("DATE_FORMAT(t, '%Y/%m/%d %H:%M:%S')", {"t": ("TIMESTAMP", olvex_timestamp(T1))}, "2024/03/15 10:30:45"),
    ("DATE_PARSE(s, '%d/%m/%Y %H:%M')", {"s": ("VARCHAR", "'15/03/2024 10:30'")}, dt.datetime(2024, 3, 15, 10, 30)),
    ("SHA256(s)", {"s": ("VARCHAR", "'hello'")}, "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"),
    ("MD5(s)", {"s": ("VARCHAR", "'h\u00e9llo'")}, "be50e8478cf24ff3595bc7307fb91b50"),
    ("JSON_EXTRACT_SCALAR(JSON_PARSE(s), '$.a[1].b')", {"s": ("VARCHAR", """'{"a": [1, {"b": 7}]}'""")}, "7"),
    ("JSON_FORMAT(JSON_EXTRACT(JSON_PARSE(s), '$.a'))", {"s": ("VARCHAR", """'{"a": [1, 2]}'""")}, "[1,2]"),
    ("JSON_PARSE_AS(s, TYPE 'ARRAY(BIGINT)')", {"s": ("VARCHAR", "'[3, 4]'")}, [3, 4]),
    ("JSON_EXTRACT_SCALAR(JSON_PARSE(s), '$.missing')", {"s": ("VARCHAR", """'{"a": 1}'""")}, None),
]


@pytest.mark.parametrize("call, columns, expected", COLUMN_ARGUMENTS, ids=lambda v: v if isinstance(v, str) else "")
def test_entries_read_their_arguments_from_columns(call, columns, expected):
    assert_everywhere(request(call, **columns), expected)


def test_a_format_from_a_column_serves_datafusion_and_bigquery():
    text = request("DATE_FORMAT(t, f)", t=("TIMESTAMP", olvex_timestamp(T1)), f=("VARCHAR", "'%d.%m.%Y'"))
    assert value_on(text, L.DATAFUSION) == "15.03.2024"
    parse_sql(translate(text, L.BIGQUERY), "bigquery")


@pytest.mark.parametrize("duration, milliseconds", [("'1.0006 seconds'", 1000), ("'2 hours 30 minutes'", 9000000)])
def test_durations_of_a_column_in_milliseconds_truncated(duration, milliseconds):
    # Trino and BigQuery read no such duration text.
    assert_everywhere(request("TO_MILLISECONDS(PARSE_DURATION(s))", s=("VARCHAR", duration)), milliseconds, parsed=())


def test_milliseconds_of_an_interval_column_truncated_on_bigquery_too():
    # BigQuery's SQL read by SQLGlot and run on DuckDB: a cast of the
    # fractional count rounds, as BigQuery's does.
    text = request("TO_MILLISECONDS(d)", d=("INTERVAL", "INTERVAL '1 SECOND 600 MICROSECONDS'"))
    assert value_on(text, L.DUCKDB) == value_on(text, L.DATAFUSION) == 1000
    assert emulated_rows(translate(text, L.BIGQUERY), "bigquery")[0][-1] == 1000


def test_sha1_has_no_datafusion_form_and_parse_duration_none_on_trino_or_bigquery():
    assert value_on(request("SHA1(s)", s=("VARCHAR", "'ABC'")), L.DUCKDB) == "3c01bdbb26f358bab27f267924aa2c9a03fcfdb8"
    for call, language in (("SHA1(s)", L.DATAFUSION), ("PARSE_DURATION(s)", L.TRINO), ("PARSE_DURATION(s)", L.BIGQUERY)):
        with pytest.raises(Exception) as caught:
            translate(request(call, s=("VARCHAR", "'1 day'")), language)
        assert caught.value.code in ("JEXPR-CANNOT-FIND-TEMPLATE", "EARLY-SQL-EVALUATION-FAILURE")
