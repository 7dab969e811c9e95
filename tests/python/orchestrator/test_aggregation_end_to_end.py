"""Aggregates, transforms and extensions through the engine's entry, over rows
DuckDB generates with range(), each checked against a query written by hand."""

import re

import datafusion
import pyarrow as pa
import pytest
import sqlglot

from orchestrator_support import outputs, request
from sql_support import datafusion_rows, duckdb_rows, parse_sql, with_extract_field
from velmora.cli import load_catalogue
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

load_catalogue()

QTY = "FOR qty := BIND_SQL(SELECT range AS qty FROM range(1, 7))"


def rows_of(query, count, language=L.DUCKDB):
    sql = outputs(request(query, language))["query_sql"]
    run = datafusion_rows if language == L.DATAFUSION else duckdb_rows
    return sorted(tuple(row[-count:]) for row in run(sql)), sql


def sliced_as_written(sql, dialect, elements):
    """The elements that the one slice of a Trino or BigQuery text keeps of
    `elements`, read by the dialect's own rule: Trino's SLICE(a, start,
    length) starts at a 1-based position; BigQuery's ARRAY_SLICE(a, start,
    end) keeps the 0-based offsets start to end, a negative offset counting
    from the end."""
    (cut,) = list(parse_sql(sql, dialect)[0].find_all(sqlglot.exp.ArraySlice))
    start, end = (int(cut.args[k].sql(dialect)) for k in ("start", "end"))
    if dialect == "trino":
        assert start >= 1 and end >= 0, cut.sql(dialect)
        return elements[start - 1:start - 1 + end]
    start, end = (k + len(elements) if k < 0 else k for k in (start, end))
    return elements[max(start, 0):end + 1]


# query, its selection's width, the same rows by hand
AGGREGATIONS = [
    pytest.param(
        "WITH qty := INPUT(BIGINT), total := SUM(qty), top := MAX(qty), mean := AVG(qty), n := COUNT(qty) "
        f"SELECT total, top, mean, n {QTY}",
        4, "SELECT SUM(range), MAX(range), AVG(range), COUNT(range) FROM range(1, 7)", id="merged full table"),
    pytest.param(
        "WITH qty := INPUT(BIGINT), even := qty % 2 = 0, total := SUM(qty) GROUP BY even, "
        "big := COUNT_IF(qty > 2) GROUP BY even "
        f"SELECT even, total, big {QTY}",
        3, "SELECT range % 2 = 0, SUM(range), COUNT_IF(range > 2) FROM range(1, 7) GROUP BY 1", id="grouped"),
    pytest.param(
        "WITH qty := INPUT(BIGINT), total := SUM(qty) FILTER (WHERE qty > 3) "
        f"SELECT total {QTY}",
        1, "SELECT SUM(range) FILTER (WHERE range > 3) FROM range(1, 7)", id="filtered single"),
    pytest.param(f"WITH qty := INPUT(BIGINT), n := COUNT(1) SELECT n {QTY}",
                 1, "SELECT COUNT(1) FROM range(1, 7)", id="reading no feature"),
    pytest.param("WITH qty := INPUT(BIGINT), even := qty % 2 = 0, per_even := SUM(qty) GROUP BY even, "
                 f"n := COUNT(1), top := MAX(per_even) SELECT n {QTY}",
                 1, "SELECT COUNT(1) FROM range(1, 7)", id="beside unselected aggregates"),
    pytest.param(f"WITH qty := INPUT(BIGINT), top := MAX(SUM(qty)) SELECT top {QTY}",
                 1, "SELECT MAX(s) FROM (SELECT SUM(range) AS s FROM range(1, 7))", id="aggregate of an aggregate"),
]


def bigquery_rows_on_duckdb(query, count):
    """The rows of the BigQuery text, read by SQLGlot and written for DuckDB."""
    sql = sqlglot.transpile(outputs(request(query, L.BIGQUERY))["query_sql"], read="bigquery", write="duckdb")[0]
    return sorted(tuple(row[-count:]) for row in duckdb_rows(sql)), sql


def test_bigquery_reads_each_merged_aggregate_at_its_position():
    # The merged aggregates are one struct read back by position; a bare
    # subscript of a BigQuery struct counts from zero.
    query = ("WITH x := INPUT(BIGINT), g := INPUT(VARCHAR), s := SUM(x) GROUP BY g, c := COUNT(x) GROUP BY g, "
             "m := MAX(x) GROUP BY g SELECT g, s, c, m "
             "FOR (x, g) := BIND_VALUES(ARRAY[ROW(1, 'a'), ROW(2, 'b'), ROW(3, 'a'), ROW(4, 'b'), ROW(5, 'a')])")
    rows, sql = bigquery_rows_on_duckdb(query, 4)
    assert rows == [("a", 9, 3, 5), ("b", 6, 2, 4)], sql


@pytest.mark.parametrize("query, width, by_hand", AGGREGATIONS)
def test_aggregations_over_generated_rows(query, width, by_hand):
    rows, sql = rows_of(query, width)
    assert rows == sorted(duckdb_rows(by_hand)), sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)



# Two aggregates grouped by keys written inline -> the rows by hand when the
# keys are the same expressions (in any order), None when they differ and
# the two cannot share a grouping.
INLINE_KEYS = [
    ("qty % 2", "qty % 2", "SELECT SUM(range), COUNT(range) FROM range(1, 7) GROUP BY range % 2"),
    ("qty % 2, qty > 2", "qty > 2, qty % 2",
     "SELECT SUM(range), COUNT(range) FROM range(1, 7) GROUP BY range % 2, range > 2"),
    ("(qty + 1) % 3", "(qty + 1) % 3", "SELECT SUM(range), COUNT(range) FROM range(1, 7) GROUP BY (range + 1) % 3"),
    ("qty % 2", "qty % 3", None),
    ("qty - 1", "1 - qty", None),
]


@pytest.mark.parametrize("first, second, by_hand", INLINE_KEYS, ids=[f"{a} | {b}" for a, b, _ in INLINE_KEYS])
def test_keys_written_inline_twice_group_once_when_they_are_the_same(first, second, by_hand):
    query = (f"WITH qty := INPUT(BIGINT), total := SUM(qty) GROUP BY {first}, n := COUNT(qty) GROUP BY {second} "
             f"SELECT total, n {QTY}")
    if by_hand is None:
        with pytest.raises(UserException) as refused:
            request(query)
        assert refused.value.code == "AGGREGATE-WITH-REPORT"
        return
    rows, sql = rows_of(query, 2)
    assert rows == sorted(duckdb_rows(by_hand)), sql
    parse_sql(outputs(request(query, L.TRINO))["query_sql"], "trino")


# A selected expression beside a sum grouped by a key written inline -> the
# rows by hand when it is the key or an expression of the key alone, None
# when it reads the rows themselves and the query is refused.
SELECTED_BESIDE_INLINE_KEYS = [
    ("qty % 2 AS k", "qty % 2", "SELECT range % 2, SUM(range) FROM range(1, 7) GROUP BY range % 2"),
    ("qty % 2", "qty % 2", "SELECT range % 2, SUM(range) FROM range(1, 7) GROUP BY range % 2"),
    ("(qty % 2) * 10 AS k", "qty % 2", "SELECT (range % 2) * 10, SUM(range) FROM range(1, 7) GROUP BY range % 2"),
    ("qty > 2 AS k", "qty % 2, qty > 2",
     "SELECT range > 2, SUM(range) FROM range(1, 7) GROUP BY range % 2, range > 2"),
    ("qty % 3 AS k", "qty % 2", None),
    ("qty % 2 + qty AS k", "qty % 2", None),
]


@pytest.mark.parametrize("selected, key, by_hand", SELECTED_BESIDE_INLINE_KEYS,
                         ids=[f"{a} | {b}" for a, b, _ in SELECTED_BESIDE_INLINE_KEYS])
def test_an_expression_selected_beside_its_inline_key_is_that_key(selected, key, by_hand):
    query = (f"WITH qty := INPUT(BIGINT) SELECT {selected}, SUM(qty) GROUP BY {key} AS total "
             "FOR qty := BIND_VALUES(ARRAY[3, 6, 1, 5, 2, 4])")
    if by_hand is None:
        with pytest.raises(UserException) as refused:
            request(query)
        assert refused.value.code == "AGGREGATE-WITH-REPORT"
        assert "UNNAMED" not in refused.value.message
        return
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 2, language)
        assert rows == sorted(duckdb_rows(by_hand)), sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


# The key named (k, or j of the same definition), written inline, or both,
# selected under one or more names and read by the aggregates -> the rows by
# hand for x = 1 to 5 (x % 2 is 1, 0, 1, 0, 1), or the name of the selected
# feature that reads the rows and is refused.
NAMED_AND_INLINE_KEYS = [
    ("k AS p, k AS q, SUM(x) GROUP BY x % 2 AS s", [(0, 0, 6), (1, 1, 9)]),
    ("x % 2 AS p, x % 2 AS q, SUM(x) GROUP BY k AS s", [(0, 0, 6), (1, 1, 9)]),
    ("k AS p, x % 2 AS q, SUM(x) GROUP BY k AS s", [(0, 0, 6), (1, 1, 9)]),
    ("j, SUM(x) GROUP BY k AS s", [(0, 6), (1, 9)]),
    ("k, SUM(k) GROUP BY x % 2 AS s", [(0, 0), (1, 3)]),
    ("x % 2 AS p, SUM(k) GROUP BY k AS s", [(0, 0), (1, 3)]),
    ("k AS p, SUM(k) GROUP BY x % 2 AS s, COUNT(x) GROUP BY x % 2 AS c", [(0, 0, 2), (1, 3, 3)]),
    ("k, SUM(x) GROUP BY k AS s, COUNT(x) GROUP BY x % 2 AS c", [(0, 6, 2), (1, 9, 3)]),
    ("x % 3 AS m, SUM(k) GROUP BY x % 2 AS s", "M"),
    # An alias of the key that an aggregate reads is computed from the key;
    # an alias of another feature is carried past the grouping.
    ("a, SUM(a) GROUP BY k AS s", [(0, 0), (1, 3)]),
    ("a, SUM(a) GROUP BY x % 3 AS s", "A"),
]


@pytest.mark.parametrize("selected, by_hand", NAMED_AND_INLINE_KEYS, ids=[s for s, _ in NAMED_AND_INLINE_KEYS])
def test_a_key_named_or_written_inline_is_one_key_however_selected(selected, by_hand):
    query = ("WITH x := INPUT(BIGINT), k := x % 2, j := x % 2, a := k "
             f"SELECT {selected} FOR x := BIND_VALUES(ARRAY[1, 2, 3, 4, 5])")
    if isinstance(by_hand, str):
        with pytest.raises(UserException) as refused:
            request(query)
        assert refused.value.code == "AGGREGATE-WITH-REPORT"
        assert refused.value.message.endswith(f"In this case: ['{by_hand}']."), refused.value.message
        return
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, len(by_hand[0]), language)
        assert rows == by_hand, sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


# ORDER BY, LIMIT and OFFSET of ARRAY_AGG -> the arrays of qty 1 to 6 by hand,
# grouped by evenness when `grouped`. The values are bound out of order, and
# as values rather than by a query that DataFusion could not run.
ARRAY_AGG_SLICES = [
    ("ORDER BY qty DESC LIMIT 2", False, [6, 5]),
    ("ORDER BY qty DESC LIMIT 2 OFFSET 1", False, [5, 4]),
    ("ORDER BY qty OFFSET 4 LIMIT 5", False, [5, 6]),
    ("ORDER BY qty LIMIT 2 OFFSET 9", False, []),
    ("ORDER BY qty LIMIT 0", False, []),
    ("ORDER BY qty LIMIT 2 OFFSET 1", True, {False: [3, 5], True: [4, 6]}),
]


@pytest.mark.parametrize("clauses, grouped, by_hand", ARRAY_AGG_SLICES, ids=[c for c, _, _ in ARRAY_AGG_SLICES])
def test_array_agg_keeps_the_ordered_values_after_the_offset_up_to_the_limit(clauses, grouped, by_hand):
    group = " GROUP BY even" if grouped else ""
    query = (f"WITH qty := INPUT(BIGINT), even := qty % 2 = 0, a := ARRAY_AGG(qty {clauses}){group} "
             f"SELECT {'even, ' if grouped else ''}a FOR qty := BIND_VALUES(ARRAY[3, 6, 1, 5, 2, 4])")
    expected = sorted(by_hand.items()) if grouped else [(by_hand,)]
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 2 if grouped else 1, language)
        assert [tuple(list(v) if isinstance(v, list) else v for v in row) for row in rows] == expected, sql
    if grouped:
        return
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        sql = outputs(request(query, language))["query_sql"]
        assert sliced_as_written(sql, dialect, sorted(range(1, 7), reverse="DESC" in clauses)) == by_hand, sql


def test_extreme_values_with_a_count_are_arrays():
    query = f"WITH qty := INPUT(BIGINT), top := MAX(qty, 2), low := MIN_BY(qty * 10, qty, 2) SELECT top, low {QTY}"
    level = outputs(request(query))
    assert [kind for _, kind in level["query_outputs"]] == ["ARRAY<BIGINT>", "ARRAY<BIGINT>"]
    rows, sql = rows_of(query, 2)
    assert rows == duckdb_rows("SELECT MAX(range, 2), MIN_BY(range * 10, range, 2) FROM range(1, 7)"), sql


@pytest.mark.parametrize("call, code, told, count", [
    ("MIN_BY(qty * 10, qty, 'two')", "AGGREGATE-NUM-VALUES-NOT-INTEGER", "must be an integer, not VARCHAR", "'two'"),
    ("MAX(qty, 1.5e0)", "AGGREGATE-NUM-VALUES-NOT-INTEGER", "must be an integer, not DOUBLE", "1.5e0"),
    ("MAX_BY(qty, qty, qty = 2)", "AGGREGATE-NUM-VALUES-NOT-INTEGER", "must be an integer, not BOOLEAN", "qty = 2"),
    ("MAX(qty, 0)", "AGGREGATE-NUM-VALUES-NOT-POSITIVE", "must be at least 1, not 0", "0"),
    ("MIN_BY(qty, qty, -1)", "AGGREGATE-NUM-VALUES-NOT-POSITIVE", "must be at least 1, not -1", "-1"),
])
def test_a_count_of_extreme_values_must_be_a_positive_integer(call, code, told, count):
    # DuckDB refuses such a count where the query runs, or DataFusion reads
    # a negative one from the end of the ordered values.
    with pytest.raises(UserException) as refused:
        request(f"WITH qty := INPUT(BIGINT), top := {call} SELECT top {QTY}", L.DATAFUSION)
    assert refused.value.code == code
    assert f"When computing TOP, the number of values of {call.split('(')[0]} {told}" in refused.value.message
    # shown at the count itself, not at the whole call
    assert (refused.value.location[0].line, refused.value.location[0].column) == (1, 34 + call.rindex(count))


@pytest.mark.parametrize("call, function", [
    ("STDDEV_POP(CAST(qty AS VARCHAR))", "AGG_STDDEV_POP"),
    ("VAR_SAMP(qty > 2)", "AGG_VAR_SAMP"),
    ("CORR(qty, 'x')", "AGG_CORR"),
    ("REGR_SLOPE(DATE '2024-01-01', qty)", "AGG_REGR_SLOPE"),
    ("STDDEV_SAMP(NULL)", "AGG_STDDEV_SAMP"),
    ("APPROX_PERCENTILE(qty > 2, 0.5)", "AGG_APPROX_PERCENTILE"),
])
def test_statistics_of_values_that_are_no_numbers_are_refused(call, function):
    with pytest.raises(UserException) as refused:
        request(f"WITH qty := INPUT(BIGINT), s := {call} SELECT s {QTY}", L.DUCKDB)
    assert refused.value.code == "FUNCTION-NOT-NUMERIC"
    assert f"When computing S, aggregate function {function} only supports numeric types" in refused.value.message


@pytest.mark.parametrize("percentile, code, told", [
    ("'half'", "AGGREGATE-PERCENTILE-NOT-NUMERIC", "must be a number, not VARCHAR"),
    ("NULL", "AGGREGATE-PERCENTILE-NOT-NUMERIC", "must be a number, not UNSPECIFIED"),
    ("-0.5", "AGGREGATE-PERCENTILE-OUT-OF-RANGE", "must lie between 0 and 1, not -0.5"),
    ("2", "AGGREGATE-PERCENTILE-OUT-OF-RANGE", "must lie between 0 and 1, not 2"),
    ("1.0000001e0", "AGGREGATE-PERCENTILE-OUT-OF-RANGE", "must lie between 0 and 1, not 1.0000001"),
])
def test_a_percentile_must_be_a_number_from_0_to_1(percentile, code, told):
    with pytest.raises(UserException) as refused:
        request(f"WITH qty := INPUT(BIGINT), p := APPROX_PERCENTILE(qty, {percentile}) SELECT p {QTY}", L.DATAFUSION)
    assert refused.value.code == code
    assert f"When computing P, the percentile of APPROX_PERCENTILE {told}" in refused.value.message
    assert (refused.value.location[0].line, refused.value.location[0].column) == (1, 32)


def test_statistics_of_numbers_of_any_numeric_type_pass():
    query = ("WITH qty := INPUT(BIGINT), v := VAR_POP(qty * 1.5), c := CORR(qty, CAST(qty AS DOUBLE) * 2e0) "
             f"SELECT v, c {QTY}")
    rows, sql = rows_of(query, 2)
    # 1.5 times 1 to 6: the variance of 1 to 6 (35 / 12) times 2.25; c is exactly linear.
    assert rows[0][0] == pytest.approx(35 / 12 * 2.25) and rows[0][1] == pytest.approx(1.0), sql


# One order per id, its items made from the id: (id, 2) and (id + 1, 3) as
# (qty, price).
ORDERS = ("WITH uid := INPUT(BIGINT), "
          "items := ARRAY[ROW(uid AS qty, 2 AS price), ROW(uid + 1 AS qty, 3 AS price)], ")
IDS = "FOR uid := BIND_SQL(SELECT range AS uid FROM range(1, 4))"


@pytest.mark.parametrize("using, by_hand", [
    pytest.param("SELECT qty * price AS amount",
                 "[{'amount': 2 * range}, {'amount': 3 * (range + 1)}]", id="per element"),
    pytest.param("SELECT SUM(qty * price) AS amount, MAX(qty) AS top",
                 "[{'amount': 2 * range + 3 * (range + 1), 'top': range + 1}]", id="aggregated"),
])
def test_transforms_of_each_rows_items(using, by_hand):
    query = ORDERS + f"amounts := TRANSFORM(items USING ({using})) SELECT uid + 0 AS id, amounts AS a {IDS}"
    rows, sql = rows_of(query, 2)
    assert rows == duckdb_rows(f"SELECT range, {by_hand} FROM range(1, 4) ORDER BY range"), sql


# The USING query's ORDER BY, LIMIT and OFFSET -> the qty of the transformed
# array of id n, by hand. The items are not in their order.
SLICED_TRANSFORMS = [
    ("ORDER BY qty LIMIT 2 OFFSET 1", [10, 100]),
    ("ORDER BY qty OFFSET 2 ROWS LIMIT 9", [100, 1000]),
    ("ORDER BY qty LIMIT 3", [1, 10, 100]),
    ("ORDER BY qty DESC LIMIT 2 OFFSET 1", [100, 10]),
    ("ORDER BY qty LIMIT 5 OFFSET 3", [1000]),
    ("ORDER BY qty LIMIT 4, 3", []),
    ("ORDER BY qty LIMIT 0", []),
]


@pytest.mark.parametrize("clauses, by_hand", SLICED_TRANSFORMS, ids=[c for c, _ in SLICED_TRANSFORMS])
def test_a_transform_keeps_the_ordered_elements_after_the_offset_up_to_the_limit(clauses, by_hand):
    query = ("WITH uid := INPUT(BIGINT), "
             "items := ARRAY[ROW(uid * 100 AS qty), ROW(uid AS qty), ROW(uid * 1000 AS qty), ROW(uid * 10 AS qty)], "
             f"t := TRANSFORM(items USING (SELECT qty {clauses})) SELECT uid + 0 AS id, t "
             "FOR uid := BIND_VALUES(ARRAY[1, 2, 3])")
    expected = [(n, [{"qty": n * q} for q in by_hand]) for n in (1, 2, 3)]
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 2, language)
        assert [(n, [dict(e) for e in t]) for n, t in rows] == expected, sql
    elements = sorted([1, 10, 100, 1000], reverse="DESC" in clauses)
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        sql = outputs(request(query, language))["query_sql"]
        assert sliced_as_written(sql, dialect, elements) == by_hand, sql


# A row per id extended with a score bound to the id, then the extension
# extended again with a bonus bound to the same id.
EXTENDED = ("WITH uid := INPUT(BIGINT), r := ROW(uid AS user_id, uid * 10 AS amount), k := INPUT(BIGINT), "
            "score := k * 3 + 1, ex := EXTEND(r WITH score AS s VIA user_id BIND TO k)")


@pytest.mark.parametrize("features, selected, by_hand", [
    pytest.param("", "ex[s] AS s, ex[amount] AS amount", "range * 3 + 1, range * 10", id="extend"),
    pytest.param(", k2 := INPUT(BIGINT), bonus := k2 + 100, ex2 := EXTEND(ex WITH bonus AS b VIA user_id BIND TO k2)",
                 "ex2[s] AS s, ex2[b] AS b", "range * 3 + 1, range + 100", id="extend of an extension"),
])
def test_extensions_over_generated_rows(features, selected, by_hand):
    query = EXTENDED + features + f" SELECT uid + 0 AS id, {selected} FOR uid := BIND_SQL(SELECT range AS uid FROM range(5))"
    rows, sql = rows_of(query, 3)
    assert rows == duckdb_rows(f"SELECT range, {by_hand} FROM range(5) ORDER BY range"), sql
    parse_sql(outputs(request(query, L.TRINO))["query_sql"], "trino")


# An UNNEST or an EXTEND defined but not selected, beside aggregates that
# are: left out, it neither turns the rows into the array's elements nor
# passes on a layer of its own that cuts the aggregates off from their rows.
UNREAD_ISOLATED = {
    "unnest": "each := UNNEST(rs)",
    "extend": "score := k * 3 + 1, ex := EXTEND(rs WITH score AS s VIA user_id BIND TO k)",
    "extend of a row by an aggregate":
        "per_key := SUM(k) GROUP BY k % 3, ex := EXTEND(r WITH per_key AS t VIA user_id BIND TO k)",
    # Selected, each would be refused: what it adds reads an input that
    # nothing binds, or groups by one that only its own binding binds.
    "extend by a feature of an unbound input": "w := INPUT(BIGINT), ex := EXTEND(r WITH w + 1 AS t VIA user_id BIND TO k)",
    "extend by an aggregate grouped by an input it binds":
        "o := INPUT(BIGINT), per_o := SUM(o) GROUP BY o % 3, ex := EXTEND(r WITH per_o AS t VIA user_id BIND TO o)",
}


@pytest.mark.parametrize("unread", UNREAD_ISOLATED.values(), ids=UNREAD_ISOLATED.keys())
@pytest.mark.parametrize("selected, by_hand", [
    ("COUNT(uid) AS n, SUM(uid) AS total", [(4, 8)]),
    ("uid % 2 AS odd, SUM(uid) GROUP BY uid % 2 AS total", [(0, 2), (1, 6)]),
])
def test_an_unselected_unnest_or_extension_is_left_out(unread, selected, by_hand):
    query = ("WITH uid := INPUT(BIGINT), k := INPUT(BIGINT), r := ROW(uid AS user_id), "
             f"rs := ARRAY[r, ROW(uid * 10 AS user_id)], {unread} SELECT {selected} "
             "FOR (uid, k) := BIND_VALUES(ARRAY[ROW(0, 0), ROW(1, 1), ROW(2, 2), ROW(5, 5)])")
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 2, language)
        assert rows == by_hand, sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


# Two extensions of one base, one of them adding a feature of an input that
# nothing binds: selected, that one is refused by the input's name; unread,
# it is left out and the other one is computed alone (k * 3 + 1 for k = uid).
@pytest.mark.parametrize("selected, by_hand", [
    ("ex[s] AS s", [(1, 4), (2, 7), (5, 16)]),
    ("bad[b] AS b", None),
    ("ex[s] AS s, bad[b] AS b", None),
])
def test_only_the_extensions_the_query_reads_need_their_inputs(selected, by_hand):
    query = ("WITH uid := INPUT(BIGINT), k := INPUT(BIGINT), w := INPUT(BIGINT), r := ROW(uid AS user_id), "
             "ex := EXTEND(r WITH k * 3 + 1 AS s VIA user_id BIND TO k), "
             "bad := EXTEND(r WITH w + 1 AS b VIA user_id BIND TO k) "
             f"SELECT uid + 0 AS id, {selected} FOR uid := BIND_VALUES(ARRAY[1, 2, 5])")
    if by_hand is None:
        with pytest.raises(UserException) as refused:
            request(query)
        assert refused.value.code == "EXTEND-UNRESOLVABLE-FEATURES"
        assert "(no path from bindings): ['W']" in refused.value.message, refused.value.message
        return
    # DataFusion has no function for the reader of an extension's fields.
    rows, sql = rows_of(query, 2)
    assert rows == by_hand, sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


def test_an_extension_through_fields_named_with_a_dot():
    # The base's field and the added field keep their whole names.
    query = ('WITH uid := INPUT(BIGINT), r := ROW(uid AS "user.id", uid * 10 AS amount), k := INPUT(BIGINT), '
             'score := k * 3 + 1, ex := EXTEND(r WITH score AS "s/x" VIA "user.id" BIND TO k) '
             'SELECT uid + 0 AS id, ex["s/x"] AS s, ex["user.id"] AS u '
             'FOR uid := BIND_SQL(SELECT range AS uid FROM range(5))')
    rows, sql = rows_of(query, 3)
    assert rows == duckdb_rows("SELECT range, range * 3 + 1, range FROM range(5) ORDER BY range"), sql
    parse_sql(outputs(request(query, L.TRINO))["query_sql"], "trino")


def test_an_added_feature_read_from_another_extension():
    query = (EXTENDED.replace("ex := EXTEND(r WITH score AS s VIA user_id BIND TO k)", "k2 := INPUT(BIGINT)")
             + ", r2 := ROW(k2 AS user_id), inner := EXTEND(r2 WITH score AS s VIA user_id BIND TO k), "
               "sc := inner[s], ex2 := EXTEND(r WITH sc AS s2 VIA user_id BIND TO k2) "
               "SELECT uid + 0 AS id, ex2[s2] AS s2 FOR uid := BIND_SQL(SELECT range AS uid FROM range(5))")
    rows, sql = rows_of(query, 2)
    assert rows == duckdb_rows("SELECT range, range * 3 + 1 FROM range(5) ORDER BY range"), sql


EXTEND_UIDS = "FOR uid := BIND_VALUES(ARRAY[0, 1, 2, 5])"
BOUND_O = "o := BIND_SQL(SELECT o FROM (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8)) AS v(o))"
TOTALS = {0: 0 + 30 + 60, 1: 10 + 40 + 70, 2: 20 + 50 + 80}  # SUM(o * 10) per o % 3 over BOUND_O
GROUPS = {0: (2, 7), 2: (1, 1), 4: (1, 3)}  # COUNT(v) and MAX(v) per k
# Rows whose arrays hold elements out of key order, no element, or NULL.
ELEMENT_ROW = "ROW<user_id BIGINT, amount BIGINT>"
BOUND_ARRAYS = ("FOR (uid, rs) := BIND_VALUES(ARRAY[ROW(1, ARRAY[ROW(5 AS user_id, 50 AS amount), "
                "ROW(2 AS user_id, 20 AS amount), ROW(7 AS user_id, 70 AS amount)]), "
                f"ROW(2, CAST(ARRAY[] AS ARRAY<{ELEMENT_ROW}>)), ROW(3, CAST(NULL AS ARRAY<{ELEMENT_ROW}>))])")
ELEMENTS = {1: (5, 2, 7), 2: (), 3: None}


@pytest.mark.parametrize("query, by_hand", [
    pytest.param("WITH uid := INPUT(BIGINT), r := ROW(uid AS user_id, uid * 10 AS amount), k := INPUT(BIGINT), "
                 "score := k * 3 + 1, ex := EXTEND(r WITH score AS s VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}",
                 [(u, {"user_id": u, "amount": u * 10, "s": u * 3 + 1}) for u in (0, 1, 2, 5)], id="row"),
    pytest.param('WITH uid := INPUT(BIGINT), r := ROW(uid AS "User.Id"), k := INPUT(BIGINT), score := k * 3 + 1, '
                 'ex := EXTEND(r WITH score AS "s/x" VIA "User.Id" BIND TO k) '
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}",
                 [(u, {"user.id": u, "s/x": u * 3 + 1}) for u in (0, 1, 2, 5)], id="row with quoted names"),
    pytest.param("WITH uid := INPUT(BIGINT), rs := ARRAY[ROW(uid AS user_id), ROW(uid + 100 AS user_id)], "
                 "k := INPUT(BIGINT), score := k * 3 + 1, ex := EXTEND(rs WITH score AS s VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}",
                 [(u, [{"user_id": u, "s": u * 3 + 1}, {"user_id": u + 100, "s": (u + 100) * 3 + 1}])
                  for u in (0, 1, 2, 5)],
                 id="array of rows"),
    # The totals of o * 10 per o % 3 joined on the row's key (or on each
    # element's); a key without a group keeps its own fields. The bindings
    # of o feed the aggregation only: they join none of the outer rows.
    pytest.param("WITH uid := INPUT(BIGINT), r := ROW(uid AS user_id, uid * 10 AS amount), o := INPUT(BIGINT), "
                 "k := o % 3, v := o * 10, total := SUM(v) GROUP BY k, "
                 "ex := EXTEND(r WITH total AS t VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}, {BOUND_O}",
                 [(u, {"user_id": u, "amount": u * 10, "t": TOTALS.get(u)}) for u in (0, 1, 2, 5)],
                 id="row with aggregation"),
    pytest.param("WITH uid := INPUT(BIGINT), rs := ARRAY[ROW(uid AS user_id, uid * 10 AS amount), "
                 "ROW(uid + 1 AS user_id, uid AS amount)], o := INPUT(BIGINT), k := o % 3, v := o * 10, "
                 "total := SUM(v) GROUP BY k, ex := EXTEND(rs WITH total AS t VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}, {BOUND_O}",
                 [(u, [{"user_id": u, "amount": u * 10, "t": TOTALS.get(u)},
                       {"user_id": u + 1, "amount": u, "t": TOTALS.get(u + 1)}]) for u in (0, 1, 2, 5)],
                 id="array of rows with aggregation"),
    # The group key bound with the aggregated value, by one binding.
    pytest.param("WITH uid := INPUT(BIGINT), rs := ARRAY[ROW(uid AS user_id), ROW(uid * 2 AS user_id)], "
                 "k := INPUT(BIGINT), v := INPUT(BIGINT), n := COUNT(v) GROUP BY k, top := MAX(v) GROUP BY k, "
                 "ex := EXTEND(rs WITH n, top AS best VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {EXTEND_UIDS}, "
                 "(k, v) := BIND_SQL(SELECT k, v FROM (VALUES (0, 5), (0, 7), (2, 1), (4, 3)) AS s(k, v))",
                 [(u, [{"user_id": u, "n": GROUPS.get(u, (None, None))[0], "best": GROUPS.get(u, (None, None))[1]},
                       {"user_id": 2 * u, "n": GROUPS.get(2 * u, (None, None))[0],
                        "best": GROUPS.get(2 * u, (None, None))[1]}]) for u in (0, 1, 2, 5)],
                 id="array of rows with aggregations over a joint binding"),
    # A row without elements keeps its array, empty or NULL.
    pytest.param(f"WITH uid := INPUT(BIGINT), rs := INPUT(ARRAY<{ELEMENT_ROW}>), k := INPUT(BIGINT), "
                 "score := k * 3 + 1, ex := EXTEND(rs WITH score AS s VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {BOUND_ARRAYS}",
                 [(u, None if keys is None else [{"user_id": e, "amount": e * 10, "s": e * 3 + 1} for e in keys])
                  for u, keys in ELEMENTS.items()],
                 id="arrays of rows, empty or NULL"),
    pytest.param(f"WITH uid := INPUT(BIGINT), rs := INPUT(ARRAY<{ELEMENT_ROW}>), o := INPUT(BIGINT), k := o % 3, "
                 "v := o * 10, total := SUM(v) GROUP BY k, "
                 "ex := EXTEND(rs WITH total AS t VIA user_id BIND TO k) "
                 f"SELECT uid + 0 AS id, ex {BOUND_ARRAYS}, {BOUND_O}",
                 [(u, None if keys is None else [{"user_id": e, "amount": e * 10, "t": TOTALS.get(e)} for e in keys])
                  for u, keys in ELEMENTS.items()],
                 id="arrays of rows, empty or NULL, with aggregation"),
])
def test_extend_on_datafusion_gives_the_rows_of_duckdb(query, by_hand):
    duck = sorted(duckdb_rows(outputs(request(query, L.DUCKDB))["query_sql"]), key=repr)
    sql = outputs(request(query, L.DATAFUSION))["query_sql"]
    fusion = sorted(datafusion_rows(sql, with_extract_field(sql)), key=repr)
    assert duck == sorted(by_hand, key=repr)
    assert fusion == duck, sql
    for language, dialect in ((L.TRINO, "trino"), (L.BIGQUERY, "bigquery")):
        parse_sql(outputs(request(query, language))["query_sql"], dialect)


@pytest.mark.parametrize("item, carried", [("q", "u"), ('"q.t"', '"u.id"')], ids=["plain names", "names with a dot"])
def test_a_carried_value_joins_every_item(item, carried):
    query = (f"WITH uid := INPUT(BIGINT), items := ARRAY[ROW(uid AS {item}), ROW(uid * 10 AS {item})], "
             f"c := CARRY(uid + 1 AS {carried} INTO items) SELECT uid + 0 AS id, c "
             "FOR uid := BIND_SQL(SELECT range AS uid FROM range(1, 3))")
    item, carried = item.strip('"'), carried.strip('"')
    by_hand = [(i, [{item: i, carried: i + 1}, {item: i * 10, carried: i + 1}]) for i in (1, 2)]
    rows, sql = rows_of(query, 2)
    assert rows == by_hand, sql
    parse_sql(outputs(request(query, L.TRINO))["query_sql"], "trino")
    # No BigQuery runs here: its SQL, read by SQLGlot and written for DuckDB,
    # gives the same rows. BigQuery spells a dot in a field name as "__".
    bigquery = sqlglot.transpile(outputs(request(query, L.BIGQUERY))["query_sql"], read="bigquery", write="duckdb")[0]
    rows = sorted((row[-2], [{k.lower().replace("__", "."): v for k, v in e.items()} for e in row[-1]])
                  for row in duckdb_rows(bigquery))
    assert rows == by_hand, bigquery


# DataFusion averages a DECIMAL in a DECIMAL of a few more digits.
@pytest.mark.parametrize("mean, by_hand", [
    ("AVG(d)", [(29 / 6,)]),
    ("AVG(d) FILTER (WHERE x > 4)", [(22 / 3,)]),
    ("AVG(d) GROUP BY odd", [(False, 16 / 3), (True, 13 / 3)]),
])
def test_the_mean_of_decimals_is_a_double(mean, by_hand):
    grouped = "GROUP BY" in mean
    query = (f"WITH x := INPUT(BIGINT), d := CAST(x AS DECIMAL(10, 2)), odd := x % 2 = 1, a := {mean} "
             f"SELECT {'odd, ' if grouped else ''}a FOR x := BIND_VALUES(ARRAY[1, 2, 4, 5, 7, 10])")
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 2 if grouped else 1, language)
        assert rows == by_hand, sql


# The engines sum a DECIMAL(p, s) in all 38 digits: a sum past the input's
# width is kept, where a cast back to the input type would fail.
@pytest.mark.parametrize("kind, summed", [("DECIMAL(15, 2)", "DECIMAL(38,2)"), ("DECIMAL(38, 4)", "DECIMAL(38,4)"),
                                          ("BIGINT", "BIGINT"), ("DOUBLE", "DOUBLE")])
def test_a_sum_of_decimals_takes_every_digit(kind, summed):
    query = (f"WITH x := INPUT(BIGINT), d := CAST(CAST(x AS DOUBLE) * 4e12 AS {kind}), s := SUM(d) "
             "SELECT s FOR x := BIND_VALUES(ARRAY[1, 2])")
    level = outputs(request(query))
    assert level["query_outputs"] == [("S", summed)]
    for language in (L.DUCKDB, L.DATAFUSION):
        rows, sql = rows_of(query, 1, language)
        assert [float(v) for (v,) in rows] == [12e12], sql
