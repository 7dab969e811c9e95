"""Feature lists written as a SHOW specification, "*(...)" where a select
item starts, are replaced by what their listing gives; nothing else that
holds "*(" is one."""

import pytest

from velmora._engine.components.meta import meta


def expanded(text):
    asked = []

    def listing(specification):
        asked.append(specification)
        return f"<{len(asked)}>"

    return meta.replace_asterisk_pattern(text, listing), asked


@pytest.mark.parametrize("text, replaced, asked", [
    ("SELECT *(FEATURES LIKE 'A%'), x", "SELECT <1>, x", ["FEATURES LIKE 'A%'"]),
    ("SELECT a, *(FEATURES IN VL.S WHERE f(1) = ')') FOR x := 1", "SELECT a, <1> FOR x := 1",
     ["FEATURES IN VL.S WHERE f(1) = ')'"]),
    ("SELECT *(A), *(B *(C))", "SELECT <1>, <2>", ["A", "B *(C)"]),
    ("SELECT *()", "SELECT <1>", [""]),
    # A product, a star and a parenthesis apart, quoted texts, comments and an unclosed pattern.
    ("SELECT price*(1 + tax), a * (b), 2 *(3)", "SELECT price*(1 + tax), a * (b), 2 *(3)", []),
    ("SELECT 'it''s *(A)', `*(B)`, \"*(C)\" -- see *(FEATURES)\n/* *(D) */", None, []),
    ("SELECT *(FEATURES", None, []),
])
def test_feature_lists(text, replaced, asked):
    assert expanded(text) == (text if replaced is None else replaced, asked)
