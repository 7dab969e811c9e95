"""The interpreter-side face of the query-text utilities."""

import re

import pytest

from velmora._engine.components.parser import utils
from velmora._engine.shared.exceptions import ApplicationException


def test_clean_query_worked_example():
    query = "  select ns/amount, 'Abc''s' as label, ((a + b)) from t where f((y)) over ((w)) -- note"
    assert utils.clean_query(query) == (
        'SELECT "NS/AMOUNT", \'Abc\'\'s\' AS LABEL, (A + B) FROM T WHERE F((Y)) OVER ((W)) -- NOTE'
    )


@pytest.mark.parametrize(("query", "cleaned"), [
    # Raw-data calls are found whatever the case, also when a letter beyond
    # ASCII folds to one of the name's (the long s to "s").
    ("SELECT csv('a') , Json ('b')", "SELECT csv('a') , Json ('b')"),
    ("SELECT c\u017fv('a', b)", "SELECT c\u017fv('a', b)"),
    ("SELECT j\u017fon('x') + y", "SELECT j\u017fon('x') + Y"),
    # Feature names need a capital or digit, "/" and a capital in a row once upper-cased.
    ("select ns/abc_1, x / y, a/b", 'SELECT "NS/ABC_1", X / Y, "A/B"'),
    ("SELECT 1 /* c */ -- d/e", 'SELECT 1 /* C */ -- "D/E"'),
    ("SELECT 9/Z9, \u00e9/b", 'SELECT "9/Z9", \u00c9/B'),
])
def test_clean_query_finds_calls_and_feature_names(query, cleaned):
    assert utils.clean_query(query) == cleaned


@pytest.mark.parametrize("value", [1, None, b"x", ["'a'"]])
def test_remove_quotes_refuses_non_text(value):
    with pytest.raises(ApplicationException) as info:
        utils.remove_quotes(value)
    assert info.value.code == "IDENTIFIER-TYPE-NOT-VALID"
    assert info.value.message == f"Input must be a string, not {type(value)}"


def test_positions_count_characters():
    assert utils.find_matching_paren("日本(語(x))!", 2) == 8
    assert utils.remove_quotes('"l\'été"') == "l''été"


def test_xml_encode_kinds():
    items = ["<a>", "b & c"]
    encoded = utils.xml_encode(items)
    assert encoded == ["&lt;a&gt;", "b &amp; c"] and encoded is not items
    assert utils.xml_encode(None) is None
    assert utils.xml_encode('"x"') == "&quot;x&quot;"


def test_preserve_helpers_append_to_the_callers_list():
    preserved = ["first"]
    out = utils._preserve_function_content("x + CSV('a', (b)) + JSON(y", "csv", preserved)
    assert out == "x + __PRESERVED__1__ + JSON(y"
    assert preserved == ["first", "CSV('a', (b))"]
    match = re.search(r"'[^']*'", "say 'Hi' now")
    assert utils._preserve_content(match, preserved) == "__PRESERVED__2__"
    assert preserved[-1] == "'Hi'"
    assert utils._feature_name_enclose(re.search(r"(NS/X)", "A NS/X")) == '"NS/X"'
    assert utils._preceded_by_keyword("a over (", 7, {"OVER"})
