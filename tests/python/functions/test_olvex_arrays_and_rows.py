"""The language's own array, index, row, carry and merge entries rendered and
run on DuckDB and DataFusion (with the ZIP_MERGE function that the executing
DataFusion engine provides), the Trino and BigQuery texts through SQLGlot."""

import datafusion
import pyarrow as pa
import pytest
from catalogue_render import Arg, array_arg, field_arg, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.olvex import array, row
from velmora._engine.shared.enums import LanguageEnum as L

BASE_TYPE = "ARRAY<ROW(k VARCHAR, v BIGINT)>"
# keys k, k, m and NULL at positions 1 to 4
DUCK_BASE = "[{'k': 'k', 'v': 1}, {'k': 'k', 'v': 2}, {'k': 'm', 'v': 3}, {'k': NULL, 'v': 4}]"
FUSION_BASE = ("make_array(named_struct('k', 'k', 'v', 1), named_struct('k', 'k', 'v', 2), "
               "named_struct('k', 'm', 'v', 3), named_struct('k', CAST(NULL AS VARCHAR), 'v', 4))")
BASES = {L.DUCKDB: DUCK_BASE, L.DATAFUSION: FUSION_BASE, L.TRINO: "base", L.BIGQUERY: "base"}


def sql_of(builder, language, args, output_type=None):
    templates = builder().templates
    return render(templates.get(language, templates.get(L.SQL)), language, args, output_type)


def rows_of(language, sql, ctx=None):
    if language == L.DUCKDB:
        return duckdb_rows("SELECT " + sql)
    return datafusion_rows(f"SELECT {sql} AS v", ctx)


def as_dict(value):
    return dict(value) if isinstance(value, list) else value


def index_sql(builder, language, key="K"):
    return sql_of(builder, language, {"base": Arg(BASES[language], BASE_TYPE), "key": field_arg(key, language)})


@pytest.mark.parametrize("language", [L.DUCKDB, L.DATAFUSION])
def test_indexes(language):
    [(unique,)] = rows_of(language, index_sql(array.index_unique_function, language))
    [(multi,)] = rows_of(language, index_sql(array.index_multi_function, language))
    # The last position per key, every position per key, NULL keys left out.
    assert as_dict(unique) == {"k": 2, "m": 3}
    assert as_dict(multi) == {"k": [1, 2], "m": [3]}


def test_datafusion_index_reads_the_field_by_its_name_in_lower_case():
    # The key comes as a field literal, which DataFusion writes as a quoted
    # identifier; get_field takes the bare name, in a text.
    base = Arg("make_array(named_struct('a.b''s', 'k', 'v', 1), named_struct('a.b''s', 'm', 'v', 2), "
               "named_struct('a.b''s', 'k', 'v', 3))", 'ARRAY<ROW("a.b\'s" VARCHAR, v BIGINT)>')
    for builder, expected in ((array.index_unique_function, {"k": 3, "m": 2}),
                              (array.index_multi_function, {"k": [1, 3], "m": [2]})):
        sql = sql_of(builder, L.DATAFUSION, {"base": base, "key": field_arg("A.B'S", L.DATAFUSION)})
        assert "'a.b''s')" in sql
        assert as_dict(rows_of(L.DATAFUSION, sql)[0][0]) == expected


def test_datafusion_alternative_extraction_reads_the_field_by_its_name():
    # The DataFusion extraction offered to callers takes its field as the
    # index templates take their key: by the bare name, in a text.
    from velmora._engine.components.translator.functions.sql import conversion

    base = Arg("named_struct('a.b''s', 1, 'c', 2)", 'ROW("a.b\'s" BIGINT, c BIGINT)')
    args = {"base": base, "positions": Arg(), "fields": field_arg("A.B'S", L.DATAFUSION)}
    sql = render(conversion.extract_template_datafusion(), L.DATAFUSION, args, "BIGINT")
    assert rows_of(L.DATAFUSION, sql) == [(1,)]


@pytest.mark.parametrize("language", [L.DUCKDB, L.DATAFUSION])
def test_element_at_key(language):
    index = index_sql(array.index_unique_function, language)
    args = {"index": Arg(index), "key": Arg("'k'"), "base": Arg(BASES[language])}
    assert rows_of(language, sql_of(array.element_at_key_function, language, args)) == [({"k": "k", "v": 2},)]
    args["key"] = Arg("'m'")
    assert rows_of(language, sql_of(array.element_at_key_function, language, args)) == [({"k": "m", "v": 3},)]
    args["key"] = Arg("'absent'")
    assert rows_of(language, sql_of(array.element_at_key_function, language, args)) == [(None,)]


def test_elements_at_key_duckdb():
    index = index_sql(array.index_multi_function, L.DUCKDB)
    args = {"index": Arg(index), "key": Arg("'k'"), "base": Arg(DUCK_BASE)}
    assert rows_of(L.DUCKDB, sql_of(array.elements_at_key_function, L.DUCKDB, args)) == [
        ([{"k": "k", "v": 1}, {"k": "k", "v": 2}],)
    ]
    # A key the index does not hold has no elements; a NULL index stays NULL.
    args["key"] = Arg("'absent'")
    assert rows_of(L.DUCKDB, sql_of(array.elements_at_key_function, L.DUCKDB, args)) == [([],)]
    args["index"] = Arg("CAST(NULL AS MAP(VARCHAR, BIGINT[]))")
    assert rows_of(L.DUCKDB, sql_of(array.elements_at_key_function, L.DUCKDB, args)) == [(None,)]


def test_index_templates_per_dialect():
    unique = array.index_unique_function().templates
    assert L.BIGQUERY in unique and unique[L.BIGQUERY] is None and L.SQL not in unique
    for builder in (array.index_multi_function, array.element_at_key_function):
        assert builder().templates[L.BIGQUERY] .is_not_supported
    assert array.elements_at_key_function().templates[L.DATAFUSION] .is_not_supported
    for builder in (array.index_unique_function, array.index_multi_function):
        parse_sql("SELECT " + index_sql(builder, L.TRINO), "trino")
    for builder in (array.element_at_key_function, array.elements_at_key_function):
        args = {"index": Arg("idx"), "key": Arg("'k'"), "base": Arg("base")}
        parse_sql("SELECT " + sql_of(builder, L.TRINO, args), "trino")


@pytest.mark.parametrize(
    "language, elements, output_type, expected",
    [
        (L.DUCKDB, ["1", "2"], "ARRAY<BIGINT>", [1, 2]),
        (L.DUCKDB, [], "ARRAY<UNSPECIFIED>", []),
        (L.DATAFUSION, ["1", "2"], "ARRAY<BIGINT>", [1, 2]),
        (L.DATAFUSION, [], "ARRAY<UNSPECIFIED>", []),
    ],
)
def test_array_constructor(language, elements, output_type, expected):
    args = {"expressions": array_arg(*(Arg(e) for e in elements))}
    sql = sql_of(array.array_constructor_function, language, args, output_type)
    if language == L.DUCKDB:
        assert ("CAST(" in sql) == bool(elements)
    else:
        assert sql == f"make_array({', '.join(elements)})"
    assert rows_of(language, sql) == [(expected,)]


ROW_TYPE = "ROW(id BIGINT, Name VARCHAR, amount DECIMAL(10, 2))"


def row_constructor(language):
    args = {"expressions": array_arg(Arg("42"), Arg("'Alice'"), Arg("1.5"))}
    return sql_of(row.row_constructor_function, language, args, ROW_TYPE)


def test_row_constructor():
    expected = {"id": 42, "name": "Alice", "amount": pytest.approx(1.5)}
    assert rows_of(L.DUCKDB, row_constructor(L.DUCKDB))[0][0] == expected
    assert rows_of(L.DATAFUSION, row_constructor(L.DATAFUSION))[0][0] == expected
    assert '"name" := ' in row_constructor(L.DUCKDB)
    trino, bigquery = row_constructor(L.TRINO), row_constructor(L.BIGQUERY)
    assert "DECIMAL(10, 2)" in trino.replace(",2", ", 2") and "DECIMAL(10" not in bigquery
    parse_sql("SELECT " + trino, "trino")
    parse_sql("SELECT " + bigquery, "bigquery")


CARRY_BASE_TYPE = "ARRAY<ROW(a BIGINT)>"
CARRY_TYPE = "ARRAY<ROW(a BIGINT, Extra BIGINT, b VARCHAR)>"


def carry_sql(language, base):
    args = {"base": Arg(base, CARRY_BASE_TYPE), "add": array_arg(Arg("5"), Arg("'z'")),
            "as_fields": Arg("[Extra, b]")}
    return sql_of(row.carry_function, language, args, CARRY_TYPE)


def zip_merge_context(*element_types, result):
    """A DataFusion session with the host's ZIP_MERGE for these argument
    types: arrays of rows merged element by element, the shorter padded with
    nulls."""
    ctx = datafusion.SessionContext()

    def zip_merge(*arrays):
        out = []
        for lists in zip(*(a.to_pylist() for a in arrays)):
            length = max(len(x or []) for x in lists)
            rows = []
            for i in range(length):
                merged = {}
                for x, t in zip(lists, element_types):
                    item = (x or [])[i] if i < len(x or []) else None
                    merged.update(item or {f.name: None for f in t.value_type})
                rows.append(merged)
            out.append(rows)
        return pa.array(out, result)

    ctx.register_udf(datafusion.udf(zip_merge, list(element_types), result, "immutable", name="zip_merge"))
    return ctx


def test_carry():
    expected = [{"a": 1, "extra": 5, "b": "z"}, {"a": 2, "extra": 5, "b": "z"}]
    duck = carry_sql(L.DUCKDB, "[{'a': 1}, {'a': 2}]")
    assert '"Extra" := 5' in duck
    assert [{k.lower(): v for k, v in r.items()} for r in rows_of(L.DUCKDB, duck)[0][0]] == expected

    base_t = pa.list_(pa.struct([("a", pa.int64())]))
    carried_t = pa.list_(pa.struct([("Extra", pa.int64()), ("b", pa.string())]))
    result = pa.list_(pa.struct([("a", pa.int64()), ("Extra", pa.int64()), ("b", pa.string())]))
    ctx = zip_merge_context(base_t, carried_t, result=result)
    fusion = carry_sql(L.DATAFUSION, "make_array(named_struct('a', 1), named_struct('a', 2))")
    assert [{k.lower(): v for k, v in r.items()} for r in rows_of(L.DATAFUSION, fusion, ctx)[0][0]] == expected

    trino, bigquery = carry_sql(L.TRINO, "base"), carry_sql(L.BIGQUERY, "base")
    assert "x[1], 5, 'z'" in trino
    assert "base_row.a, 5 AS Extra, 'z' AS b" in bigquery
    parse_sql("SELECT " + trino, "trino")
    parse_sql("SELECT " + bigquery, "bigquery")


MERGE_ROWS = [("{'col1': 1, 'col2': 'a'}", "ROW(col1 BIGINT, col2 VARCHAR)"),
              ("{'col3': 1e0, 'col4': TRUE}", "ROW(col3 DOUBLE, col4 BOOLEAN)"),
              ("{'col5': 1}", "ROW(col5 BIGINT)")]
MERGED = "ROW(col1 BIGINT, col2 VARCHAR, col3 DOUBLE, col4 BOOLEAN, col5 BIGINT)"


def test_merge():
    args = {"expressions": array_arg(*(Arg(sql, t) for sql, t in MERGE_ROWS))}
    duck = sql_of(row.merge_function, L.DUCKDB, args, MERGED)
    assert rows_of(L.DUCKDB, duck) == [({"col1": 1, "col2": "a", "col3": 1.0, "col4": True, "col5": 1},)]
    args = {"expressions": array_arg(*(Arg(f"r{i}", t) for i, (_, t) in enumerate(MERGE_ROWS, 1)))}
    trino = sql_of(row.merge_function, L.TRINO, args, MERGED)
    assert "ROW(r1[1], r1[2], r2[1], r2[2], r3[1])" in trino
    bigquery = sql_of(row.merge_function, L.BIGQUERY, args, MERGED)
    assert "STRUCT(r1.col1, r1.col2, r2.col3, r2.col4, r3.col5)" in bigquery
    parse_sql("SELECT " + trino, "trino")
    parse_sql("SELECT " + bigquery, "bigquery")


def test_merge_on_datafusion_reads_the_fields_of_each_row():
    # DataFusion has no function that merges rows: the row is built from
    # their fields, a NULL row giving NULL fields.
    args = {"expressions": array_arg(Arg("named_struct('col1', 1, 'c''2', 'a')", "ROW(col1 BIGINT, \"c'2\" VARCHAR)"),
                                     Arg("CAST(NULL AS STRUCT<col3 DOUBLE>)", "ROW(col3 DOUBLE)"),
                                     Arg("named_struct('col5', 2.5)", "ROW(col5 DOUBLE)"))}
    sql = sql_of(row.merge_function, L.DATAFUSION, args, "ROW(col1 BIGINT, \"c'2\" VARCHAR, col3 DOUBLE, col5 DOUBLE)")
    assert "struct_merge" not in sql
    assert rows_of(L.DATAFUSION, sql) == [({"col1": 1, "c'2": "a", "col3": None, "col5": 2.5},)]


ARRAYS = [("[{'col1': 1, 'col2': 'a'}, {'col1': 2, 'col2': 'b'}]", "ARRAY<ROW(col1 BIGINT, col2 VARCHAR)>"),
          ("[{'col3': 1e0, 'col4': TRUE}]", "ARRAY<ROW(col3 DOUBLE, col4 BOOLEAN)>"),
          ("[{'col5': 1}]", "ARRAY<ROW(col5 BIGINT)>")]


def test_array_merge():
    args = {"expressions": array_arg(*(Arg(sql, t) for sql, t in ARRAYS))}
    duck = sql_of(row.array_merge_function, L.DUCKDB, args, f"ARRAY<{MERGED}>")
    assert rows_of(L.DUCKDB, duck) == [([
        {"col1": 1, "col2": "a", "col3": 1.0, "col4": True, "col5": 1},
        {"col1": 2, "col2": "b", "col3": None, "col4": None, "col5": None},
    ],)]
    args = {"expressions": array_arg(*(Arg(f"a{i}", t) for i, (_, t) in enumerate(ARRAYS)))}
    for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        parse_sql("SELECT " + sql_of(row.array_merge_function, language, args, f"ARRAY<{MERGED}>"), dialect)
    bigquery = sql_of(row.array_merge_function, L.BIGQUERY, args, f"ARRAY<{MERGED}>")
    assert "a0.col1, a0.col2, a1.col3, a1.col4, a2.col5" in bigquery and "AS a2 ON i = a2.o2" in bigquery


def test_array_merge_datafusion_with_host_zip_merge():
    left = pa.list_(pa.struct([("col1", pa.int64())]))
    right = pa.list_(pa.struct([("col3", pa.float64())]))
    result = pa.list_(pa.struct([("col1", pa.int64()), ("col3", pa.float64())]))
    ctx = zip_merge_context(left, right, result=result)
    args = {"expressions": array_arg(
        Arg("make_array(named_struct('col1', 1), named_struct('col1', 2))", "ARRAY<ROW(col1 BIGINT)>"),
        Arg("make_array(named_struct('col3', 2.5))", "ARRAY<ROW(col3 DOUBLE)>"))}
    sql = sql_of(row.array_merge_function, L.DATAFUSION, args, "ARRAY<ROW(col1 BIGINT, col3 DOUBLE)>")
    assert rows_of(L.DATAFUSION, sql, ctx) == [([{"col1": 1, "col3": 2.5}, {"col1": 2, "col3": None}],)]


def test_transform_correlated_reuses_the_nested_sql():
    # The stored SQL stands for the nested query over the array's elements,
    # folded into one array as the correlated wrapper folds them.
    nested = ("/* START_OF_QUERY reference: x */\nSELECT ARRAY_AGG(x) FROM UNNEST(items) AS t(x) WHERE x > 1\n"
              "LIMIT 1\n/* END_OF_QUERY reference: x */")
    stored = {"VL.TEST.OUT": nested}

    def qvlh(query, reference):
        return stored[reference]

    templates = row.transform_c_function().templates
    out_type = "ARRAY<ROW(sum_value BIGINT)>"
    args = {"from": Arg("items", "ARRAY<BIGINT>")}
    duck = render(templates[L.DUCKDB], L.DUCKDB, args, out_type, qvlh=qvlh)
    assert f"(\n    {nested}\n)" in duck
    # Only a NULL array gives NULL: an empty one, or one the query keeps no
    # element of, gives an empty array.
    rows = duckdb_rows(f"SELECT {duck} FROM (VALUES (1, [1, 2, 3]), (2, [1]), (3, []), (4, NULL)) AS v(n, items) "
                       "ORDER BY n")
    assert rows == [([2, 3],), ([],), ([],), (None,)]
    trino = render(templates[L.TRINO], L.TRINO, args, out_type, qvlh=qvlh)
    assert "-- LIMIT 1" in trino
    parse_sql("SELECT " + trino, "trino")
    # BigQuery gets one comment and nothing else, whatever the nested SQL holds.
    bigquery = render(templates[L.BIGQUERY], L.BIGQUERY, {}, out_type, qvlh=qvlh)
    body = bigquery.strip()
    assert body.startswith("/*") and body.endswith("*/") and body.count("*/") == 1
    assert "sum_value AS sum_value" in bigquery
    assert duckdb_rows(f"SELECT 1 AS one {bigquery}") == [(1,)]
    assert len(parse_sql(f"SELECT 1 AS one {bigquery}", "bigquery")) == 1

