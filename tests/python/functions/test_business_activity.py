"""The activity bit-field entries, rendered and run: DuckDB rows against
values worked out by hand, Trino texts through SQLGlot, DataFusion where an
entry writes for it."""

import datetime as dt

import pytest
from catalogue_render import Arg, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.business import activity
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.jinja import jinja_env

REF = dt.date(2024, 3, 1)
REF_SQL = "DATE '2024-03-01'"
FLAG = 1 << 56


def days_back(*days):
    return Arg("[" + ", ".join(f"{REF_SQL} - {d}" for d in days) + "]::DATE[]")


def bits(value):
    return Arg(f"CAST({value} AS BIGINT)")


def run(builder, language, **args):
    templates = builder().templates
    sql = render(templates.get(language, templates[L.SQL]), language, args)
    return sql, duckdb_rows("SELECT " + sql)[0][0]


def test_window_global_is_installed():
    assert jinja_env.globals["ACTIVITY_BITS_MAX_DAYS"] == 56


TO_BITS = [
    # (days back of the dates, active_before, expected)
    ([], None, 0),
    ([], "TRUE", FLAG),
    ([0], None, 1),
    ([55], None, 1 << 55),
    ([56], None, FLAG),  # the DuckDB window includes its 56th day
    ([57], None, FLAG),
    ([2, 2, 0], None, 0b101),
    ([-2, 0], None, 1),  # dates after the reference set nothing
    ([3], "FALSE", 1 << 3),
]


@pytest.mark.parametrize("days, before, expected", TO_BITS)
def test_to_activity_bits_duckdb(days, before, expected):
    args = {"activity": days_back(*days) if days else Arg("[]::DATE[]"), "date_ref": Arg(REF_SQL)}
    if before:
        args["active_before"] = Arg(before)
    sql, value = run(activity.to_activity_bits_function, L.DUCKDB, **args)
    assert value == expected
    assert (" or " in sql) == bool(before)


@pytest.mark.parametrize("before, expected", [(None, 0), ("TRUE", FLAG)])
def test_to_activity_bits_of_null_array(before, expected):
    args = {"activity": Arg("NULL::DATE[]"), "date_ref": Arg(REF_SQL)}
    if before:
        args["active_before"] = Arg(before)
    assert run(activity.to_activity_bits_function, L.DUCKDB, **args)[1] == expected


def test_from_activity_bits_duckdb():
    def dates(value):
        return run(activity.from_activity_bits_function, L.DUCKDB, activity_bits=bits(value), date_ref=Arg(REF_SQL))[1]

    assert sorted(dates(0b101), reverse=True) == [REF, REF - dt.timedelta(days=2)]
    assert sorted(dates((1 << 55) | 1), reverse=True) == [REF, REF - dt.timedelta(days=55)]
    # No day bit (nothing, or the before-window flag alone): no dates at all.
    assert dates(0) is None
    assert dates(FLAG) is None
    assert dates("NULL") is None


@pytest.mark.parametrize(
    "field, is_active, expected",
    [
        (0b11, "TRUE", 0b111),
        (0b11, "FALSE", 0b110),
        (0b11, "NULL", 0b110),
        (1 << 55, "FALSE", FLAG),  # the oldest day ages into the flag
        (FLAG, "FALSE", FLAG),  # the flag stays
        ((1 << 54) | FLAG, "TRUE", (1 << 55) | FLAG | 1),
        ("NULL", "TRUE", None),
    ],
)
def test_update_activity_bit_duckdb(field, is_active, expected):
    value = run(activity.add_activity_bit_function, L.DUCKDB, activity_bits=bits(field), is_active=Arg(is_active))[1]
    assert value == expected


@pytest.mark.parametrize(
    "field, current, previous, expected",
    [
        (1, 7, None, "new"),
        (1 | FLAG, 7, None, "resurrected"),
        (1 | (1 << 8), 7, None, "retained"),  # previous period defaults to 7 days: bits 7..13
        (1 << 8, 7, None, "churned"),
        (1 << 20, 7, None, "stale"),  # activity past C+P counts for nothing
        (1 << 20, 7, 14, "churned"),
        (FLAG, 30, 30, "churned"),  # C+P beyond 56 reaches the flag
        (0, 7, None, "stale"),
        ("NULL", 7, None, "stale"),
    ],
)
def test_activity_status_duckdb(field, current, previous, expected):
    args = {"activity_bits": bits(field), "length_days_current": Arg(str(current))}
    if previous:
        args["length_days_previous"] = Arg(str(previous))
    assert run(activity.activity_status_function, L.DUCKDB, **args)[1] == expected


@pytest.mark.parametrize(
    "field, length, offset, is_active, count",
    [
        (0b100, 2, None, False, 0),
        (0b100, 2, 1, True, 1),
        (0b111, 2, None, True, 2),
        (0b1011, 4, None, True, 3),
        (FLAG | 0b111, 7, 50, True, 1),  # the flag counts as one day
        ("NULL", 2, None, None, None),
    ],
)
def test_is_active_and_count_active_duckdb(field, length, offset, is_active, count):
    args = {"activity_bits": bits(field), "length_days": Arg(str(length))}
    if offset is not None:
        args["offset_days"] = Arg(str(offset))
    assert run(activity.is_active_function, L.DUCKDB, **args)[1] == is_active
    assert run(activity.count_active_function, L.DUCKDB, **args)[1] == count


@pytest.mark.parametrize("field, expected", [(0, None), (0b11, 0), (0b1100, 2), (FLAG, 56), ("NULL", None)])
def test_recency_duckdb(field, expected):
    assert run(activity.recency_function, L.DUCKDB, activity_bits=bits(field))[1] == expected


@pytest.mark.parametrize("field, expected", [(0b1010011, "1010011"), (1, "1"), (FLAG | 1, "1" + "0" * 55 + "1")])
def test_binary_representation_duckdb_and_datafusion(field, expected):
    builder = activity.binary_representation_function
    assert run(builder, L.DUCKDB, activity_bits=bits(field))[1] == expected
    sql = render(builder().templates[L.DATAFUSION], L.DATAFUSION, {"activity_bits": bits(field)})
    assert datafusion_rows(f"SELECT {sql} AS r") == [(expected,)]


def test_binary_representation_datafusion_of_zero_and_null():
    template = activity.binary_representation_function().templates[L.DATAFUSION]
    for field, expected in [(0, "0"), ("NULL", None)]:
        sql = render(template, L.DATAFUSION, {"activity_bits": bits(field)})
        assert datafusion_rows(f"SELECT {sql} AS r") == [(expected,)]


TRINO_CALLS = [
    (activity.to_activity_bits_function, {"activity": Arg("ARRAY[DATE '2024-03-01']"), "date_ref": Arg(REF_SQL),
                                          "active_before": Arg("TRUE")}),
    (activity.from_activity_bits_function, {"activity_bits": Arg("5"), "date_ref": Arg(REF_SQL)}),
    (activity.add_activity_bit_function, {"activity_bits": Arg("5"), "is_active": Arg("TRUE")}),
    (activity.activity_status_function, {"activity_bits": Arg("5"), "length_days_current": Arg("7")}),
    (activity.is_active_function, {"activity_bits": Arg("5"), "length_days": Arg("7"), "offset_days": Arg("1")}),
    (activity.count_active_function, {"activity_bits": Arg("5"), "length_days": Arg("7")}),
    (activity.recency_function, {"activity_bits": Arg("5")}),
    (activity.binary_representation_function, {"activity_bits": Arg("5")}),
]


@pytest.mark.parametrize("builder, args", TRINO_CALLS, ids=lambda v: getattr(v, "__name__", ""))
def test_trino_texts_parse(builder, args):
    templates = builder().templates
    template = templates.get(L.TRINO, templates[L.SQL])
    parse_sql("SELECT " + render(template, L.TRINO, args), "trino")


def test_other_dialects_meet_the_marker():
    for builder, _ in TRINO_CALLS[:-1]:
        templates = builder().templates
        assert templates[L.SQL].source == "[*** NOT IMPLEMENTED YET ***]"
        assert L.BIGQUERY not in templates and L.DATAFUSION not in templates
