"""Deterministic draws: the hash globals against the MD5 computation done in
Python, the entries' SQL run on DuckDB (and DataFusion with the host's
hash01 function), Trino and BigQuery texts through SQLGlot."""

import hashlib
import math

import datafusion
import pyarrow as pa
import pytest
from catalogue_render import Arg, array_arg, render
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.business import simulations
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.jinja import TemplateCompiled, jinja_env

KEYS = ["a", "user_1", "", "éà ü", "X_user_1"]


def expected_hash(key: str) -> float:
    return int(hashlib.md5(key.encode()).hexdigest()[:15], 16) / 2**60


def quoted(key):
    return "'" + key.replace("'", "''") + "'"


def datafusion_with_hash01():
    """A DataFusion session with the scalar function hash01 that the executing
    engine provides."""
    ctx = datafusion.SessionContext()

    def hash01(keys):
        return pa.array([None if k is None else expected_hash(k) for k in keys.to_pylist()], pa.float64())

    ctx.register_udf(datafusion.udf(hash01, [pa.string()], pa.float64(), "immutable", name="hash01"))
    return ctx


def test_globals_are_installed_in_order():
    names = list(jinja_env.globals)
    assert names.index("generate_sql_uniform") < names.index("generate_sql_normal") < names.index("hash01")


@pytest.mark.parametrize("key", KEYS)
def test_hash01_duckdb_matches_md5(key):
    sql = simulations.hash01(L.DUCKDB, quoted(key))
    assert duckdb_rows("SELECT " + sql) == [(expected_hash(key),)]


def test_hash01_texts_per_dialect():
    assert simulations.hash01(L.DATAFUSION, "k") == "hash01(k)"
    assert simulations.hash01("DUCKDB", "k") == simulations.hash01(L.DUCKDB, "k")
    for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
        parse_sql("SELECT " + simulations.hash01(language, "'k'"), dialect)


@pytest.mark.parametrize("language", [L.SQL, L.SNOWFLAKE, L.OLVEX])
def test_hash01_refuses_other_dialects(language):
    for call in (
        lambda: simulations.hash01(language, "'k'"),
        lambda: simulations.generate_sql_uniform(language, "'k'", 0, 1),
        lambda: simulations.generate_sql_normal(language, "'k'", 0, 1, 0, 1),
    ):
        with pytest.raises(ApplicationException) as error:
            call()
        assert error.value.code == "HASH01-LANGUAGE-NON-SUPPORTED"
        assert error.value.message == f"Unsupported language: LanguageEnum.{language.name}"


def test_uniform_text_and_values():
    text = simulations.generate_sql_uniform(L.DUCKDB, "'k'", 0, 1)
    assert text == "(0 + (1 - 0) * " + simulations.hash01(L.DUCKDB, "'k'") + ")"
    for key in KEYS:
        sql = simulations.generate_sql_uniform(L.DUCKDB, quoted(key), 10, 20)
        [(value,)] = duckdb_rows("SELECT " + sql)
        assert value == pytest.approx(10 + 10 * expected_hash(key))
        assert 10 <= value < 20


def expected_normal(key, mean, stdev, lower, upper):
    u1, u2 = expected_hash("X_" + key), expected_hash("Y_" + key)
    draw = mean + stdev * math.sqrt(-2 * math.log(u1)) * math.sin(2 * math.pi * u2)
    return max(lower, min(upper, draw))


@pytest.mark.parametrize(
    "mean, stdev, lower, upper",
    [(10, 2, 0, 20), (10, 2, 9.5, 10.5), (10, 0, 0, 20), (10, 0, 30, 20), (-5, 3, -100, 100)],
)
def test_normal_draws_duckdb_and_datafusion(mean, stdev, lower, upper):
    ctx = datafusion_with_hash01()
    for key in KEYS[:3]:
        want = expected_normal(key, mean, stdev, lower, upper)
        [(duck,)] = duckdb_rows("SELECT " + simulations.generate_sql_normal(L.DUCKDB, quoted(key), mean, stdev, lower, upper))
        sql = simulations.generate_sql_normal(L.DATAFUSION, quoted(key), mean, stdev, lower, upper)
        [(fusion,)] = datafusion_rows(f"SELECT {sql} AS v", ctx)
        assert duck == pytest.approx(want) and fusion == pytest.approx(want)


def test_globals_render_inside_templates():
    rendered = TemplateCompiled("{{ hash01(language, k) }}|{{ generate_sql_uniform(language, k, 0, 1) }}").render(
        language=L.DATAFUSION, k="x"
    )
    assert rendered == "hash01(x)|(0 + (1 - 0) * hash01(x))"


def entry_sql(builder, language, args, output_type=None):
    templates = builder().templates
    return render(templates.get(language, templates[L.SQL]), language, args, output_type)


@pytest.mark.parametrize("probability, expected", [("0", False), ("1", True)])
def test_sample_bool_bounds(probability, expected):
    for key in KEYS:
        sql = entry_sql(simulations.probability_to_event_function, L.DUCKDB,
                        {"hashing_key": Arg(quoted(key)), "probability": Arg(probability)})
        assert duckdb_rows("SELECT " + sql) == [(expected,)]


def test_sample_entries_on_duckdb_and_datafusion():
    ctx = datafusion_with_hash01()
    key = "user_1"
    cases = [
        (simulations.hash01_function, {}, expected_hash(key)),
        (simulations.pick_in_uniform_distribution_function, {"lower": Arg("2"), "upper": Arg("4")},
         2 + 2 * expected_hash(key)),
        (simulations.pick_in_normal_distribution_function,
         {"mean": Arg("1"), "stdev": Arg("0.5"), "lower": Arg("0"), "upper": Arg("3")},
         expected_normal(key, 1, 0.5, 0, 3)),
        (simulations.probability_to_event_function, {"probability": Arg("0.5")}, expected_hash(key) < 0.5),
    ]
    for builder, args, want in cases:
        args = {"hashing_key": Arg(quoted(key)), **args}
        [(duck,)] = duckdb_rows("SELECT " + entry_sql(builder, L.DUCKDB, args))
        [(fusion,)] = datafusion_rows(f"SELECT {entry_sql(builder, L.DATAFUSION, args)} AS v", ctx)
        assert duck == pytest.approx(want) and fusion == pytest.approx(want)
        for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
            parse_sql("SELECT " + entry_sql(builder, language, args), dialect)


def sample_value_args(key, values, proportions):
    return {
        "hashing_key": Arg(quoted(key)),
        "values": array_arg(*(Arg(quoted(v)) for v in values)),
        "proportions": Arg("[" + ", ".join(map(str, proportions)) + "]", values=list(proportions)),
    }


def chosen(key, values, proportions):
    """The weighted choice worked out by hand: the first value whose running
    sum of proportions exceeds u * S."""
    u, running = expected_hash(key), 0
    for value, proportion in zip(values, proportions):
        running += proportion
        if u * sum(proportions) < running:
            return value
    return None


@pytest.mark.parametrize(
    "values, proportions",
    [(["a", "b"], [1, 1]), (["a", "b", "c"], [0.2, 0.3, 0.5]), (["a", "b"], [0, 0]), (["a"], [1, 3]),
     (["a", "b", "c"], [1, 1])],
)
def test_sample_value_weighted_choice(values, proportions):
    keys = [f"k{i}" for i in range(40)]
    ctx = datafusion_with_hash01()
    for key in keys:
        args = sample_value_args(key, values, proportions)
        want = chosen(key, values, proportions)
        assert duckdb_rows("SELECT " + entry_sql(simulations.pick_value_function, L.DUCKDB, args)) == [(want,)]
        sql = entry_sql(simulations.pick_value_function, L.DATAFUSION, args)
        assert datafusion_rows(f"SELECT {sql} AS v", ctx) == [(want,)]
    if proportions == [0, 0]:
        assert all(chosen(k, values, proportions) is None for k in keys)


ROLLOUT_TIMES = {"time_0pc": Arg("TIMESTAMP '2024-01-01'"), "time_100pc": Arg("TIMESTAMP '2024-01-11'")}


@pytest.mark.parametrize(
    "time_ref, power, chunks, threshold",
    [
        ("2023-12-31", None, None, 0),
        ("2024-01-01", None, None, 1 / 11),
        ("2024-01-06", None, None, 6 / 11),
        ("2024-01-06", "2", None, 3 / 11),
        ("2024-01-06", None, "4", 3 / 5),
        ("2024-01-10 23:59:59", None, None, 10 / 11),
        ("2024-01-11", None, None, 1),
        ("2025-01-01", "3", "2", 1),
    ],
)
def test_gradual_rollout_thresholds(time_ref, power, chunks, threshold):
    args = {"hashing_key": Arg("'k'"), "time_ref": Arg(f"TIMESTAMP '{time_ref}'"), **ROLLOUT_TIMES}
    if power:
        args["power"] = Arg(power)
    if chunks:
        args["chunks"] = Arg(chunks)
    sql = entry_sql(simulations.gradual_roolout_function, L.DUCKDB, args)
    hash_sql, threshold_sql = sql.split(" < ", 1)
    assert duckdb_rows("SELECT " + threshold_sql) == [(pytest.approx(threshold),)]
    assert duckdb_rows("SELECT " + sql) == [(expected_hash("k") < threshold,)]


def test_gradual_rollout_writes_for_duckdb_only():
    templates = simulations.gradual_roolout_function().templates
    assert set(templates) == {L.SQL, L.DUCKDB}
    assert templates[L.SQL].source.startswith("[***")
