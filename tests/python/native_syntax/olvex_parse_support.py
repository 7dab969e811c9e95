"""Lexing and parsing helpers for the tests of the generated Python grammar.

They mirror tests/cpp/native_syntax/olvex_test_support so that both sides run
the same case tables under tests/data/native_syntax.
"""
import json
from pathlib import Path

from antlr4 import CommonTokenStream, InputStream, ParserRuleContext, Token
from antlr4.error.ErrorListener import ErrorListener

from velmora._engine.ext.olvex.generated import OlvexLexer, OlvexParser

DATA_DIR = Path(__file__).resolve().parents[2] / "data" / "native_syntax"

# The Python target writes this where a table has no name (type 0, and
# tokens without a fixed text); the tables leave those entries empty.
NO_NAME = "<INVALID>"


def load_data(file_name):
    return json.loads((DATA_DIR / file_name).read_text(encoding="utf-8"))


def names(table):
    return ["" if name == NO_NAME else name for name in table]


def lex_all(text):
    """(symbolic name, text, channel) of every token of every channel."""
    lexer = OlvexLexer(InputStream(text))
    tokens = []
    while (token := lexer.nextToken()).type != Token.EOF:
        tokens.append((OlvexLexer.symbolicNames[token.type], token.text, token.channel))
    return tokens


class _CollectingErrorListener(ErrorListener):
    def __init__(self):
        self.messages = []

    def syntaxError(self, recognizer, offending_symbol, line, column, msg, e):
        self.messages.append(f"{line}:{column} {msg}")


class Parse:
    """One parse from a start rule; `errors` also notes input left unread
    after an expression."""

    def __init__(self, text, rule):
        self.tokens = CommonTokenStream(OlvexLexer(InputStream(text)))
        self.parser = OlvexParser(self.tokens)
        self.parser.removeErrorListeners()
        listener = _CollectingErrorListener()
        self.parser.addErrorListener(listener)
        if rule not in ("multiStatement", "singleStatement", "expression"):
            raise ValueError(f"unknown start rule {rule}")
        self.tree = getattr(self.parser, rule)()
        self.errors = listener.messages
        if rule == "expression" and self.tokens.LA(1) != Token.EOF:
            self.errors.append("input left after the expression")


def class_name(ctx):
    name = type(ctx).__name__
    return name[: -len("Context")] if name.endswith("Context") else name


def _rule_children(node):
    return [c for c in (node.children or []) if isinstance(c, ParserRuleContext)]


def render(node):
    """Class(child, ...) over rule children; see the C++ twin for the rules."""
    rules = _rule_children(node)
    if not rules:
        return node.getText()
    if len(node.children) == 1:
        return render(rules[0])
    return f"{class_name(node)}({', '.join(render(r) for r in rules)})"


def class_names(node):
    if not isinstance(node, ParserRuleContext):
        return []
    out = [class_name(node)]
    for child in node.children or []:
        out.extend(class_names(child))
    return out
