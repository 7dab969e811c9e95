"""The Python face of the formatter core: documents as frozen records,
precedence, and the calling convention between the renderer and formatting
functions, whichever side each is written on."""

import pytest
from format_support import E, I, S

from velmora._engine.components.translator.format import doc as d
from velmora._engine.components.translator.format import helpers as h
from velmora._engine.components.translator.format import jexpr_format as j
from velmora._engine.components.translator.format.precedence import (
    CTX_ROOT,
    FUNCTION_PRECEDENCE,
    ExprContext,
    Prec,
    Side,
    needs_parens,
)
from velmora._engine.shared.enums import ChainingOperatorEnum, StylisticFormEnum


def test_documents_are_frozen_value_records():
    doc = d.group(d.concat(d.text("a"), d.line(), d.Concat((d.text("b"), d.softline()))))
    assert doc == d.Group(d.Concat((d.Text("a"), d.Line(), d.Text("b"), d.SoftLine())))
    assert hash(doc) == hash(d.Group(d.Concat((d.Text("a"), d.Line(), d.Text("b"), d.SoftLine()))))
    assert repr(d.concat(d.text("a"), d.hardline())) == "Concat(parts=(Text(value='a'), HardLine()))"
    assert isinstance(doc.contents.parts, tuple) and isinstance(doc, d.Doc)
    assert d.concat() is d.EMPTY and d.concat(d.EMPTY, d.text(""), d.COMMA) == d.COMMA
    assert (d._INDENT_SIZE, d._measure_flat(doc), d._measure_flat(d.hardline())) == (4, 3, None)
    with pytest.raises(AttributeError):
        doc.contents = d.EMPTY
    with pytest.raises(TypeError):
        d.concat("a")
    with pytest.raises(TypeError):
        d.pretty_print(doc, width="80")


def test_precedence_vocabulary():
    assert FUNCTION_PRECEDENCE["POW"] == Prec.POW and len(FUNCTION_PRECEDENCE) == 35
    assert FUNCTION_PRECEDENCE.get("COALESCE_FN", Prec.ATOM) == Prec.ATOM
    with pytest.raises(TypeError):
        FUNCTION_PRECEDENCE["X"] = Prec.OR
    assert Prec.OR < Prec.AND and Prec.ATOM == 13 and Side.OPERAND == 3
    assert ExprContext(Prec.ROOT, Side.ROOT) == CTX_ROOT
    assert needs_parens(Prec.ADD_SUB, ExprContext(Prec.ADD_SUB, Side.RIGHT))
    assert not needs_parens(Prec.ROOT, ExprContext(Prec.ATOM, Side.ROOT))
    with pytest.raises(TypeError):
        ExprContext(Prec.ROOT)


def callbacks(params, seen_ctx=None):
    """Host callbacks over a dict of parameters: each operand renders as its
    name, in parentheses when its context asks (as the renderer would for an
    addition)."""

    def recurse(expr, ctx=CTX_ROOT):
        if seen_ctx is not None:
            seen_ctx.append(ctx)
        return d.text(expr.get_value_identifier())

    def p(name):
        return params[name]

    return recurse, p, lambda e: not e.is_empty()


def test_host_callbacks_drive_an_engine_formatting_function():
    seen = []
    recurse, p, ne = callbacks({"expr1": I("a"), "expr2": I("b"), "digits": None}, seen)
    fn = h.binary_op("-", prec=Prec.ADD_SUB)
    assert d.pretty_print(fn(recurse, p, ne, None, None, None)) == "a - b"
    assert seen == [ExprContext(Prec.ADD_SUB, Side.LEFT), ExprContext(Prec.ADD_SUB, Side.RIGHT)]
    assert d.pretty_print(fn(recurse, p, ne, None, None, None, stylistic_details={"original_operator": "<>"})) == "a <> b"
    assert d.pretty_print(fn(recurse, p, ne, None, None, None, stylistic_details=None)) == "a - b"
    # Only the four functions that print the written form take the details.
    with pytest.raises(TypeError, match="unexpected keyword argument 'stylistic_details'"):
        h.format_related(recurse, p, ne, None, None, None, stylistic_details={})
    with pytest.raises(TypeError, match="stylistic_form must be a StylisticFormEnum member or None, not str"):
        fn(recurse, p, ne, None, "OPERATOR", None)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'chaining_operator'"):
        fn(recurse, p, ne, None, None)
    assert fn.takes_stylistic_details and not h.format_related.takes_stylistic_details
    assert fn.keywords["symbol"] == "-" and fn.keywords["right_ctx"] == ExprContext(Prec.ADD_SUB, Side.RIGHT)


def test_factories_check_their_configuration():
    with pytest.raises(TypeError, match="has_digits must be a bool, not int"):
        h.binary_op("<", has_digits=1)
    with pytest.raises(TypeError, match="prec must be a Prec"):
        h.binary_keyword("AND", prec=2)
    with pytest.raises(TypeError, match="display_name must be a str"):
        h.format_window_function(None)
    # A parameter the entry lacks surfaces only when the product runs.
    recurse, p, ne = callbacks({"x": I("x")})
    with pytest.raises(KeyError):
        h.format_variadic_op("COALESCE", "values")(recurse, p, ne, None, None, None)


def test_host_formatting_functions_get_the_details_when_they_declare_them(features):
    calls = []

    def six(recurse, p, ne, local_features, stylistic_form, chaining_operator):
        calls.append(("six", stylistic_form, chaining_operator))
        return d.concat(d.text("six("), recurse(p("x")), d.text(")"))

    def seven(recurse, p, ne, local_features, stylistic_form, chaining_operator, *, stylistic_details=None):
        calls.append(("seven", stylistic_details))
        return d.text("seven")

    def catch_all(recurse, p, ne, local_features, stylistic_form, chaining_operator, **kwargs):
        calls.append(("catch_all", kwargs))
        return d.text("catch_all")

    for fn in (six, seven, catch_all):
        node = features.call(fn, details={"k": "v"}, chaining=ChainingOperatorEnum.DOT, x="a")
        features.text(node)
    assert calls == [
        ("six", StylisticFormEnum.OPERATOR, ChainingOperatorEnum.DOT),
        ("seven", {"k": "v"}),
        ("catch_all", {"stylistic_details": {"k": "v"}}),
    ]
    assert j._ACCEPTS_KWARGS_CACHE[seven] is True and j._ACCEPTS_KWARGS_CACHE[six] is False

    def wrong(*args):
        return "not a doc"

    with pytest.raises(TypeError, match="must be a Doc, not str"):
        features.text(features.call(wrong, x="a"))


def test_the_private_pieces_answer_for_themselves(features):
    recurse, p, ne = callbacks({"a": I("x"), "b": I("y")})
    assert d.pretty_print(j._build_functional("ns.f", ["a", "missing", "b"], p, ne, recurse, None)) == '"ns.f"(x, y)'
    assert d.pretty_print(j._build_chained("f", ChainingOperatorEnum.ARROW, ["a", "b"], p, ne, recurse, None)) == "x -> f(y)"
    assert d.pretty_print(j._quote_identifier("my col", {"quote_style": "DOUBLE_QUOTE"})) == '"my col"'
    assert j._display_function_name("a.b") == '"a.b"' and j._get_positions("NO_SUCH_FUNCTION") == []
    assert j._expr_is_nonempty(S("x")) and not j._expr_is_nonempty(E())
    with pytest.raises(ValueError, match=r"^node=\[.*\] should not be a list$"):
        j._jexpr_format(features.lf, [I("x")])
    with pytest.raises(ValueError, match="must be an Expr, not int"):
        j._jexpr_format(features.lf, 3)
