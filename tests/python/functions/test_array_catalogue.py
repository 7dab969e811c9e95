"""The array catalogue (the module sql.array): what it registers, and its
SQL run through the engine's entry on real DuckDB and DataFusion (with the
stand-ins of the functions the executing DataFusion engine provides), the
Trino and BigQuery SQL parsed by SQLGlot and, where positions are computed,
run on DuckDB through SQLGlot's translation.

The documented examples run in tests/python/fetch/test_catalogue_examples.py;
these are the cases around them where the engines part: positions from the
end and outside the array, NULL and empty arrays, NULL elements, runs of
elements, names of fields and of columns that meet the SQL.
"""

from __future__ import annotations

import contextvars
import math

import pytest
from catalogue_support import recorded_import
from sql_support import datafusion_host_context, datafusion_rows, duckdb_rows, emulated_rows, parse_sql

from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.datamodel.functions.registry import get_function_config
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()

# The registration order of the module, builder and entry.
ORDER = [
    ("array_intersect_function", "ARRAY_INTERSECT"), ("array_union_function", "ARRAY_UNION"),
    ("array_except_function", "ARRAY_EXCEPT"), ("array_reverse_function", "ARRAY_REVERSE"),
    ("array_sort_function", "ARRAY_SORT"), ("array_remove_function", "ARRAY_REMOVE"),
    ("array_distinct_function", "ARRAY_DISTINCT"), ("slice_function", "SLICE"), ("slice_end_function", "SLICE_END"),
    ("cardinality_function", "ARRAY_LENGTH"), ("array_join_function", "ARRAY_JOIN"),
    ("array_position_function", "ARRAY_POSITION"), ("contains_function", "CONTAINS"),
    ("contains_sequence_function", "CONTAINS_SEQUENCE"), ("arrays_overlap_function", "ARRAYS_OVERLAP"),
    ("element_at_pos_function", "ELEMENT_AT_POS"), ("elements_at_pos_function", "ELEMENTS_AT_POS"),
    ("one_function", "UNWRAP_ONE"), ("col_function", "UNWRAP"), ("array_lookup_function", "ARRAY_LOOKUP"),
    ("array_concat_operator", "ARRAY_CONCAT_OP"), ("array_concat_function", "ARRAY_CONCAT_FN"),
    ("zip_operator", "ZIP_OP"), ("zip_function", "ZIP_FN"), ("repeat_function", "REPEAT"),
    ("sequence_function", "SEQUENCE"), ("euclidean_distance_function", "EUCLIDEAN_DISTANCE"),
    ("dot_product_function", "DOT_PRODUCT"), ("cosine_similarity_function", "COSINE_SIMILARITY"),
    ("normalize_function", "NORMALIZE"), ("array_max_function", "ARRAY_MAX"), ("array_min_function", "ARRAY_MIN"),
    ("array_sum_function", "ARRAY_SUM"), ("array_avg_function", "ARRAY_AVG"),
    ("array_histogram_function", "ARRAY_HISTOGRAM"), ("all_operator", "ALL_OP"), ("all_function", "ALL_FN"),
    ("any_operator", "ANY_OP"), ("any_function", "ANY_FN"), ("none_operator", "NONE_OP"),
    ("none_function", "NONE_FN"), ("array_not_function", "ARRAY_NOT"), ("flatten_operator", "FLATTEN_OP"),
    ("flatten_function", "FLATTEN_FN"),
]


def test_the_module_registers_its_44_entries_in_order_each_operator_before_its_function(monkeypatch):
    _, recorder = recorded_import(monkeypatch, "sql.array")
    assert [(builder, config.name) for builder, config in recorder.builders] == ORDER
    names = [name for _, name in ORDER]
    operators = [i for i, name in enumerate(names) if name.endswith("_OP")]
    assert len(operators) == 6
    assert all(names[i + 1] == names[i].removesuffix("_OP") + "_FN" for i in operators)


@pytest.mark.parametrize("entry, count, held, not_held", [
    ("ARRAY_INTERSECT", 10, ("ARRAYINTERVAL", "ARRAYINTERVAL", "ARRAYINTERVAL"), ("ARRAYJSON", "ARRAYJSON", "ARRAYJSON")),
    ("ARRAY_REVERSE", 8, ("ARRAYJSON", "ARRAYJSON"), ("ARRAYFLOAT", "ARRAYFLOAT")),
    ("ARRAY_SORT", 10, ("ARRAYTIMESTAMP", "ARRAYTIMESTAMP"), ("ARRAYARRAYGENERIC", "ARRAYARRAYGENERIC")),
    ("ARRAY_REMOVE", 8, ("ARRAYROW", "ROW", "ARRAYROW"), ("ARRAYBIGINT", "VARCHAR", "ARRAYBIGINT")),
    ("SLICE", 32, ("ARRAYROW", "BIGINT", "EMPTY", "BIGINT", "GUESS"), ("ARRAYFLOAT", "BIGINT", "EMPTY", "EMPTY", "GUESS")),
    ("SLICE_END", 16, ("ARRAYDATE", "BIGINT", "BIGINT", "EMPTY", "GUESS"), ("ARRAYDATE", "BIGINT", "EMPTY", "EMPTY", "GUESS")),
    ("CONTAINS", 4, ("ARRAYTIMESTAMP", "TIMESTAMP", "BOOLEAN"), ("ARRAYDOUBLE", "DOUBLE", "BOOLEAN")),
    ("ARRAY_LOOKUP", 64, ("BIGINT", "ARRAYBIGINT", "ARRAYVARCHAR", "VARCHAR"), ("BIGINT", "ARRAYVARCHAR", "ARRAYBIGINT", "BIGINT")),
    ("NORMALIZE", 7, ("ARRAYTINYINT", "ARRAYDOUBLE"), ("ARRAYDOUBLE", "DOUBLE")),
    ("ARRAY_SUM", 7, ("ARRAYDECIMAL", "DECIMAL"), ("ARRAYVARCHAR", "VARCHAR")),
    ("ARRAY_MAX", 10, ("ARRAYBOOLEAN", "BOOLEAN"), ("ARRAYJSON", "JSON")),
    ("REPEAT", 8, ("JSON", "BIGINT", "ARRAYJSON"), ("FLOAT", "BIGINT", "ARRAYFLOAT")),
])
def test_signatures_follow_the_subsets(entry, count, held, not_held):
    declared = [tuple(member.value for member in key) for key in get_function_config(entry).signatures]
    assert len(declared) == len(set(declared)) == count
    assert held in declared and not_held not in declared


# ---------------------------------------------------------------- running


def translate(text, language):
    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(text, language, reference="default")
        return response["data"][response["reference"]]["query_sql"]

    return contextvars.copy_context().run(request)


def refused(text, language):
    with pytest.raises((ApplicationException, UserException)) as caught:
        translate(text, language)
    return caught.value.code


def value_of(call, language):
    """The one value of SELECT call on `language`: run on DuckDB or
    DataFusion, or, for Trino and BigQuery, on DuckDB through SQLGlot."""
    sql = translate(f"SELECT {call} AS x", language)
    if language == L.DUCKDB:
        rows = duckdb_rows(sql)
    elif language == L.DATAFUSION:
        rows = datafusion_rows(sql, datafusion_host_context(sql))
    else:
        parse_sql(sql, language.name.lower())
        rows = emulated_rows(sql, language.name.lower())
    [(value,)] = rows
    return value


def same(got, want):
    if isinstance(want, float):
        return got is not None and math.isclose(got, want, rel_tol=1e-9)
    if isinstance(want, list) and want and isinstance(want[0], float):
        return got is not None and len(got) == len(want) and all(map(same, got, want))
    return got == want


ALL_FOUR = (L.DUCKDB, L.DATAFUSION, L.TRINO, L.BIGQUERY)
A = "ARRAY[1, 2, 3, 4, 5, 6]"
NULL_ARRAY = "CAST(NULL AS ARRAY<BIGINT>)"
EMPTY_ARRAY = "CAST(ARRAY[] AS ARRAY<BIGINT>)"

# Positions on every dialect: the same element whatever the dialect counts
# from. The Trino and BigQuery SQL runs through SQLGlot's translation.
POSITIONS = [
    (f"SLICE({A}, -9, 2)", [1, 2]),  # a start before the first element starts there
    (f"SLICE({A}, 7)", []),
    (f"SLICE({A}, 2, -2)", [2, 3, 4]),  # a negative length drops elements from the end
    (f"SLICE({A}, 1, 6, 4)", [1, 5]),
    (f"SLICE({A}, 6, 2, -2)", [6]),
    (f"SLICE({A}, -1, 10, -2)", [6, 4, 2]),
    (f"SLICE({A}, 10, 2, -1)", []),
    (f"SLICE({A}, 2, 3, 1)", [2, 3, 4]),
    (f"SLICE({A}, 5, 2, -1)", [5, 4]),
    (f"SLICE({NULL_ARRAY}, 1)", None),
    (f"SLICE({EMPTY_ARRAY}, -1)", []),
    (f"{A}[-10:3]", [1, 2, 3]),
    (f"{A}[3:-10]", []),
    (f"{A}[4:9]", [4, 5, 6]),
    (f"{A}[5:2]", []),
    (f"{A}[10:2:-1]", [6, 5, 4, 3, 2]),
    (f"{A}[6:1:-2]", [6, 4, 2]),
    (f"{A}[2:5:-1]", []),
    (f"{A}[-5:-2:2]", [2, 4]),
    (f"{A}[0]", None),
    (f"{A}[-1]", 6),
    (f"{A}[-6]", 1),
    (f"{A}[7]", None),
    (f"{A}[-7]", None),
    (f"{NULL_ARRAY}[1]", None),
    (f"{A}[2, -1, 0, 9]", [2, 6, None, None]),
    ("ARRAY_POSITION(ARRAY[1, NULL::BIGINT, 3], NULL::BIGINT)", 2),
    ("ARRAY_POSITION(ARRAY[1, 2], 5)", None),
    ("ARRAY_LOOKUP(3, ARRAY[1, 2], ARRAY['a', 'b'])", None),
    ("ARRAY_LOOKUP(2, ARRAY[1, 2, 2], ARRAY['a', 'b', 'c'])", "b"),
    ("UNWRAP_ONE(CAST(ARRAY[] AS ARRAY<ROW<v BIGINT>>))", None),
]


@pytest.mark.parametrize("language", ALL_FOUR, ids=lambda language: language.name)
@pytest.mark.parametrize("call, expected", POSITIONS)
def test_positions_give_the_same_elements_on_every_dialect(language, call, expected):
    assert value_of(call, language) == expected


DUCKDB_DATAFUSION = (L.DUCKDB, L.DATAFUSION)
NOT_ON_DATAFUSION = (L.DUCKDB,)

# Where the engines' own functions part, the texts give one answer.
ANSWERS = [
    # A run of elements is compared element by element, never as text.
    ("CONTAINS_SEQUENCE(ARRAY[1, 12], ARRAY[2])", False, NOT_ON_DATAFUSION),
    ("CONTAINS_SEQUENCE(ARRAY[11, 2], ARRAY[1, 2])", False, NOT_ON_DATAFUSION),
    ("CONTAINS_SEQUENCE(ARRAY[1, NULL::BIGINT, 2], ARRAY[1, 2])", False, NOT_ON_DATAFUSION),
    ("CONTAINS_SEQUENCE(ARRAY['a,b', 'c'], ARRAY['a', 'b'])", False, NOT_ON_DATAFUSION),
    ("CONTAINS_SEQUENCE(ARRAY[1, 2, 3], ARRAY[3, 1])", False, NOT_ON_DATAFUSION),
    ("CONTAINS_SEQUENCE(ARRAY[1, 2, 3], ARRAY[2, 3])", True, NOT_ON_DATAFUSION),
    (f"CONTAINS_SEQUENCE(ARRAY[1, 2], {EMPTY_ARRAY})", True, NOT_ON_DATAFUSION),
    (f"CONTAINS_SEQUENCE({NULL_ARRAY}, ARRAY[1])", None, NOT_ON_DATAFUSION),
    ("CONTAINS(ARRAY[NULL::BIGINT, 1], 5)", False, DUCKDB_DATAFUSION),
    (f"CONTAINS({NULL_ARRAY}, 5)", None, DUCKDB_DATAFUSION),
    ("ARRAYS_OVERLAP(ARRAY[1, NULL::BIGINT], ARRAY[3, NULL::BIGINT])", False, DUCKDB_DATAFUSION),
    ("ARRAYS_OVERLAP(ARRAY[1, 2], ARRAY[4, 2])", True, DUCKDB_DATAFUSION),
    # Three-valued quantifiers: a NULL element counts where no element decides.
    ("ALL(true, NULL::BOOLEAN)", None, DUCKDB_DATAFUSION),
    ("ALL(false, NULL::BOOLEAN)", False, DUCKDB_DATAFUSION),
    ("ANY(false, NULL::BOOLEAN)", None, DUCKDB_DATAFUSION),
    ("ANY(true, NULL::BOOLEAN)", True, DUCKDB_DATAFUSION),
    ("NONE(false, NULL::BOOLEAN)", None, DUCKDB_DATAFUSION),
    ("NONE(true, NULL::BOOLEAN)", False, DUCKDB_DATAFUSION),
    ("ALL_FN(CAST(NULL AS ARRAY<BOOLEAN>))", None, DUCKDB_DATAFUSION),
    ("NONE_FN(CAST(NULL AS ARRAY<BOOLEAN>))", None, DUCKDB_DATAFUSION),
    ("ARRAY_NOT(ARRAY[true, NULL::BOOLEAN, false])", [False, None, True], DUCKDB_DATAFUSION),
    # Sets: a NULL array is an empty one, NULL elements are left out.
    ("ARRAY_EXCEPT(ARRAY[3, 3, 1], ARRAY[2])", [1, 3], DUCKDB_DATAFUSION),
    (f"ARRAY_EXCEPT(ARRAY[2, NULL::BIGINT, 1], {NULL_ARRAY})", [1, 2], DUCKDB_DATAFUSION),
    (f"ARRAY_EXCEPT({NULL_ARRAY}, ARRAY[1])", [], DUCKDB_DATAFUSION),
    (f"ARRAY_UNION(ARRAY[2, NULL::BIGINT], {NULL_ARRAY})", [2], DUCKDB_DATAFUSION),
    (f"ARRAY_INTERSECT({NULL_ARRAY}, ARRAY[1])", [], DUCKDB_DATAFUSION),
    ("ARRAY_INTERSECT(ARRAY[1, NULL::BIGINT], ARRAY[NULL::BIGINT, 1])", [1], DUCKDB_DATAFUSION),
    ("ARRAY_DISTINCT(ARRAY[3, NULL::BIGINT, 3, 1])", [1, 3], DUCKDB_DATAFUSION),
    # A removal keeps the NULL elements unless NULL is what it removes.
    ("ARRAY_REMOVE(ARRAY[2, NULL::BIGINT, 1, 2], 2)", [1, None], DUCKDB_DATAFUSION),
    ("ARRAY_REMOVE(ARRAY[2, NULL::BIGINT, 1], NULL::BIGINT)", [1, 2], DUCKDB_DATAFUSION),
    (f"ARRAY_CONCAT(ARRAY[1], {NULL_ARRAY}, ARRAY[2])", [1, 2], DUCKDB_DATAFUSION),
    ("ARRAY_HISTOGRAM(ARRAY['b', NULL::VARCHAR, 'b'])", [{"value": "b", "count": 2}, {"value": None, "count": 1}],
     NOT_ON_DATAFUSION),
    ("ARRAY_HISTOGRAM(CAST(ARRAY[] AS ARRAY<VARCHAR>))", [], NOT_ON_DATAFUSION),
    ("COSINE_SIMILARITY(ARRAY[1e0, 0e0], ARRAY[0e0, 0e0])", None, NOT_ON_DATAFUSION),
    ("COSINE_SIMILARITY(ARRAY[1e0, 1e0], ARRAY[1e0, 0e0])", math.sqrt(0.5), NOT_ON_DATAFUSION),
    ("ARRAY_SUM(ARRAY[1, NULL::BIGINT, 2])", 3, DUCKDB_DATAFUSION),
    (f"ARRAY_SUM({EMPTY_ARRAY})", None, DUCKDB_DATAFUSION),
    ("ARRAY_AVG(ARRAY[NULL::BIGINT])", None, DUCKDB_DATAFUSION),
    ("ARRAY_MAX(ARRAY[1, NULL::BIGINT, 3])", 3, DUCKDB_DATAFUSION),
    ("REPEAT(7, -1)", [], DUCKDB_DATAFUSION),
    ("SEQUENCE(5, 1)", [], DUCKDB_DATAFUSION),
    ("SEQUENCE(5, 1, -2)", [5, 3, 1], DUCKDB_DATAFUSION),
    # Zipping: the longest array sets the length, a NULL one has none; a
    # scalar repeats and an array of rows gives its fields.
    (f"ZIP({NULL_ARRAY}, ARRAY['x'])", [{"field_1": None, "field_2": "x"}], DUCKDB_DATAFUSION),
    (f"ZIP({EMPTY_ARRAY})", [], DUCKDB_DATAFUSION),
    ("ZIP(ARRAY[1, 2], 'k')", [{"field_1": 1, "field_2": "k"}, {"field_1": 2, "field_2": "k"}], NOT_ON_DATAFUSION),
    ("ZIP(ARRAY[ROW(1 AS a), ROW(2 AS a)], ARRAY['x'])", [{"a": 1, "field_2": "x"}, {"a": 2, "field_2": None}],
     NOT_ON_DATAFUSION),
    # DEDUPLICATE ON keeps the last row of a key where the key came first.
    ("ARRAY_CONCAT(ARRAY[ROW(1 AS id, 'a' AS v), ROW(2 AS id, 'b' AS v)], ARRAY[ROW(1 AS id, 'c' AS v)] "
     "DEDUPLICATE ON id)", [{"id": 1, "v": "c"}, {"id": 2, "v": "b"}], DUCKDB_DATAFUSION),
    ("ARRAY_CONCAT(CAST(ARRAY[] AS ARRAY<ROW<id BIGINT>>), CAST(ARRAY[] AS ARRAY<ROW<id BIGINT>>) DEDUPLICATE ON id)",
     [], DUCKDB_DATAFUSION),
]


@pytest.mark.parametrize("call, expected, languages", ANSWERS)
def test_one_answer_where_the_engines_part(call, expected, languages):
    for language in languages:
        assert same(value_of(call, language), expected), language
    for dialect in ("trino", "bigquery"):
        parse_sql(translate(f"SELECT {call} AS x", L[dialect.upper()]), dialect)


def test_datafusion_refuses_what_it_cannot_write():
    # No form compares runs element by element without lambdas; positions
    # computed by a feature cannot be mapped.
    assert refused("SELECT CONTAINS_SEQUENCE(ARRAY[1, 2], ARRAY[2]) AS x", L.DATAFUSION) == "EARLY-SQL-EVALUATION-FAILURE"
    text = ("WITH a := INPUT(ARRAY<BIGINT>), p := INPUT(ARRAY<BIGINT>) SELECT ELEMENTS_AT_POS(a, p) AS x "
            "FOR (a, p) := BIND_VALUES(ARRAY[ROW(ARRAY[1, 2], ARRAY[2])])")
    assert refused(text, L.DATAFUSION) == "ELEMENTS-AT-POS-POSITIONS-NOT-SUPPORTED"
    assert [row[-1] for row in duckdb_rows(translate(text, L.DUCKDB))] == [[2]]


# Arguments that are columns, not literals, written inside the lambdas,
# comprehensions and subqueries of the templates. They are named like the
# variables such forms usually take (x, i): Trino resolves a name to the
# innermost lambda parameter whatever its case, so the templates name theirs
# __vl_*. (DuckDB matches a quoted name to a parameter only in the same case,
# and the engine writes its columns in upper case.)
CAPTURED = [
    ({"x": ("BIGINT", "2")}, "REPEAT(x, 2)", [2, 2], DUCKDB_DATAFUSION),
    ({"x": ("VARCHAR", "'R'")}, "ARRAY_JOIN(ARRAY['A', NULL::VARCHAR], ',', x)", "A,R", DUCKDB_DATAFUSION),
    ({"x": ("ARRAY<BIGINT>", "ARRAY[1, 3]")}, "NORMALIZE(x)", [0.25, 0.75], NOT_ON_DATAFUSION),
    ({"i": ("ARRAY<BIGINT>", "ARRAY[10, 20]"), "x": ("BIGINT", "2")}, "ELEMENTS_AT_POS(i, ARRAY[x, 1])", [20, 10],
     DUCKDB_DATAFUSION),
    ({"i": ("ARRAY<BIGINT>", "ARRAY[2, 1, 2]"), "x": ("BIGINT", "2")}, "ARRAY_REMOVE(i, x)", [1], DUCKDB_DATAFUSION),
    ({"i": ("ARRAY<BIGINT>", "ARRAY[1, 2]")}, "ZIP(i, ARRAY['a'])", [{"i": 1, "field_2": "a"}, {"i": 2, "field_2": None}],
     DUCKDB_DATAFUSION),
]


@pytest.mark.parametrize("inputs, call, expected, languages", CAPTURED)
def test_columns_named_like_the_variables_of_lambdas_keep_their_values(inputs, call, expected, languages):
    names = ", ".join(inputs)
    text = (f"WITH {', '.join(f'{n} := INPUT({t})' for n, (t, _) in inputs.items())} SELECT {call} AS out "
            f"FOR ({names}) := BIND_VALUES(ARRAY[ROW({', '.join(v for _, v in inputs.values())})])")
    for language in languages:
        sql = translate(text, language)
        rows = duckdb_rows(sql) if language == L.DUCKDB else datafusion_rows(sql, datafusion_host_context(sql))
        assert same(rows[0][-1], expected), language
    for dialect in ("trino", "bigquery"):
        parse_sql(translate(text, L[dialect.upper()]), dialect)


def test_field_names_reach_the_sql_quoted():
    # A field name is written as a quoted identifier, or in a quoted text on
    # DataFusion: a name of SQL syntax stays a name.
    name = "x') AS y, ('z"
    rows = f'ARRAY[ROW(1 AS "{name}"), ROW(2 AS "{name}")]'
    text = f"SELECT UNWRAP({rows}) AS u, UNWRAP_ONE({rows}) AS o, ZIP({rows}, ARRAY[5]) AS z"
    # The engine writes field names in lower case.
    zipped = [{name.lower(): 1, "field_2": 5}, {name.lower(): 2, "field_2": None}]
    assert duckdb_rows(translate(text, L.DUCKDB)) == [([1, 2], 1, zipped)]
    assert datafusion_rows(translate(f"SELECT UNWRAP_ONE({rows}) AS o", L.DATAFUSION)) == [(1,)]
    for dialect in ("trino", "bigquery"):
        parse_sql(translate(text, L[dialect.upper()]), dialect)


def test_format_of_slices_and_variadic_forms_reads_back_to_the_same_sql():
    text = ("WITH a := INPUT(ARRAY<BIGINT>), p := INPUT(BOOLEAN), q := INPUT(BOOLEAN), "
            "r := INPUT(ARRAY<ROW<id BIGINT>>) "
            "SELECT a[2:3] AS s, a[-1:1:-2] AS t, a[1, -1] AS e, ALL(p, q) AS al, NONE(p) AS n, "
            "FLATTEN(a, ARRAY[9]) AS f, ZIP(a AS v, ARRAY['x']) AS z, ARRAY_CONCAT(a, a) AS c, "
            "ARRAY_CONCAT(r, r DEDUPLICATE ON id) AS d "
            "FOR (a, p, q, r) := BIND_VALUES(ARRAY[ROW(ARRAY[1, 2, 3], true, false, ARRAY[ROW(1 AS id)])])")
    [(formatted,)] = duckdb_rows(translate("FORMAT " + text, L.DUCKDB))
    for written in ("A[2:3]", "A[-1:1:-2]", "A[1, -1]", "ALL(P, Q)", "ZIP(A AS V", "DEDUPLICATE ON ID"):
        assert written in formatted
    for language in ALL_FOUR:
        if language == L.BIGQUERY:  # BigQuery has no arrays of arrays: FLATTEN is refused
            continue
        assert translate(formatted, language) == translate(text, language), language
