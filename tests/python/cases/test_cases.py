"""Every case file of tests/cases, through the request entry: the SQL of each
dialect matches its snapshot, DuckDB and DataFusion return the expected rows,
Trino and BigQuery SQL parses in SQLGlot, refusals carry their code, message
and position.

VELMORA_UPDATE_CASES=1 rewrites the SQL snapshots instead of comparing them;
review the diff before committing it.
"""

import contextvars
import decimal
import math
import os

import pytest

from sql_support import datafusion_host_context, datafusion_rows, parse_sql
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

from case_files import all_cases
from velmora.cli import load_catalogue, sql_outputs

UPDATE = os.environ.get("VELMORA_UPDATE_CASES") == "1"
load_catalogue()
CASES = all_cases()
RUNS = [pytest.param(case, dialect, id=f"{case.name}-{dialect}") for case in CASES for dialect in case.dialects]


@pytest.fixture(scope="module")
def store(tmp_path_factory):
    store = SQLiteRegistryStore(tmp_path_factory.mktemp("cases") / "registry.db")
    yield store
    store.close()


def translate(store, text, dialect):
    def run():
        cv_user_context.set(IdentityScope(id="cases", project_id="cases"))
        with registry_store_scope(store):
            try:
                return sql_outputs(query_vl_helper(text, LanguageEnum[dialect.upper()], reference="default"))
            finally:
                reset_context_state()

    return contextvars.copy_context().run(run)


def same_value(got, want):
    # A decimal given as a JSON text is compared digit for digit.
    if isinstance(got, decimal.Decimal) and isinstance(want, str):
        return str(got) == want
    if isinstance(want, float) and math.isnan(want):
        return got is not None and math.isnan(float(got))
    if isinstance(got, decimal.Decimal):
        got = float(got)
    if isinstance(want, float) or isinstance(got, float):
        return got is not None and want is not None and math.isclose(float(got), float(want), rel_tol=1e-9)
    return got == want


def expected_rows(case):
    if case.expected_sql is None:
        return [tuple(row) for row in case.rows]
    import duckdb

    con = duckdb.connect()
    try:
        return con.execute(case.expected_sql).fetchall()
    finally:
        con.close()


def assert_rows(got, case):
    want = expected_rows(case)
    if case.expected_sql is not None:
        got, want = sorted(got, key=repr), sorted(want, key=repr)
    assert len(got) == len(want), (got, want)
    for got_row, want_row in zip(got, want):
        assert len(got_row) == len(want_row) and all(map(same_value, got_row, want_row)), (got_row, want_row)


@pytest.mark.parametrize("case,dialect", RUNS)
def test_case(case, dialect, store):
    if case.error:
        with pytest.raises(Exception) as caught:
            translate(store, case.text, dialect)
        error = caught.value
        assert getattr(error, "code", None) == case.error["code"], repr(error)
        if case.error["message"]:
            assert case.error["message"] in error.message
        if case.error["position"]:
            location = error.location[0]
            assert (location.line, location.column) == case.error["position"]
        return

    sqls = translate(store, case.text, dialect)
    assert sqls, "the request answered with no SQL"
    sql = sqls[-1]
    snapshot = case.snapshot_path(dialect)
    if UPDATE:
        snapshot.parent.mkdir(exist_ok=True)
        snapshot.write_text(sql.rstrip() + "\n", encoding="utf-8")
    else:
        assert snapshot.exists(), f"no snapshot {snapshot.name}: run with VELMORA_UPDATE_CASES=1 and review it"
        assert sql.rstrip() + "\n" == snapshot.read_text(encoding="utf-8"), f"SQL differs from {snapshot.name}"

    if dialect == "duckdb":
        import duckdb

        con = duckdb.connect()
        try:
            result = con.execute(sql)
            if case.columns is not None:
                assert [d[0] for d in result.description] == case.columns
            assert_rows(result.fetchall(), case)
        finally:
            con.close()
    elif dialect == "datafusion":
        assert_rows(datafusion_rows(sql, datafusion_host_context(sql)), case)
    else:
        parse_sql(sql, dialect)


@pytest.mark.parametrize("case", [case for case in CASES if case.check_sql], ids=lambda case: case.name)
def test_a_plain_query_written_by_hand_gives_the_rows_of_the_case(case):
    import duckdb

    con = duckdb.connect()
    try:
        assert_rows(con.execute(case.check_sql).fetchall(), case)
    finally:
        con.close()


def test_case_files_are_well_formed():
    assert CASES, "no case files found"
    for case in CASES:
        assert set(case.dialects) <= {"duckdb", "datafusion", "trino", "bigquery"}, case.name
        if case.rows is not None and case.columns is not None:
            assert all(len(row) == len(case.columns) for row in case.rows), case.name
