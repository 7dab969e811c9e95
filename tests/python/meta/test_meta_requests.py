"""CONST blocks, @echo and @literal through the request entry on DuckDB:
the rows are those written by hand, the records of the step say what it
did, and what fails is reported where the user wrote it."""

import pytest

from meta_support import local_registry, request
from sql_support import duckdb_rows
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.layout_settings import FORMAT_BEFORE_EXEC


@pytest.fixture(autouse=True)
def registry(tmp_path):
    with local_registry(tmp_path / "registry.db") as store:
        yield store


def rows(query):
    return duckdb_rows(request(query)["query_sql"])


def test_constants_are_evaluated_once_and_written_into_the_text():
    level = request("CONST col := 'amount', rate := 2;\n"
                    "WITH amount := INPUT(BIGINT) SELECT @echo(col) AS a, @literal(col) AS b, @literal(rate * 3) AS c\n"
                    "FOR amount := BIND_SQL(SELECT i AS amount FROM range(1, 3) t(i))")
    assert duckdb_rows(level["query_sql"]) == [(1, "amount", 6), (2, "amount", 6)]
    record = level["query_meta_transformation"]
    assert list(record) == ["original_query", "cleaned_query", "query_after_const", "query_after_asterisk",
                            "query_after_bind_keyset", "const_values"]
    assert record["query_after_const"] == ("WITH AMOUNT := INPUT(BIGINT) SELECT amount AS A, 'amount' AS B, 6 AS C\n"
                                           "FOR AMOUNT := BIND_SQL(SELECT I AS AMOUNT FROM RANGE(1, 3) T(I))")
    assert record["query_after_bind_keyset"] == record["query_after_const"]
    assert record["const_values"] == {"COL": "amount", "RATE": 2}
    # One nested request evaluated everything.
    assert [name for name in level["step_index"] if "meta_evaluation" in name] == [
        "default.meta_evaluation", "default.meta_evaluation.meta_evaluation"]  # the request and its fetch
    # The nested request did not run the step again.
    assert not {"metaprogramming_debug", "query_meta_transformation"} & set(level["step_index"]["default.meta_evaluation"])


def test_thresholds_of_a_const_block_serve_several_features():
    query = """CONST low := 10, high := 20;
        WITH v := INPUT(BIGINT)
        SELECT v, v >= @literal(low) AS above_low, v >= @literal(high) AS above_high,
            EVAL_CONST('high - low', TYPE 'BIGINT') AS span
        FOR v := BIND_SQL(SELECT i AS v FROM range(5, 30, 10) t(i))"""
    assert rows(query) == [(5, False, False, 10), (15, True, False, 10), (25, True, True, 10)]


def test_a_literal_of_a_computed_date():
    query = """CONST start := DATE '2024-01-31';
        WITH d := INPUT(DATE)
        SELECT d, d >= @literal(CAST(DATE_ADD(CAST(start AS TIMESTAMP), 'month', 1) AS DATE)) AS due
        FOR d := BIND_SQL(SELECT CAST(DATE '2024-02-27' + INTERVAL (i * 2) DAY AS DATE) AS d FROM range(0, 3) t(i))"""
    level = request(query)
    assert "DATE '2024-02-29' AS DUE" in level["query_meta_transformation"]["query_after_const"]
    got = duckdb_rows(level["query_sql"])
    assert [(d.isoformat(), due) for d, due in got] == [("2024-02-27", False), ("2024-02-29", True),
                                                        ("2024-03-02", True)]


@pytest.mark.parametrize("query, expected", [
    # The evaluation query is not run through the step again.
    ("CONST my_const := 1; SELECT @literal(my_const) AS x", [(1,)]),
    # Quoted texts and words that hold CONST, WITH or a semicolon stay whole.
    ("CONST sep := ';', tbl := 'withdrawals', t := 'a  --  b'; SELECT @literal(sep) AS s, @literal(tbl) AS w, "
     "@literal(t) AS t", [(";", "withdrawals", "a  --  b")]),
    ("SELECT 'the const value; ok' AS s", [("the const value; ok",)]),
    ("WITH is_const := TRUE SELECT is_const", [(True,)]),
    # A token in a comment or a quoted text is not one; a product is no feature list.
    ("-- note @literal(foo)\nSELECT '@echo(x)' AS s", [("@echo(x)",)]),
    ("WITH price := 2, tax := 1 SELECT price*(1+tax) AS p", [(4,)]),
    # A ";" after white space ends the CONST block too.
    ("CONST a := 1 ;\nSELECT @literal(a) + 1 AS b", [(2,)]),
    ("CONST r := ROW(1 AS a, 'q' AS b), n := NULL; SELECT @literal(r) AS r, @literal(n) AS n",
     [({"a": 1, "b": "q"}, None)]),
    ("CONST r := ARRAY[ROW(1 AS a, NULL AS b)]; SELECT @literal(r) AS r", [([{"a": 1, "b": None}],)]),
])
def test_requests_with_metaprogramming(query, expected):
    assert rows(query) == expected


@pytest.mark.parametrize("query, code, entry, line, column", [
    ("CONST a := 1,\n  b := READ_CSV('/etc/passwd'); SELECT @literal(a) AS x",
     "INTERNAL-NESTED-QUERY-FAILED", "the CONST entry B := READ_CSV('/etc/passwd') at line 2, column 2", 2, 2),
    ("CONST a := 1, b := CAST('x' AS BIGINT), c := 3;\nSELECT @literal(a) AS x",
     "META-QUERY-EVALUATION-FAILED", "the CONST entry B := CAST('x' AS BIGINT) at line 1, column 14", 1, 14),
    ("CONST a := 1;\nSELECT @literal(a) AS x,\n    @echo(a + CAST('y' AS BIGINT)) AS y",
     "META-QUERY-EVALUATION-FAILED", "the token @ECHO(A + CAST('y' AS BIGINT)) at line 3, column 4", 3, 4),
    ("SELECT @echo(missing) AS y", "INTERNAL-NESTED-QUERY-FAILED", "the token @ECHO(MISSING) at line 1, column 7", 1, 7),
])
def test_a_failed_evaluation_names_the_entry_where_the_user_wrote_it(query, code, entry, line, column):
    with pytest.raises(UserException) as failed:
        request(query)
    assert failed.value.code == code
    assert failed.value.message.startswith(entry + " cannot be evaluated: ")
    assert [(at.line, at.column) for at in failed.value.location] == [(line, column)]
    # The failure of the evaluation itself stays attached.
    assert failed.value.__cause__.code == code


@pytest.mark.parametrize("query, line, column", [
    ("CONST a := 1,\n   b := 2;\nSELECT @literal(a) + FOO AS x", 3, 21),
    ("CONST c := 'x'; SELECT @echo(c) AS y, @literal(c) AS w, FOO AS z", 1, 56),
    ("CONST a := 'text';\n\nSELECT @literal(a) AS x,\n  1 +* 2 AS y", 4, 5),
    ("SELECT @echo('VL.S.A') AS x,\n  *(FEATURES LIKE 'NONE%') FOO", 2, 27),
])
def test_errors_after_the_step_are_placed_where_the_user_wrote_them(query, line, column):
    with pytest.raises(UserException) as refused:
        request(query)
    assert [(at.line, at.column) for at in refused.value.location][0] == (line, column)


def test_a_format_statement_keeps_const_blocks_and_literals_and_refuses_echo():
    (text,), = rows("FORMAT CONST c := 1, d := 'x' SELECT @literal(c) AS x, @literal(c + 1) AS y")
    assert text == "CONST\n    C := 1,\n    D := 'x'\nSELECT\n    X := @literal(C),\n    Y := @literal(C + 1);"
    # Its only metaprogramming an @echo: the substituted text is formatted.
    (text,), = rows("FORMAT SELECT @echo('1 + 1') AS y")
    assert text == "SELECT Y := 1 + 1;"
    with pytest.raises(UserException) as refused:
        request("FORMAT const c := 'x' SELECT @echo(c) AS y")
    assert refused.value.code == "FORMAT-ECHO-NOT-SUPPORTED"


def test_a_text_without_metaprogramming_is_parsed_as_written():
    with pytest.raises(UserException) as refused:
        request("SELECT 1 AS a,\n\n\n  FOO AS b")
    # The blank lines the step collapses in its own text still count.
    assert [(at.line, at.column) for at in refused.value.location] == [(4, 2)]
    level = request("SELECT 1 AS a\n\n")
    assert level["metaprogramming_debug"] == {"no_query": "No constants or tokens to process"}
    assert level["query_meta_transformation"]["query_after_bind_keyset"] == "SELECT 1 AS A"
    assert level["query_meta_transformation"]["const_values"] == {}


def test_a_query_with_metaprogramming_is_not_formatted_before_it_runs():
    FORMAT_BEFORE_EXEC.enabled = True
    try:
        level = request("CONST c := 2; SELECT @literal(c) AS x")
        assert "format_before_exec_original" not in level
        assert duckdb_rows(level["query_sql"]) == [(2,)]
        assert "format_before_exec_original" in request("SELECT 2 AS x")
    finally:
        FORMAT_BEFORE_EXEC.enabled = False
