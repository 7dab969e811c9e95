"""The operator forms of the numeric catalogue, printed through the
formatting functions their declarations carry."""

import importlib

import pytest

from velmora._engine.datamodel.functions.registry import get_function_config


@pytest.fixture(scope="module", autouse=True)
def numeric_catalogue():
    for module in ("math", "bitwise"):
        importlib.import_module(f"velmora._engine.components.translator.functions.sql.{module}")


def op(f, entry, **params):
    return f.call(get_function_config(entry).formatting_function, entry=entry, **params)


CASES = [
    (lambda f: op(f, "ADD", expr1="a", expr2=op(f, "MULTIPLY", expr1="b", expr2="c")), "a + b * c"),
    (lambda f: op(f, "MULTIPLY", expr1=op(f, "DIVIDE", expr1="a", expr2="b"), expr2="c"), "a / b * c"),
    (lambda f: op(f, "DIVIDE_TYPE", expr1="a", expr2=op(f, "MULTIPLY", expr1="b", expr2="c")), "a // (b * c)"),
    (lambda f: op(f, "MODULO", expr1=op(f, "SUBTRACT", expr1="a", expr2="b"), expr2="c"), "(a - b) % c"),
    (lambda f: op(f, "POW", expr=op(f, "POW", expr="a", power="b"), power="c"), "a ^ b ^ c"),
    (lambda f: op(f, "POW", expr="a", power=op(f, "POW", expr="b", power="c")), "a ^ (b ^ c)"),
    (lambda f: op(f, "POW", expr=op(f, "ADD", expr1="a", expr2="b"), power=2), "(a + b) ^ 2"),
    (lambda f: op(f, "POW", expr="a", power="b", details={"original_operator": "**"}), "a ^ b"),
    (lambda f: op(f, "BIT_OR", left=op(f, "BIT_AND", left="a", right="b"), right="c"), "a & b | c"),
    (lambda f: op(f, "BIT_AND", left=op(f, "BIT_OR", left="a", right="b"), right="c"), "(a | b) & c"),
    (lambda f: op(f, "BIT_OR", left="a", right=op(f, "BIT_XOR", left="b", right="c")), "a | (b ^ c)"),
    (lambda f: op(f, "BIT_XOR", left=op(f, "BIT_OR", left="a", right="b"), right="c"), "a | b ^ c"),
    (lambda f: op(f, "BIT_SHIFT_LEFT", expr=op(f, "BIT_SHIFT_LEFT", expr="a", n=1), n=2), "a << 1 << 2"),
    (lambda f: op(f, "BIT_SHIFT_RIGHT", expr="a", n=op(f, "BIT_SHIFT_RIGHT", expr=1, n=2)), "a >> (1 >> 2)"),
    (lambda f: op(f, "BIT_AND", left=op(f, "ADD", expr1="a", expr2="b"), right="c"), "a + b & c"),
    (lambda f: op(f, "ADD", expr1=op(f, "BIT_AND", left="a", right="b"), expr2="c"), "(a & b) + c"),
    (lambda f: op(f, "BIT_NOT", expr=op(f, "BIT_AND", left="a", right="b")), "~ (a & b)"),
    (lambda f: op(f, "BIT_NOT", expr=op(f, "BIT_NOT", expr="a")), "~ ~ a"),
]


@pytest.mark.parametrize("build, text", CASES, ids=[text for _, text in CASES])
def test_operator_forms_print_with_their_precedence(features, build, text):
    assert features.text(build(features)) == text
