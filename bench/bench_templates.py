"""Compile and render times of the engine's template engine beside Jinja2's.

Renders representative templates of the system (plain-data SQL frames, the
plan display and catalogue templates over what the engine hands them, the
same over Python stand-ins whose functions run in the interpreter, a SHOW
statement template with rows) with both engines over the same values and
prints the mean time per operation, the best of several runs taken in turns
with Jinja2's. No assertions: this shows speed, tests show correctness.

    .venv/bin/python bench/bench_templates.py
"""

import importlib.util
import inspect
import json
import sys
import timeit
from pathlib import Path

import jinja2

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

import velmora.cli  # noqa: E402
from velmora._engine import _core  # noqa: E402
from velmora._engine.components.parser.utils import remove_quotes  # noqa: E402
from velmora._engine.components.translator import query as translator_query  # noqa: E402
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes  # noqa: E402
from velmora._engine.datamodel.expr_and_features.classes import (  # noqa: E402
    Expression,
    LocalFeatures,
    create_feature_or_raise,
)
from velmora._engine.datamodel.types.Type import deserialize_type  # noqa: E402
from velmora._engine.shared import jinja as engine  # noqa: E402
from velmora._engine.shared.enums import CteTypeEnum, LanguageEnum  # noqa: E402
from build_report import describe_build

velmora.cli.load_catalogue()

TEMPLATES_DIR = ROOT / "tests" / "python" / "shared" / "templates"
world_spec = importlib.util.spec_from_file_location("template_world", TEMPLATES_DIR / "template_world.py")
template_world = importlib.util.module_from_spec(world_spec)
world_spec.loader.exec_module(template_world)
CORPUS = {c["id"]: c["template"] for c in json.loads((TEMPLATES_DIR / "system_templates.json").read_text())}

VALUES_CLAUSE = (
    "(VALUES {% for row in rows %}({{ row | join(', ') }}){{ ', ' if not loop.last }}{% endfor %}) "
    "AS _source({{ column_names | join(', ') }})"
)
SELECT_FRAME = """
        SELECT
        {%- set all_columns = [] %}
        {%- for source, columns in column_aliases.items() %}
            {%- for column, alias in columns.items() %}
                {%- set _ = all_columns.append(source_prefix ~ source ~ '."' ~ column ~ '" AS "' ~ alias ~ '"') %}
            {%- endfor %}
        {%- endfor %}
        {{ all_columns|join(', ') }}
        FROM (
            {{ preprocessing['CONSTANTS'] }}
        ) {{ source_prefix }}CONSTANTS
        {% for source in sources %}
        {% if nature.get(source) == 'BINDING' %}
            CROSS JOIN ({{ preprocessing[source] }}) {{ source_prefix }}{{ source }}
        {% else %}
            LEFT JOIN LATERAL ({{ preprocessing[source] }}) {{ source_prefix }}{{ source }} ON {{ on_condition[source] }}
        {% endif %}
        {% endfor %}
    """


# Reads the attributes and calls the methods of the engine's own objects
# (features, expressions, types, the feature container), as the SQL writers do.
ENGINE_OBJECTS = """
        {%- for name, f in local_features.items() %}
        {{ name }} = {{ f.function }}(
            {%- for param, e in f.params.items() -%}
            {{ param }}: {{ e.get_value_str() if e.is_identifier() else e.value }}
            {{- ' ' ~ e.get_type(local_features=local_features).serialize(language) }}{{ ', ' if not loop.last }}
            {%- endfor -%}
        ) AS {{ f.feature_type.serialize(language, include_parameters=False) }}
        {%- if f.feature_type.is_row() %} ({% for field in f.feature_type.fields %}{{ field.name }}{{ ',' if not loop.last }}{% endfor %}){% endif %}
        {%- if f.feature_type.is_array() %} OF {{ f.feature_type.element_type }}{% endif %}
        {%- endfor %}
    """


def engine_object_params():
    types = [deserialize_type(t) for t in ("BIGINT", "DECIMAL(10,2)", "ROW<a INT, b VARCHAR>", "ARRAY<DATE>")]
    features = {}
    for i in range(30):
        params = {"a": Expression.Identifier(f"F{i - 1}" if i else "INPUT_A"), "b": Expression.LiteralBigint(i)}
        f = create_feature_or_raise(name=f"F{i}", function="ADD", params=params)
        f.feature_type = types[i % len(types)]
        features[f.name] = f
    return {"local_features": LocalFeatures(features), "language": LanguageEnum.TRINO}


def plan_display_params():
    """What the engine hands the plan display (the largest SQL writer
    template): its own feature container, plan stages and clauses, and its
    native pprint."""
    params = engine_object_params()
    names = list(params["local_features"].keys())
    stages = [
        translator_query.QueryPlanStage(layer=layer, layer_functions=["ADD"], cte_type=CteTypeEnum.STANDARD,
                                        fields_or_features_to_compute=names[layer * 10:(layer + 1) * 10],
                                        fields_or_features_to_report=names[:1])
        for layer in range(3)
    ]
    return {
        "query_attributes": QueryAttributes(where=Expression.Identifier("F3"), limit=Expression.LiteralBigint(10)),
        "local_features": params["local_features"],
        "local_features_specific": params["local_features"],
        "query_plan": stages,
        "pprint": _core.utils._pprint_template_function(),
    }


def catalogue_params():
    """What the engine hands a catalogue template written for one feature:
    its native p, ne, jexpr, gt and gto over the feature's own parameters,
    and its LanguageEnum."""
    params = {
        "array": Expression.Identifier("INPUT_ARR"), "start": Expression.LiteralBigint(-2),
        "length": Expression.LiteralBigint(3), "step": Expression.LiteralBigint(2),
        "expr1": Expression.Identifier("INPUT_A"), "expr2": Expression.LiteralBigint(7),
    }
    feature = create_feature_or_raise(name="RESULT", function="ADD", params=params)
    feature.feature_type = deserialize_type("ARRAY<BIGINT>")
    local_features = LocalFeatures({"RESULT": feature})
    functions = translator_query._q._catalogue_template_functions("RESULT", local_features, LanguageEnum.DUCKDB)
    return {**functions, "identifier": "RESULT", "language": LanguageEnum.DUCKDB, "local_features": local_features}


def largest(prefix):
    return max((t for k, t in CORPUS.items() if k.startswith(prefix)), key=len)


def plain_params():
    return {
        "rows": [[str(i), f"'name_{i}'", "NULL" if i % 3 else "1.5"] for i in range(40)],
        "column_names": ["id", "name", "score"],
        "column_aliases": {f"src{i}": {f"col{j}": f"alias_{i}_{j}" for j in range(6)} for i in range(5)},
        "sources": [f"src{i}" for i in range(5)],
        "preprocessing": {"CONSTANTS": "SELECT 1 AS k", **{f"src{i}": f"SELECT * FROM t{i}" for i in range(5)}},
        "nature": {f"src{i}": "BINDING" if i % 2 else "EXTERNAL" for i in range(5)},
        "on_condition": {f"src{i}": "TRUE" for i in range(5)},
        "source_prefix": "source_",
    }


ONE_LINER = "CAST({{ jexpr(p('expr1')) }} + {{ jexpr(p('expr2')) }} AS {{ get_data_type_string(gt(identifier), language) }})"

# The SQL writer frame and the catalogue templates come twice: over what the
# engine hands them (its objects and native functions), and over Python
# stand-ins whose functions run in the interpreter.
CASES = [
    ("values clause, 40 rows", VALUES_CLAUSE, plain_params),
    ("select frame, 5 sources x 6 columns", SELECT_FRAME, plain_params),
    ("SHOW listing (largest show template)", largest("show-"), lambda: template_world.params_for("bigquery_rows")),
    ("SQL writer frame (largest)", largest("sql_writers-"), plan_display_params),
    ("SQL writer frame, Python host", largest("sql_writers-"), lambda: template_world.params_for("duckdb_full")),
    ("catalogue function (largest)", largest("functions-"), catalogue_params),
    ("catalogue function, Python host", largest("functions-"), lambda: template_world.params_for("duckdb_full")),
    ("catalogue one-liner", ONE_LINER, catalogue_params),
    ("catalogue one-liner, Python host", ONE_LINER, lambda: template_world.params_for("duckdb_full")),
    ("engine objects, 30 features", ENGINE_OBJECTS, engine_object_params),
]


def fresh(value):
    """A copy of the plain data (which templates may change), sharing every
    other object."""
    if isinstance(value, dict):
        return {k: fresh(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return type(value)(fresh(v) for v in value)
    return value


# Each time is the best of REPEATS runs of at least BUDGET seconds: the
# machines this runs on are shared, and a run that another process slowed
# says nothing about either engine. The runs of the two engines on a row
# take turns, so that a spell of load slows both alike instead of one.
REPEATS = 5
BUDGET = 0.1


def calls_timer(fn):
    """Total seconds of `count` calls of fn."""
    return lambda count: timeit.timeit(fn, number=count)


def native_timer(compiled, params):
    """Total seconds of `count` renderings with the parameters already
    engine values (the cost a native caller pays)."""
    return lambda count: engine._impl._time_renders(compiled._template, params, count) * count


def calls_per_run(timer):
    """The smallest count, a power of four, that the timer takes BUDGET or more on."""
    count = 1
    while count < 1_000_000 and timer(count) < BUDGET:
        count *= 4
    return count


def best_per_call(*timers):
    """Seconds per call of each timer: the best of REPEATS runs, the timers' runs in turn."""
    counts = [calls_per_run(timer) for timer in timers]
    best = [float("inf")] * len(timers)
    for _ in range(REPEATS):
        for i, (timer, count) in enumerate(zip(timers, counts)):
            best[i] = min(best[i], timer(count) / count)
    return best


def per_call(fn):
    return best_per_call(calls_timer(fn))[0]


def host_work(oracle, text, params):
    """Seconds per rendering spent inside the Python functions the parameters
    pass (template functions, not methods of host objects nor the engine's
    native functions): the calls Jinja2 makes, replayed alone. No engine can
    render such a template in less."""
    calls = []

    def recorder(fn):
        def record(*args, **kwargs):
            calls.append((fn, args, kwargs))
            return fn(*args, **kwargs)
        return record

    recorded = {k: recorder(v) if inspect.isfunction(v) or inspect.ismethod(v) else v for k, v in params.items()}
    oracle.from_string(text).render(**fresh(recorded))
    if not calls:
        return 0.0

    def replay():
        for fn, args, kwargs in calls:
            fn(*args, **kwargs)
    return per_call(replay)


def fmt(seconds):
    return f"{seconds * 1e6:10.1f} us"


def main():
    print(describe_build())
    oracle = jinja2.Environment(loader=jinja2.BaseLoader(), auto_reload=False)
    oracle.globals.update(abs=abs, get_data_type_string=engine.get_data_type_string, remove_quotes=remove_quotes)
    print(f"{'template':40} {'op':22} {'engine':>13} {'Jinja2':>13} {'ratio':>7}")
    for name, text, make_params in CASES:
        params = make_params()
        # Jinja2 reads the host's own LanguageEnum class where the engine
        # hands its native one: the same members either way.
        oracle_params = {**params, "LanguageEnum": LanguageEnum} if "LanguageEnum" in params else params
        ours = engine.TemplateCompiled(text)
        theirs = oracle.from_string(text)
        same = ours.render(**fresh(params)) == theirs.render(**fresh(oracle_params))
        rows = [
            ("compile", calls_timer(lambda: engine.jinja_env.from_string(text)), lambda: oracle.from_string(text)),
            ("construct (cached)", calls_timer(lambda: engine.TemplateCompiled(text)), None),
            ("render from Python", calls_timer(lambda: ours.render(**params)), lambda: theirs.render(**oracle_params)),
            ("render, native values", native_timer(ours, params), lambda: theirs.render(**oracle_params)),
        ]
        for op, mine, other in rows:
            if other:
                a, b = best_per_call(mine, calls_timer(other))
            else:
                (a,), b = best_per_call(mine), None
            ratio = f"{b / a:6.1f}x" if b else ""
            print(f"{name[:40]:40} {op:22} {fmt(a)} {fmt(b) if b else '':>13} {ratio:>7}")
        host = host_work(oracle, text, oracle_params)
        if host:
            jinja = per_call(lambda: theirs.render(**oracle_params))
            print(f"{name[:40]:40} {'host functions alone':22} {fmt(host)} {fmt(jinja)} {jinja / host:6.1f}x")
        if not same:
            print(f"  ! outputs differ for {name}")
    print("\nratio = Jinja2 time / engine time (higher is faster for the engine)")
    print("'render from Python' includes turning the keyword values into engine values;")
    print("'render, native values' is what a native caller pays (host callables still run in Python);")
    print("like the engine's own requests, it renders holding the interpreter lock.")
    print("'host functions alone' replays the template's calls of host functions without any template")
    print("engine: its ratio is the most any engine can reach on that template.")


if __name__ == "__main__":
    main()
