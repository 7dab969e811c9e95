"""The lexer cases of tests/data/native_syntax/lexer_cases.json, shared with
the C++ tests."""
import pytest

from olvex_parse_support import lex_all, load_data

HIDDEN = {"SIMPLE_COMMENT", "BRACKETED_COMMENT", "WS"}


@pytest.mark.parametrize("case", load_data("lexer_cases.json"), ids=lambda c: repr(c["text"]))
def test_lexer_case(case):
    tokens = lex_all(case["text"])
    assert [name for name, _, _ in tokens] == case["tokens"]
    assert "".join(text for _, text, _ in tokens) == case["text"]
    assert [channel for _, _, channel in tokens] == [1 if name in HIDDEN else 0 for name, _, _ in tokens]
