"""Time travel over slowly changing dimensions and accumulations, rendered and
run on DuckDB, the Trino texts through SQLGlot."""

import datetime as dt

import pytest
from catalogue_render import Arg, render
from sql_support import duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.business import historical
from velmora._engine.shared.enums import LanguageEnum as L

SCD_TYPE = "ARRAY<ROW(time_update TIMESTAMP, value BIGINT)>"


def scd_sql(*records):
    rows = ", ".join(f"{{'time_update': TIMESTAMP '{t}', 'value': {v}}}" for t, v in records)
    return f"[{rows}]"


def ts(text):
    return Arg(f"TIMESTAMP '{text}'")


HISTORY = [("2024-02-01", 2), ("2024-01-01", 1), ("2024-03-01", 3)]  # out of order on purpose


@pytest.mark.parametrize(
    "point, expected",
    [("2023-12-31", None), ("2024-01-01", 1), ("2024-01-15", 1), ("2024-02-01", 2), ("2030-01-01", 3)],
)
def test_scd_at_time_duckdb(point, expected):
    template = historical.scd_at_time_function().templates[L.DUCKDB]
    sql = render(template, L.DUCKDB, {"scd": Arg(scd_sql(*HISTORY)), "point_in_time": ts(point)}, "BIGINT")
    assert duckdb_rows("SELECT " + sql) == [(expected,)]


def test_scd_at_time_templates():
    templates = historical.scd_at_time_function().templates
    assert list(templates) == [L.SQL, L.TRINO, L.DUCKDB]
    assert templates[L.SQL].source == "[*** NOT IMPLEMENTED YET ***]"
    sql = render(templates[L.TRINO], L.TRINO, {"scd": Arg("s"), "point_in_time": ts("2024-01-01")}, "BIGINT")
    assert "AS BIGINT)" in sql
    parse_sql("SELECT " + sql, "trino")


ACC_TYPE = f"ARRAY<ROW(time_create TIMESTAMP, time_delete TIMESTAMP, name VARCHAR, price {SCD_TYPE})>"
OUT_TYPE = "ARRAY<ROW(time_create TIMESTAMP, time_delete TIMESTAMP, name VARCHAR, price_4 BIGINT)>"


def accumulation_sql(*records):
    rows = []
    for created, deleted, name, prices in records:
        deleted_sql = f"TIMESTAMP '{deleted}'" if deleted else "NULL::TIMESTAMP"
        rows.append(f"{{'time_create': TIMESTAMP '{created}', 'time_delete': {deleted_sql}, 'name': '{name}', "
                    f"'price': {scd_sql(*prices)}}}")
    return "[" + ", ".join(rows) + "]"


RECORDS = [
    ("2024-01-01", None, "open", HISTORY),
    ("2024-01-10", "2024-02-01", "closed", [("2024-01-10", 7)]),
    ("2024-05-01", None, "later", [("2024-05-01", 9)]),
]


def accumulation_at(point, language=L.DUCKDB):
    template = historical.accumulation_at_time_function().templates[L.SQL]
    args = {"accumulation": Arg(accumulation_sql(*RECORDS), ACC_TYPE), "point_in_time": ts(point)}
    return render(template, language, args, OUT_TYPE)


def ts_value(text):
    return dt.datetime.fromisoformat(text)


@pytest.mark.parametrize(
    "point, expected",
    [
        ("2023-06-01", []),
        ("2024-01-01", [("open", 1)]),  # created exactly then, its price updated then
        ("2024-01-15", [("open", 1), ("closed", 7)]),
        ("2024-02-01", [("open", 2), ("closed", 7)]),  # deleted exactly then: still alive
        ("2024-06-01", [("open", 3), ("later", 9)]),
    ],
)
def test_accumulation_at_time_duckdb(point, expected):
    [(records,)] = duckdb_rows("SELECT " + accumulation_at(point))
    assert [(r["name"], r["price_4"]) for r in records] == expected
    assert all(list(r) == ["time_create", "time_delete", "name", "price_4"] for r in records)


def test_accumulation_without_scd_fields_copies_rows():
    acc_type = "ARRAY<ROW(time_create TIMESTAMP, time_delete TIMESTAMP, name VARCHAR)>"
    rows = "[{'time_create': TIMESTAMP '2024-01-01', 'time_delete': NULL::TIMESTAMP, 'name': 'a'}]"
    template = historical.accumulation_at_time_function().templates[L.SQL]
    args = {"accumulation": Arg(rows, acc_type), "point_in_time": ts("2024-01-02")}
    sql = render(template, L.DUCKDB, args, acc_type)
    assert duckdb_rows("SELECT " + sql) == [([{"time_create": ts_value("2024-01-01"), "time_delete": None,
                                               "name": "a"}],)]


def test_accumulation_at_time_other_dialects():
    trino = accumulation_at("2024-01-15", L.TRINO)
    assert "TRANSFORM(" in trino and "reduce(" in trino
    parse_sql("SELECT " + trino, "trino")
    # Any other dialect keeps the marker the database refuses.
    other = accumulation_at("2024-01-15", L.DATAFUSION)
    assert "CAST(*** LANGUAGE_" in other and "_NOT_IMPLEMENTED ***(" in other
