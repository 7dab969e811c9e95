"""The engine's template output must be byte-identical to Jinja2's.

Every system template and every construct case is rendered by both engines
over the same values; outputs are compared exactly, and where Jinja2 fails
the engine must fail with an error of the same kind.
"""

import copy
import json
from pathlib import Path

import jinja2
import pytest

import template_world
from velmora._engine.components.parser.utils import remove_quotes
from velmora._engine.shared import jinja as engine
from velmora._engine.shared.enums import LanguageEnum

HERE = Path(__file__).parent
SYSTEM_TEMPLATES = json.loads((HERE / "system_templates.json").read_text(encoding="utf-8"))


def load_construct_cases():
    cases, name, lines = [], None, []
    for line in (HERE / "construct_cases.txt").read_text(encoding="utf-8").split("\n"):
        if line.startswith("### "):
            if name:
                cases.append({"id": name, "template": "\n".join(lines)})
            name, lines = line[4:].strip(), []
        else:
            lines.append(line)
    cases.append({"id": name, "template": "\n".join(lines).rstrip("\n")})
    return cases


CONSTRUCT_CASES = load_construct_cases()


def oracle_environment():
    env = jinja2.Environment(loader=jinja2.BaseLoader(), auto_reload=False)
    env.globals.update(abs=abs, get_data_type_string=engine.get_data_type_string, remove_quotes=remove_quotes)
    return env


ORACLE = oracle_environment()

# Error kinds that have the same meaning on both sides.
SAME_KIND = {
    "UndefinedError": engine.UndefinedError,
    "TemplateNotFound": engine.TemplateNotFound,
    "TemplateRuntimeError": engine.TemplateRuntimeError,
}


def render_both(text, params):
    """(Jinja2 output or exception, engine output or exception), each over its own copy of the values."""
    results = []
    for render in (lambda p: ORACLE.from_string(text).render(**p), lambda p: engine.TemplateCompiled(text).render(**p)):
        try:
            results.append(render(copy.deepcopy(params)))
        except Exception as error:  # noqa: BLE001 - compared below
            results.append(error)
    return results


def assert_same(expected, actual):
    if isinstance(expected, Exception):
        kind = SAME_KIND.get(type(expected).__name__, type(expected))
        assert isinstance(actual, Exception), f"Jinja2 raised {expected!r}, the engine rendered {actual!r}"
        assert isinstance(actual, kind), f"Jinja2 raised {expected!r}, the engine raised {actual!r}"
    else:
        assert not isinstance(actual, Exception), f"the engine raised {actual!r}; Jinja2 rendered {expected!r}"
        assert actual == expected


@pytest.mark.parametrize("case", SYSTEM_TEMPLATES, ids=[c["id"] for c in SYSTEM_TEMPLATES])
def test_system_template_renders_as_jinja2(case):
    rendered = 0
    for profile in template_world.PROFILES:
        expected, actual = render_both(case["template"], template_world.params_for(profile))
        assert_same(expected, actual)
        rendered += not isinstance(expected, Exception)
    assert rendered, "the corpus holds only templates that render under some profile"


class Described:
    """An object with attributes and methods, standing for an engine object."""

    def __init__(self, label, items=(), child=None):
        self.label = label
        self.items = list(items)
        self.child = child

    def describe(self, value, sep=":"):
        return f"{self.label}{sep}{value}"

    def count_items(self, values):
        return len(values) + len(self.items)

    def __repr__(self):
        return f"Described({self.label!r})"


def boom():
    raise ValueError("boom from a callable")


SHARED_TEXT_DICT = {"c": "v"}
SHARED_ROWS = [["p"], ["q"]]

CONSTRUCT_PARAMS = {
    "xs": [1, 2, 3],
    "d": {"a": 1, "b": 2},
    "s": "Hello",
    "n": None,
    "e": "",
    "f": 0.5,
    "pairs": [("k1", 1), ("k2", 2)],
    "nested_pairs": [((1, 2), 3), ((4, 5), 6)],
    "grid": [["a", "b"], ["c"]],
    "twice": [["a"]] * 2,  # one list reached twice
    "nested": {"inner": {"list": ["first", "second"]}},
    # Dicts of texts, alone or nested, and dicts that turn out to hold more.
    "aliases": {"s2": {"c2": "x", "c1": "\u00e4"}, "s1": {}, "s3": {"k": "v"}},
    "labels": {"b": "2", "a": "1"},
    "mixed": {"k": "v", "n": 1, "l": ["x"]},
    "keyed": {"a": "1", 2: "two"},
    "mixed_rows": [["a"], [], ["b", 1], ["c"]],
    "rows_twice": [SHARED_ROWS, SHARED_ROWS],  # one list of rows reached twice
    "rows_of_dicts": [{"id": "1"}, {"id": "2", "x": 3}, SHARED_TEXT_DICT, SHARED_TEXT_DICT],
    "shadow": {"items": "item-value", "keys": "keys-value"},
    "obj": Described("main", ["i1", "i2"], Described("kid")),
    "fn": lambda *args, **kwargs: f"{args}|{sorted(kwargs.items())}",
    "boom": boom,
    "language": LanguageEnum.BIGQUERY,
    "LanguageEnum": LanguageEnum,
}


# Jinja2 warns about the unknown escape sequence that one case uses on purpose.
@pytest.mark.filterwarnings("ignore:invalid escape sequence:DeprecationWarning")
@pytest.mark.parametrize("case", CONSTRUCT_CASES, ids=[c["id"] for c in CONSTRUCT_CASES])
def test_construct_renders_as_jinja2(case):
    params = dict(CONSTRUCT_PARAMS)
    if case["id"] == "parameters-hide-globals":
        params.update(abs="param-abs", range=[7])
    expected, actual = render_both(case["template"], params)
    assert_same(expected, actual)
