"""The parser cases of tests/data/native_syntax/parser_cases.json, shared with
the C++ tests, plus precedence predicates and listener dispatch."""
import pytest
from antlr4 import ParserRuleContext
from antlr4.tree.Tree import ParseTreeWalker

from olvex_parse_support import Parse, class_name, class_names, load_data, render
from velmora._engine.ext.olvex.generated import OlvexParser, OlvexParserListener


@pytest.mark.parametrize("case", load_data("parser_cases.json"), ids=lambda c: f'{c["rule"]}:{c["text"]}')
def test_parser_case(case):
    parse = Parse(case["text"], case["rule"])
    if case.get("error"):
        assert parse.errors, "no syntax error"
        return
    assert parse.errors == []
    if "tree" in case:
        assert render(parse.tree) == case["tree"]
    if "statements" in case:
        kinds = [class_name(c) for c in parse.tree.children if isinstance(c, OlvexParser.StatementContext)]
        assert kinds == case["statements"]
    found = class_names(parse.tree)
    for name in case.get("contains", []):
        assert name in found
    for name in case.get("lacks", []):
        assert name not in found


PREDICATES = [
    (49, 0, 2), (49, 1, 1), (50, 2, 8), (50, 3, 7), (50, 4, 6), (50, 5, 5), (50, 6, 4), (50, 7, 3),
    (50, 8, 2), (50, 9, 1), (50, 10, 11), (51, 11, 4), (51, 12, 3), (51, 13, 2), (65, 14, 6),
    (65, 15, 5), (65, 16, 4), (72, 17, 5),
]


@pytest.mark.parametrize("rule, index, level", PREDICATES)
def test_precedence_predicate_tests_its_level(rule, index, level):
    for entered in (level, level + 1):
        parser = Parse("", "expression").parser
        ctx = ParserRuleContext()
        parser.enterRecursionRule(ctx, 0, rule, entered)
        assert parser.sempred(ctx, rule, index) is (entered == level)


def test_walk_calls_the_typed_operations_of_each_context():
    calls = []

    class Recorder(OlvexParserListener):
        def enterEveryRule(self, ctx):
            calls.append(class_name(ctx))

        def enterArithmeticBinary(self, ctx):
            calls.append("ArithmeticBinary " + ctx.operator_.text)

    parse = Parse("SELECT 1 + 2 * 3", "singleStatement")
    assert parse.errors == []
    ParseTreeWalker.DEFAULT.walk(Recorder(), parse.tree)
    assert calls[:2] == ["SingleStatement", "Select"]
    assert "Statement" not in calls
    assert [c for c in calls if c.startswith("ArithmeticBinary ")] == ["ArithmeticBinary +", "ArithmeticBinary *"]
    assert parse.tree.getRuleIndex() == 1
    select = parse.tree.children[0]
    assert isinstance(select, OlvexParser.SelectContext) and select.getRuleIndex() == 2
