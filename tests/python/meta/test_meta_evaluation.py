"""The tokens take their values from the evaluation's result row: @echo as
raw text, @literal as a literal of the query language that reads back as the
same value and type; the constants of the row become the request's."""

import datetime
import decimal

import pytest

from velmora._engine.components.actions import utils
from velmora._engine.components.meta import meta
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.exceptions import ApplicationException, UserException


@pytest.mark.parametrize("text, row, replaced", [
    ("@literal(N)", {"N": "it's", "N_TYPE": "VARCHAR"}, "'it''s'"),
    ("@echo(N)", {"N": "it's", "N_TYPE": "VARCHAR"}, "it's"),
    # The right token is replaced first; the left one's positions stay valid.
    ("@echo(A) + @echo( B )", {"A": "x", "A_TYPE": "VARCHAR", "B": "yy", "B_TYPE": "VARCHAR"}, "x + yy"),
    ("@literal(X)", {"X": None, "X_TYPE": "UNSPECIFIED"}, "NULL"),
    ("@literal(X)", {"X": None, "X_TYPE": "BIGINT"}, "CAST(NULL AS BIGINT)"),
    ("@literal(X)", {"X": None, "X_TYPE": "VARCHAR"}, "CAST(NULL AS VARCHAR)"),
    ("@literal(X)", {"X": [1, None], "X_TYPE": "ARRAY<BIGINT>"}, "ARRAY[1, NULL]"),
    ("@literal(X)", {"X": datetime.date(2024, 2, 29), "X_TYPE": "DATE"}, "DATE '2024-02-29'"),
    ("@literal(X)", {"X": decimal.Decimal("1.50"), "X_TYPE": "DECIMAL(3,2)"}, "1.50"),
    ("@literal(X)", {"X": {"a": 1, "b": "q"}, "X_TYPE": "ROW<a BIGINT, b VARCHAR>"},
     "CAST(ROW(1, 'q') AS ROW<a BIGINT, b VARCHAR>)"),
    # A field that held NULL only has no type of the language: it is read as a text.
    ("@literal(X)", {"X": [{"a": None}], "X_TYPE": "ARRAY<ROW<a UNSPECIFIED>>"},
     "CAST(ARRAY[ROW(NULL)] AS ARRAY<ROW<a VARCHAR>>)"),
])
def test_tokens_are_replaced_by_their_values(text, row, replaced):
    assert meta.replace_at_tokens_with_results(f"SELECT {text} AS v", row) == f"SELECT {replaced} AS v"


@pytest.mark.parametrize("text, row, code, message", [
    ("@echo(X)", {}, "META-UNDEFINED-CONSTANT", "Undefined constant: X"),
    ("@literal( X )", {"X": 1}, "META-MISSING-TYPE-EVALUATION-RESULT",
     "Type information for X not found in evaluation results for @literal( X )"),
    ("@echo(RATE)", {"RATE": 2, "RATE_TYPE": "BIGINT"}, "META-ECHO-NOT-VARCHAR",
     "@echo(RATE) error: 2 is BIGINT, not VARCHAR"),
    ("@echo(S)", {"S": None, "S_TYPE": "VARCHAR"}, "META-ECHO-NULL",
     "@echo(S) error: the value is NULL; @echo inserts a text"),
])
def test_a_token_without_a_usable_value_is_refused(text, row, code, message):
    with pytest.raises(UserException) as refused:
        meta.replace_at_tokens_with_results(f"SELECT {text}", row)
    assert (refused.value.code, refused.value.message) == (code, message)


def test_the_row_gives_the_constants_and_the_record_of_the_step():
    asked = []

    def evaluate(query):
        asked.append(query)
        return {"A_TYPE": 1, "B": "v", "UNNAMED_1": 2, "B_TYPE": "VARCHAR", "C": 3}

    text = "CONST A_TYPE := 1, B := 'v', C := 3;\nSELECT @echo(B) AS é, @literal(B) AS y"
    final, constants = meta.process_text_with_evaluation_and_store_constants(text, evaluate)
    assert final == "SELECT v AS é, 'v' AS y"
    assert constants == {"B": "v", "C": 3}
    assert asked == ["WITH A_TYPE := 1, B := 'v', C := 3, B_TYPE := TYPEOF(B) SELECT A_TYPE, B, C, B_TYPE"]
    record = cs.get_output_data()["default"]["metaprogramming_debug"]
    assert list(record) == ["original_text", "const_blocks_found", "at_tokens_found", "processed_text",
                            "evaluation_query", "select_variables", "evaluation_results",
                            "const_values_extracted", "final_text"]
    assert record["const_blocks_found"] == [{"start": 0, "end": 36, "content": "A_TYPE := 1, B := 'v', C := 3"}]
    # Positions of the text received, in code points.
    assert record["at_tokens_found"] == [{"start": 44, "end": 52, "content": "B", "mode": "echo"},
                                         {"start": 59, "end": 70, "content": "B", "mode": "literal"}]
    assert record["final_text"] == final and record["const_values_extracted"] == constants


def test_a_text_with_nothing_to_evaluate_asks_nothing():
    def evaluate(query):
        raise AssertionError(query)

    assert meta.process_text_with_evaluation_and_store_constants("SELECT 1\n\n AS x", evaluate) == ("SELECT 1\n AS x", {})
    assert cs.get_output_data()["default"]["metaprogramming_debug"] == {"no_query": "No constants or tokens to process"}
    assert meta.process_text_with_evaluation("SELECT @echo(x", evaluate) == "SELECT @echo(x"


@pytest.mark.parametrize("rows, count", [([], 0), ([{"A": 1}, {"A": 2}], 2)])
def test_an_evaluation_of_other_than_one_row_fails(monkeypatch, rows, count):
    monkeypatch.setattr(utils, "query_duckdb_values", lambda sql: rows)
    with pytest.raises(ApplicationException) as failed:
        meta.evaluate_query("WITH A := 1 SELECT A")
    assert failed.value.code == "META-QUERY-EVALUATION-FAILED"
    assert failed.value.message.startswith("Meta query evaluation failed for query: /* START_OF_QUERY")
    assert failed.value.message.endswith(
        f"with error: ('META-QUERY-EVALUATION-UNEXPECTED-RESULT', 'Expected 1 row, got {count}')")


def test_the_evaluation_runs_on_duckdb_and_gives_duckdb_values():
    row = meta.evaluate_query("WITH A := DATE '2024-01-31', B := ARRAY[1.5, 2.25], C := 'x' SELECT A, B, C")
    assert row == {"A": datetime.date(2024, 1, 31), "B": [decimal.Decimal("1.50"), decimal.Decimal("2.25")], "C": "x"}
    # A second evaluation of the same request reads its own results.
    assert meta.evaluate_query("WITH A := 2 SELECT A") == {"A": 2}


def test_the_evaluation_reaches_no_file(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("file-content-3Zk")
    query = (f"WITH x := INPUT(VARCHAR) SELECT x "
             f"FOR x := BIND_SQL(SELECT content AS x FROM read_text('{secret}'))")
    with pytest.raises(ApplicationException) as refused:
        meta.evaluate_query(query)
    assert refused.value.code == "META-QUERY-EVALUATION-FAILED"
    assert "DUCKDB-QUERY-FAILED" in refused.value.message and "file-content-3Zk" not in refused.value.message
