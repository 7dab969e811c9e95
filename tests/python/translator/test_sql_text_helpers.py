"""The SQL-text helpers: identifiers, quoted texts, static-data cells,
indentation and feature references, checked on DuckDB, DataFusion and
SQLGlot's Trino and BigQuery parsers."""

import datetime

import pytest
import sqlglot
from sqlglot import exp
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.utils import (
    extract_feature_patterns_in_sql,
    indent,
    olvex_identifier_to_flexible_sql,
    replace_feature_patterns_in_sql,
    sanitize_static_data_in_query,
    sql_literal_string,
    wi_sql_factory,
)
from velmora._engine.datamodel.expr_and_features.classes import IdentifierExpr, LiteralExpr
from velmora._engine.datamodel.types.Type import ScalarType
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.jinja import TemplateCompiled

NAMES = [
    "plain",
    "VL.sales.amount",
    "a/b",
    "ns:feature",
    "user@host",
    "tag#1",
    'say "hi"',
    "it's",
    "back`tick\\slash",
    "two  spaces",
    "é-ü",
    "--not a comment",
]


def test_names_survive_a_round_trip_on_duckdb_and_datafusion():
    for dialect, run in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
        wi = wi_sql_factory(language=dialect)
        columns = ", ".join(f"{i} AS {wi(n)}" for i, n in enumerate(NAMES))
        selected = ", ".join(wi(n) for n in reversed(NAMES))
        assert run(f"SELECT {selected} FROM (SELECT {columns}) AS t") == [tuple(reversed(range(len(NAMES))))]


def test_duckdb_reports_the_names_as_written(duckdb_con):
    wi = wi_sql_factory(language=L.DUCKDB)
    cursor = duckdb_con.execute("SELECT " + ", ".join(f"1 AS {wi(n)}" for n in NAMES))
    assert [d[0] for d in cursor.description] == NAMES


@pytest.mark.parametrize("dialect, sqlglot_dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_names_parse_whole_in_trino_and_bigquery(dialect, sqlglot_dialect):
    wi = wi_sql_factory(language=dialect)
    for name in NAMES:
        [statement] = parse_sql(f"SELECT {wi(name)} FROM t", sqlglot_dialect)
        # BigQuery names hold no dots: the engine writes them as "__".
        written = name.replace(".", "__") if dialect == L.BIGQUERY else name
        assert [c.name for c in statement.find_all(exp.Column)] == [written]


def test_wi_forms():
    wi = wi_sql_factory(language=L.DUCKDB)
    # Plain names are the name between the dialect's quotes.
    assert wi("VL.a") == '"VL.a"'
    assert wi_sql_factory(language=L.BIGQUERY)("VL.a") == "`VL__a`"
    assert wi(IdentifierExpr(value="VL.x")) == '"VL.x"'
    assert wi(LiteralExpr(value="price", type=ScalarType(name="FIELD"))) == '"price"'
    assert wi("source_", "orders") == '"source_orders"'
    assert wi("a", wrapper_function=lambda s: "x." + s) == 'x."a"'
    assert wi("a", lambda s: "x." + s) == 'x."a"'
    hashed = wi("VL.a", hashed=True)
    assert hashed.startswith('"HASHED_') and hashed == wi("VL.a", hashed=True) != wi("VL.b", hashed=True)
    assert wi_sql_factory(language=L.BIGQUERY)("VL.a", hashed=True) == "`" + hashed[1:-1] + "`"
    assert wi_sql_factory(language=L.DUCKDB) is wi_sql_factory(language=L.DUCKDB)
    for bad_call, message in [
        (lambda: wi(), "missing 1 required positional argument"),
        (lambda: wi(3), "name must be a str"),
        (lambda: wi("a", "b", "c"), "takes from 1 to 2 positional arguments"),
        (lambda: wi("a", colour=1), "unexpected keyword argument 'colour'"),
        (lambda: wi("a", wrapper_function=lambda s: 1), "must return a str"),
    ]:
        with pytest.raises(TypeError, match=message):
            bad_call()


def test_wi_in_templates():
    template = TemplateCompiled(
        "{{ wi(name) }}|{{ wi(name, hashed=True) }}|{{ wi(prefix, name) }}|{{ wi(name, wrapper_function=w) }}"
    )
    wi = wi_sql_factory(language=L.DUCKDB)
    text = template.render(wi=wi, name='a"b', prefix="source_", w=lambda s: "x." + s)
    assert text == f'"a""b"|{wi(chr(97) + chr(34) + "b", hashed=True)}|"source_a""b"|x."a""b"'


def test_flexible_identifiers():
    for dialect in [L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION]:
        wi = wi_sql_factory(language=dialect)
        for name in NAMES:
            assert olvex_identifier_to_flexible_sql(name, dialect) == wi(name)
            # The alias of a source is the same identifier either way.
            assert olvex_identifier_to_flexible_sql("source_" + name, dialect) == wi("source_", name)
    assert olvex_identifier_to_flexible_sql("it's", L.OLVEX) == "it''s"


TEXTS = ["it's", "back\\slash", "new\nline\ttab", "-- dashes /* star */", '"double"', "é ü 中", "", "''"]


def test_quoted_texts_read_back():
    for dialect, run in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
        items = ", ".join(f"'{sql_literal_string(t, language=dialect)}'" for t in TEXTS)
        assert run(f"SELECT {items}") == [tuple(TEXTS)]
    for dialect, sqlglot_dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        items = ", ".join(f"'{sql_literal_string(t, language=dialect)}'" for t in TEXTS)
        [statement] = parse_sql(f"SELECT {items}", sqlglot_dialect)
        assert [lit.this for lit in statement.find_all(exp.Literal)] == TEXTS
    assert sql_literal_string("it's", language=L.BIGQUERY) == "it\\'s"
    assert sql_literal_string(12, language=L.DUCKDB) == "12"


def test_static_data_cells_cast_back():
    cases = [
        ("O'Brien", "VARCHAR", "O'Brien"),
        # DuckDB's parser ends a quoted text at a NUL.
        ("a\0'b\0", "VARCHAR", "a\0'b\0"),
        (42, "BIGINT", 42),
        (1.5, "DOUBLE", 1.5),
        (True, "BOOLEAN", True),
        (False, "BOOLEAN", False),
        (datetime.date(2024, 3, 5), "DATE", datetime.date(2024, 3, 5)),
        (datetime.datetime(2024, 3, 5, 1, 2, 3), "TIMESTAMP", datetime.datetime(2024, 3, 5, 1, 2, 3)),
        ({"k": ["v'", 1]}, "JSON", '{\n    "k": [\n        "v\'",\n        1\n    ]\n}'),
    ]
    for value, sql_type, expected in cases:
        for dialect, run in [(L.DUCKDB, duckdb_rows), (L.DATAFUSION, datafusion_rows)]:
            if dialect == L.DATAFUSION and sql_type == "JSON":
                sql_type = "VARCHAR"
            cell = sanitize_static_data_in_query(value, dialect)
            assert run(f"SELECT CAST('{cell}' AS {sql_type})") == [(expected,)], (value, dialect)
    [statement] = parse_sql(f"SELECT '{sanitize_static_data_in_query(chr(10) + chr(39), L.BIGQUERY)}'", "bigquery")
    assert statement.find(exp.Literal).this == "\n'"


def test_indent_leaves_multi_line_literals_alone():
    sql = "SELECT 'a\n  b' AS s,\n\"x\ny\" AS n\n\nFROM (SELECT 1 AS \"x\ny\")"
    indented = indent(sql, 2)
    assert indented == (
        "        SELECT 'a\n  b' AS s,\n        \"x\ny\" AS n\n\n        FROM (SELECT 1 AS \"x\ny\")"
    )
    assert duckdb_rows(indented) == duckdb_rows(sql) == [("a\n  b", 1)]
    assert indent(sql, 0) == sql
    assert indent("", 3) == ""
    # A text that BigQuery reads as an escaped quote: its next line is inside
    # the literal there, so it stays as it is.
    assert indent("SELECT 'a\\'\nb'", 1) == "    SELECT 'a\\'\nb'"
    assert indent("SELECT 'a\\'\nb'", 1, language=L.DUCKDB) == "    SELECT 'a\\'\n    b'"
    with pytest.raises(TypeError):
        indent("x", "1")


def test_feature_references():
    sql = (
        "SELECT a % b, c%d, (e)%f, 'like %x', \"col %y\" -- %z\n"
        "/* %w */ FROM %VL.sales.orders JOIN %\"VL.a/b\" ON x=%LOCAL.CUSTOMER.id AND y = %_k1."
    )
    assert extract_feature_patterns_in_sql(sql) == [
        ("VL.sales.orders", "%VL.sales.orders"),
        ("VL.a/b", '%"VL.a/b"'),
        ("LOCAL.CUSTOMER.id", "%LOCAL.CUSTOMER.id"),
        ("_k1", "%_k1"),
    ]
    replaced = replace_feature_patterns_in_sql(
        sql, feature_values={"VL.a/b": 'SOURCE_s."a/b"', "_k1": "'it''s'", "absent": "x"}
    )
    assert replaced == sql.replace('%"VL.a/b"', 'SOURCE_s."a/b"').replace("%_k1", "'it''s'")
    assert replace_feature_patterns_in_sql("SELECT 1", feature_values={}) == "SELECT 1"
    with pytest.raises(TypeError):
        replace_feature_patterns_in_sql("SELECT %a", feature_values={"a": 1})


def test_replaced_references_run():
    sql = "SELECT %VL.price * 2 AS doubled, 'tax 10%' AS note FROM %\"VL.orders/2024\""
    run = replace_feature_patterns_in_sql(
        sql, feature_values={"VL.price": '"VL.price"', "VL.orders/2024": "(SELECT 21 AS \"VL.price\")"}
    )
    assert duckdb_rows(run) == [(42, "tax 10%")]
    assert sqlglot.parse_one(run, read="trino") is not None
