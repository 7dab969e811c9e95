"""Every worked example of every registered catalogue entry, sent through the
engine's entry as a request (`SELECT <call> AS x`), and the SQL run on DuckDB
against the documented output;
the DataFusion translation run on DataFusion for entries with a DataFusion
template; the Trino and BigQuery translations parsed by SQLGlot.

An example that needs a piece not installed yet is listed in `REFUSED` with
the code the engine refuses it with, and asserted as that refusal: once the
piece lands the test fails and the table must shrink. Faults of other areas
are listed in `FAULTS` and asserted as failing, the same way."""

import contextvars
import datetime
import importlib
import math
import re

import pytest

import velmora._engine.components.translator.functions as catalogue
from catalogue_support import examples_of
from sql_support import datafusion_host_context, datafusion_rows, duckdb_rows, parse_sql
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.translator.functions._declared import catalogue_modules
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import RestrictionEnum
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

for _module in catalogue_modules():
    importlib.import_module(f"{catalogue.__name__}.{_module}")


def translate(call, language):
    """The SQL of one example's call for `language`, through the engine's
    entry as a host sends a request. Each runs in a context of its own, as a
    request does, so a refused translation leaves no output level behind."""
    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(f"SELECT {call} AS x", language, reference="default")
        return response["data"][response["reference"]]["query_sql"]

    return contextvars.copy_context().run(request)


def collect():
    registry = get_global_function_registry()
    entries = list(registry.get_all_functions().items()) + list(registry.operators.items())
    seen, cases = set(), []
    for name, config in entries:
        for example in examples_of(config):
            if (name, example.call) not in seen:
                seen.add((name, example.call))
                cases.append(pytest.param(name, config, example, id=f"{name}: {example.call}"))
    return cases


CASES = collect()

# (entry, call) -> the code the engine refuses the example with, until the
# piece it needs is installed.
REFUSED = {
}

# Entries that a rewrite replaces before any template is written: their own
# templates tell nothing of the dialects that write them.
REWRITTEN = {"TRANSFORM", "TRANSFORM_U", "TRANSFORM_C"}

_ZIPPED_SUM = ("TRANSFORM(ZIP(ARRAY[1, 2, 3] AS value) USING (SELECT sum(value) FILTER (WHERE value > 1) as "
               "sum_value) METHOD CORRELATED)")
# (entry, call, language) -> the code a dialect refuses the example with.
DIALECT_REFUSED = {
    # METHOD CORRELATED is written for DuckDB and Trino only.
    ("TRANSFORM_C", _ZIPPED_SUM, L.DATAFUSION): "TRANSFORM-NOT-IMPLEMENTED",
    ("TRANSFORM_C", _ZIPPED_SUM, L.BIGQUERY): "TRANSFORM-NOT-IMPLEMENTED",
    # BigQuery lists whole matches only.
    ("REGEX_EXTRACT_ALL", "REGEX_EXTRACT_ALL('a1b2c3', '([a-z])([0-9])', 1)", L.BIGQUERY):
        "REGEX-EXTRACT-ALL-GROUP-NOT-SUPPORTED",
}

# (entry, call, engine) -> why the engine's result is wrong and the error that
# shows it, for faults that belong to other areas: asserted as failing with
# that error, so a repair (or another fault) shows here.
FAULTS: dict = {}


# Entries whose DataFusion SQL calls a function that the DataFusion engine
# executing the queries provides, outside this system; plain DataFusion lacks
# it, so the walk checks that the translation calls it by name. The JSON
# functions it must provide are stood in for by the UDFs of
# sql_support.datafusion_host_context, and those examples run.
HOST_FUNCTIONS = {"ARRAY_MERGE_OP": "ZIP_MERGE"}


def fault(request, name, example, engine):
    known = FAULTS.get((name, example.call, engine))
    if known:
        reason, error = known
        request.applymarker(pytest.mark.xfail(reason=reason, raises=error, strict=True))


def shown(value):
    """A value as the examples write nested output: {a: 1, b: x}, [..], NULL, true."""
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {shown(v)}" for k, v in value.items()) + "}"
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(shown(v) for v in value) + "]"
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    return str(value)


def interval_matches(sql, text, rows):
    """Whether the one value of `sql` is the interval that `text` writes
    ("3 mons", "2 hours 30 mins"), compared by the engine itself: the two
    engines hand intervals to Python in forms that lose months."""
    return only_value(rows(f'SELECT "X" = CAST(\'{text}\' AS INTERVAL) FROM ({sql}) AS t'))


_NULL_WORD = re.compile(r"\bnull\b", re.IGNORECASE)


def assert_documented(actual, out, where):
    text, kind, _ = out
    # The examples write a NULL as null or NULL, and an empty text as (empty).
    text = _NULL_WORD.sub("NULL", text)
    if kind == T.VARCHAR and text == "(empty)":
        text = ""
    if text == "NULL":
        assert actual is None, where
    elif kind in (T.DOUBLE, T.FLOAT, T.DECIMAL) and not isinstance(actual, (dict, list, str)):
        expected = float(text)  # reads nan and inf too
        assert actual is not None, where
        actual = float(actual)
        if math.isnan(expected):
            assert math.isnan(actual), where
        else:
            assert math.isclose(actual, expected, rel_tol=1e-9, abs_tol=1e-12), where
    elif kind == T.BOOLEAN:
        assert shown(actual) == text.lower(), where
    elif kind == T.BIGINT and not isinstance(actual, str):
        assert actual == int(text), where
    else:
        assert shown(actual) == text, where


def only_value(rows):
    assert len(rows) == 1
    return rows[0][-1]


def refused_with(call, language):
    with pytest.raises((ApplicationException, UserException)) as caught:
        translate(call, language)
    return caught.value.code


def refusal(config, language):
    """The code the entry is refused with in `language`, or None when it has
    a template there: NOT_SUPPORTED fails early, no template at all is not
    found."""
    if not hasattr(config, "templates"):  # an operator renders through its function
        registry, base = get_global_function_registry(), config.name.removesuffix("_OP")
        config = registry.get_function(base + "_FN") or registry.get_function(base)
    templates = config.templates
    template = templates.get(language, templates.get(L.SQL))
    if template is None:
        return "JEXPR-CANNOT-FIND-TEMPLATE"
    return "EARLY-SQL-EVALUATION-FAILURE" if template == NOT_SUPPORTED else None


_CALLED = re.compile(r"\b([A-Z][A-Z0-9_]*)\(")


def call_refusal(name, config, call, language):
    """The refusal of the example's call in `language`: its own entry's, or
    the early failure of an entry it calls inside that the dialect cannot
    write (PARSE_DURATION within TO_MILLISECONDS). Entries without a
    template of their own inside a call (TRANSFORM, ZIP) are rewritten
    before any SQL is written."""
    if name not in REWRITTEN and (code := refusal(config, language)) is not None:
        return code
    registry = get_global_function_registry()
    for called in _CALLED.findall(call):
        found = registry.get_function(called) if called != name else None
        if found is not None and refusal(found, language) == "EARLY-SQL-EVALUATION-FAILURE":
            return "EARLY-SQL-EVALUATION-FAILURE"
    return None


def test_the_walk_finds_the_examples():
    assert len(CASES) > 300
    walked = {(p.values[0], p.values[2].call) for p in CASES}
    # A stale entry in either table fails here, not silently.
    assert set(REFUSED) <= walked
    assert {(name, call) for name, call, _ in DIALECT_REFUSED} <= walked
    assert {(name, call) for name, call, _ in FAULTS} <= walked


# The code a call is refused with off Trino when its example holds for Trino
# only: an argument the other dialects cannot write.
TRINO_ONLY_ARGUMENT = {"STRPOS": "STRPOS-INSTANCE-NOT-SUPPORTED", "SPLIT": "SPLIT-LIMIT-NOT-SUPPORTED"}



def trino_only(example):
    return RestrictionEnum.TRINO in example.restrictions


def walkable(request, name, example, language, *others):
    """The example's call, or None once its expected refusal is asserted (in
    `language` and the `others`, for an example that holds for Trino only)."""
    fault(request, name, example, language.name.lower())
    call = example.call
    if trino_only(example):
        # Parsed for Trino, refused elsewhere with the code of the argument.
        parse_sql(translate(call, L.TRINO), "trino")
        for refusing in (language, *others):
            assert refused_with(call, refusing) == TRINO_ONLY_ARGUMENT[name]
        return None
    if (name, example.call) not in REFUSED:
        return call
    assert refused_with(call, language) == REFUSED[(name, example.call)]
    return None


@pytest.mark.parametrize("name, config, example", CASES)
def test_example_runs_on_duckdb_with_the_documented_output(request, name, config, example):
    if (call := walkable(request, name, example, L.DUCKDB)) is None:
        return
    if (code := call_refusal(name, config, call, L.DUCKDB)) is not None:
        # An entry only Trino has: written there, refused here.
        parse_sql(translate(call, L.TRINO), "trino")
        assert refused_with(call, L.DUCKDB) == code
        return
    sql = translate(call, L.DUCKDB)
    if example.out[1] == T.INTERVAL:
        assert interval_matches(sql, example.out[0], duckdb_rows), f"{call}\n{sql}"
    else:
        assert_documented(only_value(duckdb_rows(sql)), example.out, f"{call}\n{sql}")


@pytest.mark.parametrize("name, config, example", CASES)
def test_example_runs_on_datafusion_and_parses_for_trino_and_bigquery(request, name, config, example):
    if (call := walkable(request, name, example, L.DATAFUSION, L.BIGQUERY)) is None:
        return
    for language, dialect in [(L.DATAFUSION, None), (L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        if (code := DIALECT_REFUSED.get((name, example.call, language), call_refusal(name, config, call, language))):
            # An entry the dialect lacks is refused, never written half-way.
            assert refused_with(call, language) == code
        elif dialect is None and name in HOST_FUNCTIONS:
            sql = translate(call, language)
            assert f"{HOST_FUNCTIONS[name]}(" in sql
            with pytest.raises(Exception, match=f"Invalid function '{HOST_FUNCTIONS[name].lower()}'"):
                datafusion_rows(sql)
        elif dialect is None:
            sql = translate(call, language)
            rows = lambda text: datafusion_rows(text, datafusion_host_context(text))  # noqa: E731
            if example.out[1] == T.INTERVAL:
                assert interval_matches(sql, example.out[0], rows), f"{call}\n{sql}"
            else:
                assert_documented(only_value(rows(sql)), example.out, f"{call}\n{sql}")
        else:
            parse_sql(translate(call, language), dialect)
