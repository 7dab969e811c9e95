"""The type texts of every dialect against the type templates rendered by
Jinja2: the serializer must write exactly what the templates say."""

import datetime

import jinja2
import pytest

from sql_support import datafusion_rows, duckdb_rows, parse_sql
from velmora._engine.datamodel.types.definitions import type_mappings, type_templates
from velmora._engine.datamodel.types.Type import deserialize_type

LANGUAGES = ["OLVEX", "SQL", "DUCKDB", "TRINO", "BIGQUERY", "SNOWFLAKE", "DATAFUSION", "DATAFUSION_ARROW", "QUERYPLAN"]
# The engines whose timestamps are written in the form each one reads
# (test_timestamp_types_run_on_each_engine), not by the template.
ENGINES = {"DUCKDB", "TRINO", "BIGQUERY", "DATAFUSION"}

TYPE_TEXTS = [
    "TINYINT",
    "SMALLINT",
    "INT",
    "BIGINT",
    "FLOAT",
    "DOUBLE",
    "VARCHAR",
    "BOOLEAN",
    "DATE",
    "INTERVAL",
    "JSON",
    "BIGINT#USER",
    "DECIMAL(10,2)",
    "DECIMAL",
    "TIMESTAMP",
    "TIMESTAMP(3)",
    "TIMESTAMP WITH TIME ZONE",
    "TIMESTAMP(6) WITH TIME ZONE",
    "ARRAY<INT>",
    "ARRAY<ARRAY<BIGINT>>",
    'ROW<"Amount" BIGINT, label VARCHAR>',
    "ROW<a INT, b DECIMAL(5,2), c ARRAY<ROW<d TIMESTAMP(3), e VARCHAR#CUSTOMER>>>",
    "ROW<INT, VARCHAR>",
    "ARRAY<ROW<k DOUBLE, v FLOAT>>",
    "UNKNOWN",
    "EMPTY",
]

_env = jinja2.Environment()
_compiled = {key: _env.from_string(text) for key, text in type_templates.items()}


def _template(form, language):
    return _compiled.get(form + language) or _compiled[form]


def _dialect_name(name, language):
    return type_mappings.get(language, {}).get(name, name)


def render(t, language, include_parameters=True):
    """The type's text as the templates write it."""
    if t.is_row():
        fields = [{"name": f.name, "field_type": render(f.field_type, language, include_parameters)} for f in t.fields]
        return _template("RowType", language).render(fields=fields)
    if t.is_array():
        return _template("ArrayType", language).render(element_type=render(t.element_type, language, include_parameters))
    if t.is_timestamp():
        if language in ENGINES:
            return t.serialize(language)
        return _template("TimestampType", language).render(
            base=_dialect_name("TIMESTAMP", language), precision=t.precision, with_time_zone=t.with_time_zone
        )
    # DataFusion has no JSON type: it holds a JSON value as its text.
    if language == "DATAFUSION" and t.is_json():
        return "VARCHAR"
    if t.is_decimal():
        if not include_parameters:
            return _dialect_name("DECIMAL", language)
        return _template("DecimalType", language).render(
            base=_dialect_name("DECIMAL", language), width=t.width, scale=t.scale
        )
    if language == "OLVEX":
        return _template("ScalarType", language).render(name=t.name, entity=t.entity)
    return _template("ScalarType", language).render(name=_dialect_name(t.name, language))


@pytest.mark.parametrize("language", LANGUAGES)
def test_serialize_writes_what_the_templates_render(language):
    for text in TYPE_TEXTS:
        t = deserialize_type(text)
        assert t.serialize(language) == render(t, language), text
        assert t.serialize(language, include_parameters=False) == render(t, language, False), text


def test_index_types_outside_the_query_language_follow_their_template():
    t = deserialize_type("INDEX(VARCHAR, ARRAY<BIGINT>)")
    for language in LANGUAGES[1:]:
        expected = _template("IndexType", language).render(key_type=t.key_type.serialize(language))
        assert t.serialize(language) == expected


def test_tables_hold_the_dialects_entries_in_order():
    assert list(type_mappings) == ["DUCKDB", "TRINO", "BIGQUERY", "DATAFUSION_ARROW"]
    assert type_mappings["DUCKDB"] == {"INT": "INTEGER"}
    assert type_mappings["TRINO"] == {"FLOAT": "REAL"}
    assert list(type_mappings["BIGQUERY"].items())[-2:] == [("DECIMAL", "NUMERIC"), ("VARCHAR", "STRING")]
    assert "DECIMAL" not in type_mappings["DATAFUSION_ARROW"]
    assert len(type_templates) == 17
    assert list(type_templates)[:2] == ["RowType", "RowTypeDUCKDB"]
    assert type_templates["RowTypeDATAFUSION"] == type_templates["RowTypeBIGQUERY"]
    assert type_templates["ArrayTypeBIGQUERY"] == type_templates["ArrayType"]
    assert type_templates["IndexType"] == "INDEX({{key_type}})"


def test_the_unspecified_type_is_written_as_text_in_an_engine_s_sql():
    # No engine has a type named UNSPECIFIED (an empty array's element type,
    # a bare NULL's type): its SQL gets the dialect's text type, the forms
    # that are stored or shown keep the name and read back.
    text = 'ROW<e ARRAY<ARRAY<UNSPECIFIED>>, "x y" UNSPECIFIED>'
    t = deserialize_type(text)
    expected = {
        "DUCKDB": 'ROW("e" VARCHAR[][], "x y" VARCHAR)',
        "TRINO": 'ROW(e ARRAY(ARRAY(VARCHAR)), "x y" VARCHAR)',
        "BIGQUERY": "STRUCT<e ARRAY<ARRAY<STRING>>, `x y` STRING>",
        "DATAFUSION": 'STRUCT<e ARRAY<ARRAY<VARCHAR>>, "x y" VARCHAR>',
        "DATAFUSION_ARROW": 'Struct(e List(List(Utf8)), "x y" Utf8)',
        "SNOWFLAKE": 'ROW<e ARRAY<ARRAY<VARCHAR>>, "x y" VARCHAR>',
    }
    for language, sql in expected.items():
        assert t.serialize(language) == sql, language
    for language in ("OLVEX", "SQL", "QUERYPLAN"):
        assert t.serialize(language) == text, language
    assert deserialize_type(t.serialize("OLVEX")) == t


# 10:20:30.125250 cast to each type in the SQL of DuckDB and DataFusion: the
# value each engine holds (DuckDB rounds to its unit, DataFusion truncates).
# No digit asked for is lost; an engine without the unit keeps finer ones.
TIMESTAMP_CASTS = [
    ("TIMESTAMP", 125250, 125250),
    ("TIMESTAMP(0)", 0, 0),
    ("TIMESTAMP(1)", 125000, 125000),
    ("TIMESTAMP(4)", 125250, 125250),
    ("TIMESTAMP(9)", 125250, 125250),
    ("TIMESTAMP(12)", 125250, 125250),
    ("TIMESTAMP WITH TIME ZONE", 125250, 125250),
    ("TIMESTAMP(1) WITH TIME ZONE", 125250, 125000),
    ("TIMESTAMP(6) WITH TIME ZONE", 125250, 125250),
    ("TIMESTAMP(15) WITH TIME ZONE", 125250, 125250),
]


@pytest.mark.parametrize("text,duckdb_us,datafusion_us", TIMESTAMP_CASTS)
def test_timestamp_types_run_on_each_engine(text, duckdb_us, datafusion_us):
    t = deserialize_type(text)
    value = "TIMESTAMP '2024-01-01 10:20:30.125250'"

    def held(sql_text, run):
        (got,) = run(f"SELECT CAST(CAST({value} AS {sql_text}) AS VARCHAR) AS a")[0]
        got = datetime.datetime.fromisoformat(got)
        assert got.utcoffset() in (None, datetime.timedelta(0)), got
        return got.replace(tzinfo=None)

    assert held(t.serialize("DUCKDB"), duckdb_rows) == datetime.datetime(2024, 1, 1, 10, 20, 30, duckdb_us)
    assert held(t.serialize("DATAFUSION"), datafusion_rows) == datetime.datetime(2024, 1, 1, 10, 20, 30, datafusion_us)
    # BigQuery's only timestamp is zoned, in microseconds, and takes no modifier.
    assert t.serialize("BIGQUERY") == "TIMESTAMP"
    parse_sql(f"SELECT CAST({value} AS {t.serialize('TRINO')}) AS a", "trino")
    # The stored and shown forms keep what was written.
    for language in ("OLVEX", "SQL"):
        assert deserialize_type(t.serialize(language)) == t
