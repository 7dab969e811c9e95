"""Rendering numeric catalogue entries over literal arguments, for the tests.

The query writer renders an entry's template with `jexpr`, `p`, `ne`, `gt`,
`gto` and `identifier` bound to the feature being written. Here those names
are bound to stand-ins: each argument is an `Arg` that knows the SQL text
`jexpr` writes for it and its type, and the call's own result type is given.
Templates are read through the registry's per-dialect readers, as the query
writer reads them.

`flat_call(text)` reads an example's call written as NAME(arg, ...) whose
arguments are literals or such calls (nested calls are rendered through
their own entries and typed by their signatures), the form most of the
catalogue's examples take; other forms (operators, method calls) need the
parser and give None.
"""

from __future__ import annotations

import re
from dataclasses import dataclass
from decimal import Decimal

from velmora._engine.components.registry import functions as templates_by_dialect
from velmora._engine.datamodel.functions.registry import get_function_config
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum

LANGUAGES = {
    "duckdb": LanguageEnum.DUCKDB,
    "trino": LanguageEnum.TRINO,
    "bigquery": LanguageEnum.BIGQUERY,
    "datafusion": LanguageEnum.DATAFUSION,
}


@dataclass(frozen=True)
class Arg:
    sql: str = ""
    type: str = "EMPTY"

    @property
    def empty(self):
        return self.type == "EMPTY"


EMPTY = Arg()


def big(n):
    return Arg(f"CAST({n} AS BIGINT)", "BIGINT")


def dbl(x):
    return Arg(f"CAST({x!r} AS DOUBLE)" if isinstance(x, float) else f"CAST({x} AS DOUBLE)", "DOUBLE")


def dec(text, width, scale):
    return Arg(f"CAST({text} AS DECIMAL({width}, {scale}))", f"DECIMAL({width}, {scale})")


def typed(sql, type_text):
    return Arg(sql, type_text)


NULL_DOUBLE = Arg("CAST(NULL AS DOUBLE)", "DOUBLE")
NULL_BIGINT = Arg("CAST(NULL AS BIGINT)", "BIGINT")


def template(entry, language):
    """The compiled template the query writer takes for `language`, or None."""
    reader = getattr(templates_by_dialect, f"get_function_template_{language}")
    return reader(entry)


def is_not_supported(entry, language):
    found = template(entry, language)
    return found is not None and found.source.startswith("[***")


def render(entry, language, args, out_type):
    """The SQL of a call of `entry` over `args` (position -> Arg) whose
    inferred result type is `out_type`, in `language` ("duckdb", ...)."""
    dialect = LANGUAGES[language]
    compiled = template(entry, language)
    assert compiled is not None, (entry, language)
    identifier = "numeric_call"

    def type_of(node):
        return deserialize_type(out_type if node == identifier else node.type)

    def gt(node, include_parameters=True):
        return type_of(node).serialize(dialect, include_parameters=include_parameters)

    return compiled.render(
        jexpr=lambda arg: arg.sql,
        p=lambda name: args.get(name, EMPTY),
        ne=lambda arg: not arg.empty,
        gt=gt,
        gto=type_of,
        identifier=identifier,
        language=dialect,
        LanguageEnum=LanguageEnum,
    )


# ---------------------------------------------------------------- examples

_INT = re.compile(r"-?\d+")
_DOUBLE = re.compile(r"-?\d+(\.\d+)?e-?\d+")
_DECIMAL = re.compile(r"-?(\d+)\.(\d+)")
_CALL = re.compile(r"([A-Z_][A-Z_0-9]*)\((.*)\)")


def _split_arguments(text):
    parts, depth, quoted, start = [], 0, False, 0
    for i, ch in enumerate(text):
        if ch == "'":
            quoted = not quoted
        elif not quoted and ch in "([":
            depth += 1
        elif not quoted and ch in ")]":
            depth -= 1
        elif not quoted and depth == 0 and ch == ",":
            parts.append(text[start:i].strip())
            start = i + 1
    if text.strip():
        parts.append(text[start:].strip())
    return parts


def _family(type_text):
    if type_text.startswith("ARRAY<"):
        return "ARRAY" + _family(type_text[6:-1])
    return type_text.split("(")[0].strip()


def signature_result(entry, arg_types):
    """The result type of the first signature key of `entry` that the
    argument types match by family, or None."""
    families = [_family(t) for t in arg_types]
    for key in get_function_config(entry).signatures:
        names = [getattr(member, "value", member) for member in key]
        if names[:-1][: len(families)] == families and len(names) - 1 >= len(families):
            rest = names[len(families) : -1]
            if all(name == "EMPTY" for name in rest):
                return names[-1]
    return None


def literal(text, language):
    """An Arg for one literal argument of an example, or None."""
    if _INT.fullmatch(text):
        return big(text)
    if _DOUBLE.fullmatch(text):
        return Arg(f"CAST({text} AS DOUBLE)", "DOUBLE")
    if m := _DECIMAL.fullmatch(text):
        return dec(text, len(m.group(1)) + len(m.group(2)), len(m.group(2)))
    if text.startswith("'") and text.endswith("'::BITSTRING"):
        return Arg(text, "BITSTRING")
    if text.startswith("'") and text.endswith("'"):
        return Arg(text, "VARCHAR")
    if text.startswith("ARRAY[") and text.endswith("]"):
        items = [literal(item, language) for item in _split_arguments(text[6:-1])]
        if any(item is None for item in items):
            return None
        inner = ", ".join(item.sql for item in items)
        return Arg(f"ARRAY[{inner}]", "ARRAY<" + items[0].type + ">")
    return call(text, language)


def call(text, language, entry=None, out_type=None):
    """An Arg holding the rendered SQL of a flat call, or None. `entry`
    names the catalogue entry when the call's own name is another (an
    example written with a name that the parser resolves otherwise)."""
    cast_to = None
    if text.endswith("::VARCHAR"):
        text, cast_to = text[: -len("::VARCHAR")], "VARCHAR"
    m = _CALL.fullmatch(text)
    if not m:
        return None
    entry = entry or m.group(1)
    config = get_function_config(entry)
    values = [literal(arg, language) for arg in _split_arguments(m.group(2))]
    if any(value is None for value in values) or len(values) > len(config.positions):
        return None
    args = dict(zip(config.positions, values))
    out_type = out_type or signature_result(entry, [value.type for value in values])
    if out_type is None or is_not_supported(entry, language):
        return None
    sql = render(entry, language, args, out_type)
    if cast_to:
        return Arg(f"CAST({sql} AS {cast_to})", cast_to)
    return Arg(sql, out_type)


def expected_value(example):
    """The expected value of an example as Python compares it, with the
    number of decimal places to compare a floating-point value to."""
    text, type_, places = example.out
    type_ = getattr(type_, "value", type_)
    if text == "NULL":
        return None, None
    if type_ in ("BIGINT", "INT"):
        return int(text), None
    if type_ == "DOUBLE":
        return float(text), places
    if type_ == "DECIMAL":
        return Decimal(text), None
    if type_ == "BOOLEAN":
        return text == "True", None
    return text, None


def close(actual, expected, places):
    if places is None or actual is None or expected is None:
        return actual == expected
    return round(abs(float(actual) - expected), places) == 0
