"""Inline CSV and JSON rows as a row source: the FROM clause and select items
per dialect, the refusals of malformed content, and the values reaching the
database verbatim whatever they hold."""

import duckdb
import pytest
import sqlglot
from sqlglot import exp

from sql_support import duckdb_rows
from velmora._engine.components.translator.rewrites.rewrite_external_table import (
    TEMPLATE_SELECT_QUERY,
    _escape_sql_string,
    _parse_csv_to_source,
    _parse_json_to_source,
)
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

BIGINT, VARCHAR = deserialize_type("BIGINT"), deserialize_type("VARCHAR")


def select(parsed, language=L.DUCKDB):
    prefix = "SELECT AS STRUCT" if language == L.BIGQUERY else "SELECT"
    from_clause, items = parsed
    return TEMPLATE_SELECT_QUERY.render(select_prefix=prefix, select_items=items, from_clause=from_clause)


def test_csv_worked_example_per_dialect():
    csv = "id,name\n1,Ann\n2,O'Brien"
    assert _parse_csv_to_source(csv, ["id", "name"], [BIGINT, VARCHAR], "F", None, L.DUCKDB) == (
        "(VALUES ('1', 'Ann'), ('2', 'O''Brien')) AS _source(id, name)",
        ["CAST(id AS BIGINT) AS id", "CAST(name AS VARCHAR) AS name"])
    from_clause, items = _parse_csv_to_source(csv, ["id", "name"], [BIGINT, VARCHAR], "F", None, L.BIGQUERY)
    assert items == ["id", "name"]
    assert from_clause.startswith("UNNEST(CAST([STRUCT('1', 'Ann'), STRUCT('2', ") and from_clause.endswith(
        "] AS ARRAY<STRUCT<id INT64, name STRING>>))")


def test_csv_header_matches_case_insensitively_and_keeps_the_definitions_names():
    csv = "\n\nID,Name,unused\n7,x,ignored\n8,\"a,\"\"b\"\"\nc\",z\n9,,\n\n"
    parsed = _parse_csv_to_source(csv, ["id", "name"], [BIGINT, VARCHAR], "F", None, L.DUCKDB)
    assert parsed[0].endswith(" AS _source(id, name)")
    assert duckdb_rows(select(parsed)) == [(7, "x"), (8, 'a,"b"\nc'), (9, "")]


# A column name of the content that is no plain name, as each dialect quotes it.
AWKWARD_NAMES = ["a.b", "order", 'say "hi"', "x AS y", "f(x)"]


@pytest.mark.parametrize("language, dialect", [(L.DUCKDB, None), (L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_column_names_that_are_no_plain_names_are_quoted(language, dialect):
    csv = ",".join(f'"{n}"' if '"' not in n else '"' + n.replace('"', '""') + '"' for n in AWKWARD_NAMES) + \
        "\n" + ",".join(str(i) for i in range(len(AWKWARD_NAMES)))
    parsed = _parse_csv_to_source(csv, AWKWARD_NAMES, [BIGINT] * len(AWKWARD_NAMES), "F", None, language)
    if dialect is None:
        assert duckdb_rows(select(parsed)) == [tuple(range(len(AWKWARD_NAMES)))]
        names = [d[0] for d in duckdb.sql(select(parsed)).description]
        assert names == AWKWARD_NAMES
    else:
        sqlglot.parse_one(select(parsed, language), read=dialect)
    # A plain name stays as it was written.
    assert _parse_csv_to_source("id\n1", ["id"], [BIGINT], "F", None, language)[1][0] in (
        "CAST(id AS BIGINT) AS id", "id")


def test_json_values_and_missing_keys():
    js = '[{"id": 1, "name": "Ann", "x": {"k": "it\'s é"}}, {"id": 2}, {"ID": 3, "name": null}]'
    from_clause, items = _parse_json_to_source(js, ["id", "name"], [BIGINT, VARCHAR], "F", None, L.DUCKDB)
    # The key written last (ID) reads every object: the first two have none.
    assert from_clause == "(VALUES (NULL, 'Ann'), (NULL, NULL), ('3', NULL)) AS _source(id, name)"


@pytest.mark.parametrize("value, literal", [
    (None, "NULL"), (True, "'true'"), (100, "'100'"), (100.0, "'100.0'"), (1e-05, "'1e-05'"), (1.5e16, "'1.5e+16'"),
    (123456789012345678901234567890, "'123456789012345678901234567890'"),
    ({"a": [1, "x'y"], "b": "é"}, "'{\"a\": [1, \"x''y\"], \"b\": \"\\u00e9\"}'"),
    ("O'Brien", "'O''Brien'"),
])
def test_one_value_as_a_literal(value, literal):
    assert _escape_sql_string(value) == literal


HOSTILE = ["it's", "back\\slash\\", "-- comment", "/* open", "'); DROP TABLE t; --", "a''b", "tab\there", "line\nbreak",
           "é😀", "%PERCENT", "SELF.col"]


@pytest.mark.parametrize("kind", ["csv", "json"])
def test_hostile_values_come_back_verbatim_on_duckdb(kind):
    if kind == "csv":
        content = "v,n\n" + "\n".join('"' + v.replace('"', '""') + f'",{i}' for i, v in enumerate(HOSTILE))
        parsed = _parse_csv_to_source(content, ["v", "n"], [VARCHAR, BIGINT], "F", None, L.DUCKDB)
    else:
        import json
        content = json.dumps([{"v": v, "n": i} for i, v in enumerate(HOSTILE)])
        parsed = _parse_json_to_source(content, ["v", "n"], [VARCHAR, BIGINT], "F", None, L.DUCKDB)
    assert duckdb_rows(select(parsed)) == [(v, i) for i, v in enumerate(HOSTILE)]


@pytest.mark.parametrize("language, dialect", [(L.BIGQUERY, "bigquery"), (L.TRINO, "trino")])
def test_hostile_values_stay_one_literal_each_in_other_dialects(language, dialect):
    content = "v\n" + "\n".join('"' + v.replace('"', '""') + '"' for v in HOSTILE)
    parsed = sqlglot.parse_one(select(_parse_csv_to_source(content, ["v"], [VARCHAR], "F", None, language), language),
                               read=dialect)
    assert [s.this for s in parsed.find_all(exp.Literal) if s.is_string] == HOSTILE


LOC = [{"line": 1, "column": 2}]


@pytest.mark.parametrize("reader, content, code, message", [
    ("csv", " \n\t ", "EXTERNAL-COLUMNS-CSV-EMPTY", "CSV content is empty in EXTERNAL_COLUMNS feature F"),
    ("csv", "id,name", "EXTERNAL-COLUMNS-CSV-NO-DATA",
     "CSV content has no data rows (only header) in EXTERNAL_COLUMNS feature F"),
    ("csv", "id, name\n1,a", "EXTERNAL-COLUMNS-CSV-MISSING-COLUMNS",
     "CSV header is missing required columns: ['name']. Available columns: ['id', ' name']"),
    ("csv", "id,name,x\n1,a,b\n\n2,b,c", "EXTERNAL-COLUMNS-CSV-COLUMN-MISMATCH",
     "CSV row 2 has 0 columns, expected 3 columns (matching header)"),
    ("csv", "id,name\n1,a,extra", "EXTERNAL-COLUMNS-CSV-COLUMN-MISMATCH",
     "CSV row 1 has 3 columns, expected 2 columns (matching header)"),
    ("json", "  ", "EXTERNAL-COLUMNS-JSON-EMPTY", "JSON content is empty in EXTERNAL_COLUMNS feature F"),
    ("json", '{"id": 1}', "EXTERNAL-COLUMNS-JSON-NOT-ARRAY", "JSON content must be an array of objects, got dict"),
    ("json", "[]", "EXTERNAL-COLUMNS-JSON-EMPTY-ARRAY", "JSON array is empty in EXTERNAL_COLUMNS feature F"),
    ("json", '[{"id": 1}, 2.5]', "EXTERNAL-COLUMNS-JSON-NOT-OBJECT", "JSON array element 1 must be an object, got float"),
    ("json", '[{"id": 1, "Zed": 2, "b": 3}]', "EXTERNAL-COLUMNS-JSON-MISSING-KEYS",
     "JSON objects are missing required keys: ['name']. Available keys across all objects: ['Zed', 'b', 'id']"),
])
def test_malformed_content_is_refused_with_its_location(reader, content, code, message):
    parse = _parse_csv_to_source if reader == "csv" else _parse_json_to_source
    with pytest.raises(UserException) as caught:
        parse(content, ["id", "name"], [BIGINT, VARCHAR], "F", LOC, L.DUCKDB)
    assert (caught.value.code, caught.value.message) == (code, message)
    assert caught.value.location


@pytest.mark.parametrize("reader, content, code", [
    ("csv", 'id,name\n"1,a', "EXTERNAL-COLUMNS-CSV-PARSE-ERROR"),
    ("csv", "id,name\r1,a", "EXTERNAL-COLUMNS-CSV-PARSE-ERROR"),
    ("json", "[{'id': 1}]", "EXTERNAL-COLUMNS-JSON-PARSE-ERROR"),
    ("json", "[" * 100000, "EXTERNAL-COLUMNS-JSON-PARSE-ERROR"),  # bounded, never a stack overflow
])
def test_unreadable_content(reader, content, code):
    parse = _parse_csv_to_source if reader == "csv" else _parse_json_to_source
    with pytest.raises(UserException) as caught:
        parse(content, ["id", "name"], [BIGINT, VARCHAR], "F", LOC, L.DUCKDB)
    assert caught.value.code == code
