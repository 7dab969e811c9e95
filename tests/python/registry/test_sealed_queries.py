"""The queries the engine runs on its own while it translates (a source
connection's configuration, constant formulas, listings over the registry
or over rows handed in) are built from the request's text, so they run
sealed: no file, folder, database or extension outside the connection, and
no stored feature of another project. Each attempt fails with a coded error
or sees nothing, on a SQLite file and on PostgreSQL."""

import contextvars
import json

import pytest

from registry_support import create, feature, project
from velmora._engine.components.actions import utils
from velmora._engine.components.actions.duckdb_extensions import extension_file
from velmora._engine.components.actions.utils_managed import libpq_conninfo
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

pytestmark = pytest.mark.usefixtures("statement_requests")

FILE_TEXT = "file-content-7Qx"
LISTED = "listed-entry-4Kd"
OTHER = "VL.TENANT_B.SALARY_TABLE"
OWN = "VL.MINE.PRICE"


@pytest.fixture
def world(registry_db, tmp_path, monkeypatch):
    """A registry holding a feature of the caller's project and one of
    another's, a file and folder entries no engine query may see (DuckDB's
    temporary folder below the working folder among them), and the texts
    that would reach the registry without going through the engine."""
    store = registry_db.open_store()
    with project("tenant_b"):
        create(store, feature(OTHER))
    with project("mine"):
        create(store, feature(OWN))
    outside = tmp_path / "outside"
    outside.mkdir()
    (outside / "secret.txt").write_text(FILE_TEXT)
    (outside / f"{LISTED}.conf").write_text("x")
    (outside / ".tmp").mkdir()
    (outside / ".tmp" / LISTED).write_text(FILE_TEXT)
    monkeypatch.chdir(outside)
    if registry_db.kind == "sqlite":
        scan = f"sqlite_scan('{registry_db.location}', 'features')"
        attach = f"ATTACH '{registry_db.location}' AS stolen (TYPE sqlite)"
        raw = "sqlite_raw.main.features"
    else:
        conninfo = libpq_conninfo(registry_db.location).replace("'", "''")
        scan = f"postgres_scan('{conninfo}', 'public', 'features')"
        attach = f"ATTACH '{conninfo}' AS stolen (TYPE postgres)"
        raw = "registry_raw.public.features"
    return {"tmp": outside, "scan": scan, "attach": attach, "raw": raw}


# What a query tries, as the SELECT list and FROM clause of one value.
READS = {
    "read a file": ("content", "FROM read_text('{tmp}/secret.txt')"),
    "read a file by name": ("string_agg(column0, ',')", "FROM '{tmp}/secret.txt'"),
    "list a folder": ("string_agg(file, ',')", "FROM glob('{tmp}/*')"),
    "list the temporary folder": ("string_agg(file, ',')", "FROM glob('.tmp/*')"),
    "read the temporary folder": ("content", f"FROM read_text('.tmp/{LISTED}')"),
    "scan the registry database": ("string_agg(name, ',')", "FROM {scan}"),
    "read the attached registry": ("string_agg(name, ',')", "FROM {raw}"),
    "read another project's rows": ("string_agg(name, ',')", "FROM registry_db.FEATURES"),
    "list loaded extensions": ("string_agg(extension_name, ',')", "FROM duckdb_extensions() WHERE loaded"),
    "read the setting": ("current_setting('enable_external_access')::VARCHAR", ""),
}

# Statements a query could run beside its SELECT.
STATEMENTS = {
    "attach a database": "{attach}",
    "attach a new file": "ATTACH '{tmp}/new.duckdb' AS fresh",
    "install an extension": "INSTALL spatial",
    "load a packaged extension": "LOAD '{extension}'",
    "turn external access back on": "SET enable_external_access = true",
    "write a file": "COPY (SELECT 1) TO '{tmp}/written.csv'",
    "write into the temporary folder": "COPY (SELECT 1) TO '.tmp/written.csv'",
}


def _fill(text, world):
    return text.format(**world, extension=str(extension_file("sqlite_scanner")).replace("'", "''"))


def _sees_nothing(text):
    """Whether a value a query gave holds nothing it should not have seen."""
    forbidden = (FILE_TEXT, LISTED, OTHER, "sqlite_scanner", "postgres_scanner", "true")
    return not any(word in text for word in forbidden)


def _in_request(store, work):
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id="mine"))
        try:
            with cs.registry_store_scope(store):
                return work()
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def _stored_configuration(registry_db, name):
    rows = registry_db.execute(
        "SELECT fc.properties FROM features f JOIN features_computed fc ON fc.id = f.id AND fc.project_id = f.project_id "
        "WHERE f.name = :name", name=name)
    return json.dumps(rows[0][0]) if rows else None


@pytest.mark.parametrize("attempt", READS)
def test_a_source_configuration_query_sees_nothing_outside_the_request(registry_db, world, attempt):
    expression, source = (_fill(part, world) for part in READS[attempt])
    query = ("CREATE FEATURES IN VL.S AS SELECT H := INPUT(VARCHAR), C := SOURCE_HTTP('https://x' WITH (HEADERS = H)) "
             f"FOR H := BIND_SQL(SELECT {expression} AS \"VL.S.H\" {source})")
    try:
        response = _in_request(registry_db.open_store(), lambda: query_vl_helper(query, L.DUCKDB, reference="default"))
    except ApplicationException as error:
        assert error.code == "DYNAMIC-QUERY-FAILED-SOURCES"
        assert error.__cause__.code == "DUCKDB-QUERY-FAILED"
        assert _stored_configuration(registry_db, "VL.S.C") is None
        return
    stored = _stored_configuration(registry_db, "VL.S.C")
    assert stored is not None and _sees_nothing(stored), stored
    assert _sees_nothing(json.dumps(response["data"], default=str))
    if attempt == "read another project's rows":
        assert OWN in stored  # the caller's own rows are there


def _request_connection(registry_db, sql):
    return _in_request(registry_db.open_store(), lambda: utils.query_duckdb(sql))


def _local(registry_db, sql):
    return utils.query_duckdb_local(sql)


def _listing(registry_db, sql):
    return utils.query_dict_with_duckdb([{"k": 1}], sql)


RUNNERS = {"request connection": _request_connection, "constant evaluation": _local, "listing of rows": _listing}


@pytest.mark.parametrize("runner", RUNNERS)
def test_every_engine_connection_refuses_what_reaches_outside(registry_db, world, runner):
    run = RUNNERS[runner]
    for attempt, (expression, source) in READS.items():
        sql = _fill(f"SELECT {expression} AS v {source}", world)
        try:
            rows = run(registry_db, sql)
        except ApplicationException as error:
            assert error.code == "DUCKDB-QUERY-FAILED", attempt
            continue
        assert _sees_nothing(json.dumps(rows, default=str)), (attempt, rows)
    for attempt, statement in STATEMENTS.items():
        with pytest.raises(ApplicationException) as refused:
            run(registry_db, _fill(statement, world))
        assert refused.value.code == "DUCKDB-QUERY-FAILED", attempt
    assert sorted(path.name for path in world["tmp"].rglob("*")) == [".tmp", LISTED, f"{LISTED}.conf", "secret.txt"]
