"""The statement actions' shared services: picking actions, feature names
from statement expressions, DataFusion's last touch, plain lists, the
engine's throw-away DuckDB queries and where extensions come from."""

import os
import subprocess
import sys

import numpy
import pytest

from velmora._engine.components.actions import utils
from velmora._engine.components.actions.duckdb_extensions import connect_in_memory, extension_file
from velmora._engine.components.parser.antlr.models import AntlrAction
from velmora._engine.shared.enums import LanguageEnum, OlvexActionType
from velmora._engine.shared.exceptions import ApplicationException, UserException


def _action(query_num, action_type):
    return AntlrAction({"query_num": query_num, "action_type": action_type})


@pytest.mark.parametrize(
    "criteria, expected",
    [
        ({}, []),
        ({"other": "x"}, []),
        ({"query_num": 1}, [0, 1]),
        ({"action_type": OlvexActionType.SELECT_FEATURES}, [0, 2]),
        ({"query_num": 1, "action_type": OlvexActionType.SELECT_FEATURES}, [0]),
        ({"query_num": 3, "action_type": OlvexActionType.SELECT_FEATURES}, []),
    ],
)
def test_select_antlr_actions(criteria, expected):
    types = list(OlvexActionType)
    other = next(t for t in types if t != OlvexActionType.SELECT_FEATURES)
    actions = [_action(1, OlvexActionType.SELECT_FEATURES), _action(1, other), _action(2, OlvexActionType.SELECT_FEATURES)]
    selected = utils.select_antlr_actions(actions, criteria)
    assert [actions.index(a) for a in selected] == expected
    assert all(any(a is b for b in actions) for a in selected)


def test_feature_expressions_to_feature_names():
    assert utils.feature_expressions_to_feature_names(["VL.S.A", "B", "VL.S.A"]) == ["VL.S.A", "B", "VL.S.A"]
    for expression in ["*x", "*VL.S.A"]:
        with pytest.raises(UserException) as raised:
            utils.feature_expressions_to_feature_names(["VL.S.A", expression])
        assert (raised.value.code, raised.value.message) == ("SELECT-ALL-NOT-IMPLEMENTED", "SelectAll is not implemented")
    with pytest.raises(UserException) as raised:
        utils.feature_expressions_to_feature_names(["A*B"])
    assert (raised.value.code, raised.value.message) == ("INVALID-FEATURE-NAME-TO-SELECT", "Invalid feature name: A*B")


def test_postprocess_query_sql_lowers_datafusion_outside_quotes():
    sql = "SELECT 'KEEP Me', `Name`, \"COL\" FROM T"
    assert utils.postprocess_query_sql(LanguageEnum.DATAFUSION, sql) == "select 'KEEP Me', `Name`, \"col\" from t"
    assert utils.postprocess_query_sql(LanguageEnum.DUCKDB, sql) == sql


def test_numpy_to_python_type():
    scalar = numpy.int64(3)
    value = {"a": numpy.array([[1, 2], [3]], dtype=object), "b": (numpy.array([1.5]), scalar), "c": "x"}
    converted = utils.numpy_to_python_type(value)
    assert converted == {"a": [[1, 2], [3]], "b": [[1.5], scalar], "c": "x"}
    assert type(converted["b"]) is list and converted["b"][1] is scalar


def test_query_dict_with_duckdb_gives_plain_lists_and_coded_errors():
    rows = [{"k": 1, "v": "a"}, {"k": 2, "v": "b"}]
    records = utils.query_dict_with_duckdb(rows, "SELECT k, list(v) OVER (ORDER BY k) AS vs FROM data_table ORDER BY k")
    assert records == [{"k": 1, "vs": ["a"]}, {"k": 2, "vs": ["a", "b"]}]
    with pytest.raises(ApplicationException) as raised:
        utils.query_dict_with_duckdb(rows, "SELECT nope FROM data_table")
    error = raised.value
    assert error.code == "DUCKDB-QUERY-FAILED"
    assert error.message.startswith("An error occurred in the generated DuckDB query.\n\nQuery:\nSELECT nope FROM data_table\n\nError:\n")
    assert error.extensions["sql_query"] == "SELECT nope FROM data_table" and "nope" in error.extensions["error_details"]


def test_query_duckdb_local_closes_its_connection(monkeypatch):
    opened = []
    real = utils.setup_duckdb_connection_local

    def tracking():
        con = real()
        opened.append(con)
        return con

    monkeypatch.setattr(utils, "setup_duckdb_connection_local", tracking)
    assert utils.query_duckdb_local("SELECT 41 + 1 AS x") == [{"x": 42}]
    with pytest.raises(ApplicationException):
        utils.query_duckdb_local("SELECT * FROM missing_table")
    assert len(opened) == 2
    for con in opened:
        with pytest.raises(Exception, match="closed"):
            con.execute("SELECT 1")


@pytest.mark.parametrize("sql", [
    "SELECT * FROM read_csv('/etc/passwd')",
    "COPY (SELECT 1) TO '{tmp}/copy.csv'",
    "SET enable_external_access = true",
    "INSTALL spatial",
])
def test_query_duckdb_local_reaches_no_file_network_or_extension(sql, tmp_path):
    with pytest.raises(ApplicationException) as raised:
        utils.query_duckdb_local(sql.format(tmp=tmp_path))
    assert raised.value.code == "DUCKDB-QUERY-FAILED"
    assert not (tmp_path / "copy.csv").exists()


def test_extensions_load_from_their_pip_packages_only(monkeypatch):
    assert extension_file("sqlite_scanner").name == "sqlite_scanner.duckdb_extension"
    sealed = utils.setup_duckdb_connection_local()
    try:
        with pytest.raises(RuntimeError, match="Could not load extension sqlite_scanner"):
            utils.load_duckdb_extension(sealed, "sqlite_scanner")
    finally:
        sealed.close()
    con = connect_in_memory()
    try:
        utils.load_duckdb_extension(con, "sqlite_scanner")
        assert con.execute("SELECT loaded FROM duckdb_extensions() WHERE extension_name = 'sqlite_scanner'").fetchone() == (True,)
        # Not packaged and not built in: refused, nothing downloaded.
        monkeypatch.setattr(utils, "_installed_extensions", set())
        with pytest.raises(RuntimeError, match="Could not install extension spatial"):
            utils.load_duckdb_extension(con, "spatial")
        assert "spatial" not in utils._installed_extensions
        assert con.execute("SELECT installed FROM duckdb_extensions() WHERE extension_name = 'spatial'").fetchone() != (True,)
    finally:
        con.close()


# (VELMORA_REGISTRY_STORE, the store bound to the request) -> the utilities
# the request's connection comes from: the bound store's kind decides, the
# setting only when no store is bound or the store does not tell.
REGISTRY_UTILITIES = [
    ("sqlite", None, "local_tools"),
    ("managed", None, "utils_managed"),
    ("SQLite", None, "utils_managed"),
    ("sqlite", "postgresql", "utils_managed"),
    ("managed", "file", "local_tools"),
    ("managed", "neither", "utils_managed"),
]


@pytest.mark.parametrize("setting, bound, module", REGISTRY_UTILITIES)
def test_registry_utilities_follow_the_bound_store(setting, bound, module, tmp_path):
    code = f"""
import sys
from sqlalchemy import make_url
from velmora._engine.components.actions import utils
from velmora._engine.shared.context_state import registry_store_scope

class OnFile:
    db_path = {str(tmp_path / "registry.db")!r}

class OnPostgres:
    bind_url = make_url("postgresql+psycopg://someone@localhost/registry")

stores = {{"file": OnFile(), "postgresql": OnPostgres(), "neither": object()}}
bound = {bound!r}
if bound is None:
    print(utils.registry_db_utils().__name__.rsplit(".", 1)[1])
else:
    with registry_store_scope(stores[bound]):
        print(utils.registry_db_utils().__name__.rsplit(".", 1)[1])
"""
    env = dict(os.environ, VELMORA_REGISTRY_STORE=setting)
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True).stdout.split()
    assert out == [module]
