"""Token and rule tables of the generated Python lexer and parser against
tests/data/native_syntax/grammar_tables.json; the C++ side is checked against
the same file."""
import importlib

import pytest
from antlr4.IntervalSet import IntervalSet

from olvex_parse_support import load_data, names
from velmora._engine.ext.olvex.generated import OlvexLexer, OlvexParser, OlvexParserListener

TABLES = load_data("grammar_tables.json")


def test_expected_tables_have_their_sizes():
    assert len(TABLES["symbolic_names"]) == 422
    assert len(TABLES["literal_names"]) == 407
    assert len(TABLES["parser_rule_names"]) == 106
    assert len(TABLES["lexer_rule_names"]) == 423


def test_parser_vocabulary():
    assert names(OlvexParser.symbolicNames) == TABLES["symbolic_names"]
    assert names(OlvexParser.literalNames) == TABLES["literal_names"]
    assert OlvexParser.DELIMITER == 421
    assert OlvexParser.NULL == 177


def test_lexer_vocabulary():
    assert names(OlvexLexer.symbolicNames) == TABLES["symbolic_names"][:421]
    # The Python lexer lists only the tokens that have a literal name.
    assert OlvexLexer.literalNames[1:] == [name for name in TABLES["literal_names"] if name]


def test_rule_channel_and_mode_names():
    assert OlvexParser.ruleNames == TABLES["parser_rule_names"]
    assert OlvexLexer.ruleNames == TABLES["lexer_rule_names"]
    assert OlvexLexer.channelNames == TABLES["channel_names"]
    assert OlvexLexer.modeNames == TABLES["mode_names"]
    assert OlvexParser.grammarFileName == "OlvexParser.g4"
    assert OlvexLexer.grammarFileName == "OlvexLexer.g4"
    assert OlvexParser.RULE_multiStatement == 0
    assert OlvexParser.RULE_nonReservedIdentifierKeywords == 105


def _display_name(token_type):
    return IntervalSet().elementName(OlvexParser.literalNames, OlvexParser.symbolicNames, token_type)


def test_display_names_follow_the_tables():
    for token_type in range(1, 422):
        literal = TABLES["literal_names"][token_type] if token_type < 407 else ""
        assert _display_name(token_type) == (literal or TABLES["symbolic_names"][token_type]), token_type


@pytest.mark.parametrize(
    "token_type, display",
    [(9, "'''"), (56, "'JDBC CATALOGS'"), (375, "NEQ"), (400, "'\\u003F'"), (412, "INTEGER_VALUE"), (421, "DELIMITER")],
)
def test_display_names_of_tokens_with_unusual_text(token_type, display):
    assert _display_name(token_type) == display


def test_listener_pairs_in_declaration_order():
    operations = [name for name in vars(OlvexParserListener) if name.startswith(("enter", "exit"))]
    expected = []
    for pair in TABLES["listener_pairs"]:
        expected += [f"enter{pair}", f"exit{pair}"]
    assert operations == expected


@pytest.mark.parametrize(
    "module, rules, decisions, max_token_type",
    [("OlvexLexer", 423, 40, 420), ("OlvexParser", 106, 256, 421)],
)
def test_serialized_grammar_data(module, rules, decisions, max_token_type):
    generated = importlib.import_module(f"velmora._engine.ext.olvex.generated.{module}")
    serialized = generated.serializedATN()
    assert serialized[0] == 4  # serialization format version
    assert serialized[2] == max_token_type
    atn = getattr(generated, module).atn
    assert len(atn.ruleToStartState) == rules
    assert len(atn.decisionToState) == decisions
