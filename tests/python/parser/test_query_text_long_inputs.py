"""Long query texts: each finishes with the exact result, whatever its length (every scan
is linear; bench/bench_query_text.py shows the times)."""

import query_text_reference as reference
from velmora._engine.components.parser.utils import (
    _preserve_function_content,
    clean_query,
    remove_enclosing_parentheses,
    remove_unnecessary_parentheses,
    strip_sql_comments,
)


def test_many_string_literals():
    query = "'a' " * 25000
    assert clean_query(query) == query.strip()


def test_deeply_nested_parentheses():
    query = "(" * 50000 + "x" + ")" * 50000
    assert clean_query(query) == "(X)"
    assert remove_unnecessary_parentheses(query) == "(x)"
    assert remove_enclosing_parentheses(query) == "x"
    assert remove_unnecessary_parentheses("(" * 50000 + ")" * 50000) == ""
    assert remove_unnecessary_parentheses("f" + "(" * 50000 + "x" + ")" * 50000) == "f((x))"


def test_many_comments():
    for unit in ["-- c\n", "/* a */", "x -- c\n\n", "/*"]:
        text = unit * (200000 // len(unit))
        assert strip_sql_comments(text) == reference.strip_sql_comments(text), unit


def test_many_unclosed_calls():
    query = "csv(" * 25000 + "to_json(x)" + ")"
    preserved = []
    out = _preserve_function_content(query, "CSV", preserved)
    assert out == "csv(" * 24999 + "__PRESERVED__0__" and preserved == ["csv(to_json(x))"]


def test_literals_holding_placeholder_texts_come_back_once():
    # Each literal holds the placeholder text of the one before it, twice.
    literals = ["'x'"] + ["'" + ("__PRESERVED__%d__" % (k - 1)) * 2 + "'" for k in range(1, 27)]
    query = "SELECT " + ", ".join(literals)
    assert len(query) == 978
    assert clean_query(query) == query


def test_long_literal_with_doubled_quotes():
    query = "SELECT '" + "it''s " * 1365 + "'"
    assert clean_query(query) == query
