"""Compile and render times of the engine's template engine beside Jinja2's.

Renders representative templates of the system (plain-data SQL frames, a
catalogue template calling host functions, a SHOW statement template with
rows) with both engines over the same values and prints the mean time per
operation. No assertions: this shows speed, tests show correctness.

    .venv/bin/python bench/bench_templates.py
"""

import copy
import importlib.util
import json
import sys
import timeit
from pathlib import Path

import jinja2

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

from velmora._engine.components.parser.utils import remove_quotes  # noqa: E402
from velmora._engine.datamodel.expr_and_features.classes import (  # noqa: E402
    Expression,
    LocalFeatures,
    create_feature_or_raise,
)
from velmora._engine.datamodel.types.Type import deserialize_type  # noqa: E402
from velmora._engine.shared import jinja as engine  # noqa: E402
from velmora._engine.shared.enums import LanguageEnum  # noqa: E402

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


CASES = [
    ("values clause, 40 rows", VALUES_CLAUSE, plain_params),
    ("select frame, 5 sources x 6 columns", SELECT_FRAME, plain_params),
    ("SHOW listing (largest show template)", largest("show-"), lambda: template_world.params_for("bigquery_rows")),
    ("SQL writer frame (largest)", largest("sql_writers-"), lambda: template_world.params_for("duckdb_full")),
    ("catalogue function (largest)", largest("functions-"), lambda: template_world.params_for("duckdb_full")),
    ("catalogue one-liner", "CAST({{ jexpr(p('expr1')) }} + {{ jexpr(p('expr2')) }} AS {{ get_data_type_string(gt(identifier), language) }})",
     lambda: template_world.params_for("duckdb_full")),
    ("engine objects, 30 features", ENGINE_OBJECTS, engine_object_params),
]


def per_call(fn, budget=0.3):
    number, elapsed = 1, 0.0
    while True:
        elapsed = timeit.timeit(fn, number=number)
        if elapsed >= budget or number >= 1_000_000:
            return elapsed / number
        number *= 4


def native_render_time(compiled, params):
    """Seconds per rendering when the parameters are already engine values."""
    count = 1
    while True:
        seconds = engine._impl._time_renders(compiled._template, params, count)
        if seconds * count >= 0.2 or count >= 1_000_000:
            return seconds
        count *= 4


def host_work(oracle, text, params):
    """Seconds per rendering spent inside the host functions the parameters
    pass (template functions, not methods of host objects): the calls Jinja2
    makes, replayed alone. No engine can render such a template in less."""
    calls = []

    def recorder(fn):
        def record(*args, **kwargs):
            calls.append((fn, args, kwargs))
            return fn(*args, **kwargs)
        return record

    recorded = {k: recorder(v) if callable(v) and not isinstance(v, type) else v for k, v in params.items()}
    oracle.from_string(text).render(**copy.deepcopy(recorded))
    if not calls:
        return 0.0

    def replay():
        for fn, args, kwargs in calls:
            fn(*args, **kwargs)
    return per_call(replay)


def fmt(seconds):
    return f"{seconds * 1e6:10.1f} us"


def main():
    oracle = jinja2.Environment(loader=jinja2.BaseLoader(), auto_reload=False)
    oracle.globals.update(abs=abs, get_data_type_string=engine.get_data_type_string, remove_quotes=remove_quotes)
    print(f"{'template':40} {'op':22} {'engine':>13} {'Jinja2':>13} {'ratio':>7}")
    for name, text, make_params in CASES:
        params = make_params()
        ours = engine.TemplateCompiled(text)
        theirs = oracle.from_string(text)
        same = ours.render(**copy.deepcopy(params)) == theirs.render(**copy.deepcopy(params))
        native = native_render_time(ours, params)
        rows = [
            ("compile", lambda: engine.jinja_env.from_string(text), lambda: oracle.from_string(text)),
            ("construct (cached)", lambda: engine.TemplateCompiled(text), None),
            ("render from Python", lambda: ours.render(**params), lambda: theirs.render(**params)),
            ("render, native values", native, lambda: theirs.render(**params)),
        ]
        for op, mine, other in rows:
            a = mine if isinstance(mine, float) else per_call(mine)
            b = per_call(other) if other else None
            ratio = f"{b / a:6.1f}x" if b else ""
            print(f"{name[:40]:40} {op:22} {fmt(a)} {fmt(b) if b else '':>13} {ratio:>7}")
        host = host_work(oracle, text, params)
        if host:
            jinja = per_call(lambda: theirs.render(**params))
            print(f"{name[:40]:40} {'host functions alone':22} {fmt(host)} {fmt(jinja)} {jinja / host:6.1f}x")
        if not same:
            print(f"  ! outputs differ for {name}")
    print("\nratio = Jinja2 time / engine time (higher is faster for the engine)")
    print("'render from Python' includes turning the keyword values into engine values;")
    print("'render, native values' is what a native caller pays (host callables still run in Python).")
    print("'host functions alone' replays the template's calls of host functions without any template")
    print("engine: its ratio is the most any engine can reach on that template.")


if __name__ == "__main__":
    main()
