"""Formatting time of whole statements, from 10 to 10,000 features.

Each feature is a definition of a few inline calls of several families
(arithmetic with precedence, a comparison, CASE, a function call, an array)
over the previous feature, so the statement is one long chain as well as a
long list. Two layouts are timed: the CREATE FEATURES text of SHOW CREATE
(the flat list) and the FORMAT text (the clause lists, with a comment beside
every tenth feature). Prints the mean time per feature at each size and its
ratio to the smallest size: a ratio near 1 at 10,000 features shows that
formatting is linear in the size of the statement. Also times one expression
nested 100,000 levels deep. No assertions: this shows speed, tests show
correctness.

    .venv/bin/python bench/bench_format.py
"""

import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

from velmora._engine.components.translator.format import helpers as h  # noqa: E402
from velmora._engine.components.translator.format.doc import pretty_print  # noqa: E402
from velmora._engine.components.translator.format.jexpr_format import jexpr_format_factory  # noqa: E402
from velmora._engine.components.translator.format.precedence import Prec  # noqa: E402
from velmora._engine.components.translator.format.query_layout import format_olvex  # noqa: E402
from velmora._engine.datamodel.expr_and_features.classes import (  # noqa: E402
    ArrayExpr,
    Expression,
    Feature,
    LocalFeatures,
)
from velmora._engine.datamodel.functions.function import FunctionConfig  # noqa: E402
from velmora._engine.datamodel.functions.registry import get_global_function_registry  # noqa: E402
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes  # noqa: E402
from velmora._engine.shared.enums import QueryClauseEnum, StylisticFormEnum  # noqa: E402
from build_report import describe_build

OP, FN = StylisticFormEnum.OPERATOR, StylisticFormEnum.FUNCTION
ENTRIES = [
    ("ADD", h.binary_op("+", prec=Prec.ADD_SUB), ["expr1", "expr2"]),
    ("MULTIPLY", h.binary_op("*", prec=Prec.MUL_DIV), ["expr1", "expr2"]),
    ("GREATER_THAN", h.binary_op(">", has_digits=True, prec=Prec.PREDICATE), ["expr1", "expr2", "digits"]),
    ("CASE_WHEN", h.format_case_when, ["when", "then", "else"]),
    ("ARRAY_CONSTRUCTOR", h.format_array_constructor, ["expressions"]),
    ("ROUND", None, ["expr", "digits"]),
    ("ELEMENT_SUM", None, ["expr"]),
]


def register():
    registry = get_global_function_registry()
    for name, formatter, positions in ENTRIES:
        registry.register_function(
            FunctionConfig(name=name, formatting_function=formatter, has_operator_form=formatter is not None, positions=positions)
        )


def statement(n):
    """n named features, each over the previous one, with their inline calls."""
    lf = LocalFeatures()
    ident, num = Expression.Identifier, Expression.LiteralBigint
    inline = [0]

    def call(function, form=OP, **params):
        inline[0] += 1
        name = f"UNNAMED_FEATURE_{inline[0]}"
        lf[name] = Feature(name=name, function=function, params=params, stylistic_form=form)
        return ident(name)

    previous = ident("x")
    names = []
    for i in range(n):
        total = call("MULTIPLY", expr1=call("ADD", expr1=previous, expr2=num(i)), expr2=num(2))
        test = call("GREATER_THAN", expr1=total, expr2=num(100), digits=Expression.Empty())
        case = call("CASE_WHEN", when=ArrayExpr(value=[test]), then=ArrayExpr(value=[total, num(0)]), **{"else": num(1)})
        rounded = call("ROUND", FN, expr=case, digits=num(2))
        values = call("ARRAY_CONSTRUCTOR", expressions=ArrayExpr(value=[rounded, previous, num(i)]))
        name = f"FEATURE_NUMBER_{i}"
        lf[name] = Feature(
            name=name,
            function="ELEMENT_SUM",
            params={"expr": values},
            stylistic_form=FN,
            query_clause=QueryClauseEnum.WITH,
            declaration_order=i,
            meta={"position_info": (i + 2, 4, i + 2, 60)},
        )
        names.append(name)
        previous = ident(name)
    comments = [{"type": "line", "text": f"-- note {i}", "line": i + 2, "column": 70} for i in range(0, n, 10)]
    return lf, names, comments


def timed(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    print(describe_build())
    register()
    sizes = [10, 100, 1_000, 10_000]
    print(f"{'features':>9} {'chars':>10} {'SHOW CREATE':>14} {'FORMAT':>14} {'per feature':>26} {'x of 10':>14}")
    baseline = None
    for n in sizes:
        lf, names, comments = statement(n)
        qa = QueryAttributes()
        repeat = max(3, 3000 // n)
        text = format_olvex(qa, lf, features_to_format=names, is_create=True)
        create = timed(lambda: format_olvex(qa, lf, features_to_format=names, is_create=True), repeat)
        fmt = timed(
            lambda: format_olvex(qa, lf, with_features=names, select_features=names[-1:], comment_tokens=comments), repeat
        )
        per = (create / n * 1e6, fmt / n * 1e6)
        baseline = baseline or per
        print(
            f"{n:>9} {len(text):>10} {create * 1e3:>11.2f} ms {fmt * 1e3:>11.2f} ms"
            f" {per[0]:>9.1f} / {per[1]:>6.1f} us {per[0] / baseline[0]:>6.2f} / {per[1] / baseline[1]:.2f}"
        )

    depth = 100_000
    lf = LocalFeatures()
    previous = Expression.Identifier("a")
    for i in range(depth):
        name = f"UNNAMED_FEATURE_{i}"
        lf[name] = Feature(
            name=name, function="ADD", params={"expr1": previous, "expr2": Expression.Identifier("b")}, stylistic_form=OP
        )
        previous = Expression.Identifier(name)
    render = jexpr_format_factory(lf)
    elapsed = timed(lambda: pretty_print(render(previous), 80), 1)
    print(f"one expression nested {depth:,} levels deep: {elapsed * 1e3:.0f} ms ({elapsed / depth * 1e6:.1f} us per level)")


if __name__ == "__main__":
    main()
