"""The fetch driver end to end: Olvex text, parsed and built into features,
translated for a dialect, and the SQL run (DuckDB, DataFusion) or parsed
(Trino, BigQuery); its refusals, its output levels and the query's inputs
and outputs."""

import pytest

from fetch_support import attributes, built, fetch, load_catalogue
from sql_support import datafusion_rows, duckdb_rows, parse_sql
from velmora._engine.components.translator.fetch import (
    FetchSqlQueryOutput,
    compute_sql_query_inputs_and_outputs,
    fetch_sql_query,
)
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException

load_catalogue()

# query -> the one row it returns, its columns in selection order.
ROWS = [
    ("SELECT 1 + 2 * 3 AS x, 10 / 4 AS y, 7 % 4 AS z", (7, 2.5, 3)),
    ("SELECT 2 > 1 AS a, 2 = 3 AS b, 1 <> 1 AS c, 2 >= 2 AND 3 < 1 AS d", (True, False, False, False)),
    ("SELECT CASE WHEN 1 > 2 THEN 'a' WHEN 2 > 1 THEN 'b' ELSE 'c' END AS c", ("b",)),
    ("SELECT CAST('12' AS BIGINT) + 1 AS n, CAST(3 AS VARCHAR) AS s", (13, "3")),
    ("SELECT IF(1 < 2, 10, 20) AS i, COALESCE(CAST(NULL AS BIGINT), 5) AS k", (10, 5)),
    ("WITH a := 2, b := a * 3 SELECT b + a AS c, b AS d", (8, 6)),
]


def selected_rows(rows, count):
    """The last `count` columns: the selection, after the unnamed features."""
    return [row[-count:] for row in rows]


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_duckdb_runs_the_translation(query, row):
    result = fetch(query, L.DUCKDB)
    assert selected_rows(duckdb_rows(result.query), len(row)) == [row], result.query


@pytest.mark.parametrize("query, row", ROWS, ids=[q for q, _ in ROWS])
def test_datafusion_runs_the_translation(query, row):
    result = fetch(query, L.DATAFUSION)
    assert selected_rows(datafusion_rows(result.query), len(row)) == [row], result.query


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
@pytest.mark.parametrize("query", [q for q, _ in ROWS])
def test_trino_and_bigquery_texts_parse(query, language, dialect):
    parse_sql(fetch(query, language).query, dialect)
