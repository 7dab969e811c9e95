"""How the metaprogramming step reads a query text: parentheses, comments,
CONST blocks, tokens and the evaluation query it plans. The scan reads the
text as the lexer does, so quoted texts and comments hide what they hold,
and positions count code points."""

import pytest

from velmora._engine.components.meta import meta
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash


@pytest.mark.parametrize("text, start, close", [
    ("f(a(b)c)d", 1, 7),
    ("()", 0, 1),
    ("f(a", 1, -1),
    ("f(a)", 0, -1),
    ("(", 1, -1),
    ("(')')", 0, 4),           # the quoted parenthesis closes nothing
    ("(a /* ) */ b -- )\n)", 0, 18),
    ("'(' (x)", 0, -1),        # a parenthesis inside a quoted text opens nothing
    ("'é' (x)", 4, 6),         # code points, not bytes
])
def test_matching_parentheses(text, start, close):
    assert meta.find_matching_parentheses(text, start) == close


@pytest.mark.parametrize("text, blanked", [
    ("x -- c\ny", "x     \ny"),
    ("a /* b\nc */ d", "a     \n     d"),
    ("a /* unclosed", "a /* unclosed"),
    ("'--x' -- y", "'--x'     "),
    ("-- a /* b\nc */ d", "         \nc */ d"),
    ("x -- é\ny", "x     \ny"),         # one blank per code point
    ("", ""),
])
def test_comments_are_blanked_in_place(text, blanked):
    assert meta.blank_sql_comments(text) == blanked
    assert len(meta.blank_sql_comments(text)) == len(text)


@pytest.mark.parametrize("text, blocks", [
    ("CONST a := 1; SELECT a", [(0, 13, "a := 1")]),
    ("CONST a := 1 ; SELECT a", [(0, 14, "a := 1")]),     # the semicolon ends the block all the same
    ("CONST x := 2 SELECT x", [(0, 12, "x := 2")]),
    ("CONST rate := 2, withdrawal := 3; SELECT rate", [(0, 33, "rate := 2, withdrawal := 3")]),
    ("CONST sep := ';', w := 'with'; SELECT sep", [(0, 30, "sep := ';', w := 'with'")]),
    ("CONST a := 1 -- one\n, b := 2; SELECT a", [(0, 29, "a := 1       \n, b := 2")]),
    ("CONST a := (1; SELECT) SELECT a", [(0, 22, "a := (1; SELECT)")]),
    ("WITH is_const := TRUE SELECT is_const", []),
    ("SELECT 'the const value; ok'", []),
    ("SELECT 1 AS a -- CONST c := 1; SELECT", []),
    ("CONST c := 1", []),                                  # no follower: no block
    ("SELECT VL.S.CONST AS x; SELECT 1", []),
])
def test_const_blocks(text, blocks):
    assert meta.extract_const_blocks(text) == blocks


@pytest.mark.parametrize("text, tokens", [
    ("SELECT @echo(x), @LITERAL (y)", [(7, 15, "x", "echo"), (17, 29, "y", "literal")]),
    ("@echo\n(x)", [(0, 9, "x", "echo")]),
    ("@echo(')')", [(0, 10, "')'", "echo")]),
    ("@echo(concat('(', col))", [(0, 23, "concat('(', col)", "echo")]),
    ("@Echo(x) @ECHO_X(1) @echo(x", []),
    ("SELECT '@echo(x)' -- @literal(y)", []),
    ("SELECT 'café' AS a, @echo(x)", [(20, 28, "x", "echo")]),
])
def test_at_tokens(text, tokens):
    assert meta.extract_at_tokens(text) == tokens


def test_the_evaluation_query_defines_constants_then_what_the_tokens_compute():
    text = "CONST threshold := 10, label := 'x';\nSELECT @literal(threshold) AS t, @echo(threshold * 2) AS d"
    k = alphanum_hash("threshold * 2")
    processed, query, names = meta.process_const_blocks_and_tokens(text)
    assert query == (f"WITH threshold := 10, label := 'x', threshold_TYPE := TYPEOF(threshold), "
                     f"UNNAMED_{k} := threshold * 2, UNNAMED_{k}_TYPE := TYPEOF(threshold * 2) "
                     f"SELECT threshold, label, threshold_TYPE, UNNAMED_{k}_TYPE, UNNAMED_{k}")
    assert names == ["threshold", "label", "threshold_TYPE", f"UNNAMED_{k}_TYPE", f"UNNAMED_{k}"]
    assert processed == f"SELECT @literal(threshold) AS t, @echo(UNNAMED_{k}) AS d"


@pytest.mark.parametrize("text, definitions, names", [
    # Names come from the definitions split outside brackets and quotes.
    ("CONST xs := ARRAY[1, 2], s := 'a, b := c'; SELECT 1", "xs := ARRAY[1, 2], s := 'a, b := c'", ["xs", "s"]),
    ("CONST a := 1, b; SELECT 1", "a := 1, b", ["a"]),
    ("CONST a := 1,,; SELECT 1", "a := 1", ["a"]),
    ("CONST a := 1; CONST a := 2; SELECT 1", "a := 1, a := 2", ["a"]),
    ("CONST a := 1 -- one\n, b := 'x  y'; SELECT 1", "a := 1, b := 'x  y'", ["a", "b"]),
])
def test_const_definitions_and_names(text, definitions, names):
    processed, query, selected = meta.process_const_blocks_and_tokens(text)
    assert (query, selected, processed) == (f"WITH {definitions} SELECT {', '.join(names)}", names, "SELECT 1")


def test_each_name_and_type_is_selected_once():
    k = alphanum_hash("1 + 1")
    _, query, names = meta.process_const_blocks_and_tokens(
        "CONST a := 1; SELECT @literal(a), @echo( a ), @echo(1 + 1), @echo(1 + 1)")
    assert query == (f"WITH a := 1, a_TYPE := TYPEOF(a), UNNAMED_{k} := 1 + 1, UNNAMED_{k}_TYPE := TYPEOF(1 + 1) "
                     f"SELECT a, a_TYPE, UNNAMED_{k}_TYPE, UNNAMED_{k}")
    assert names == ["a", "a_TYPE", f"UNNAMED_{k}_TYPE", f"UNNAMED_{k}"]


@pytest.mark.parametrize("text, processed, query", [
    ("SELECT 1 AS a\n\n\n  , 2 AS b  ", "SELECT 1 AS a\n  , 2 AS b", ""),
    ("SELECT 'a\n\nb' AS a", "SELECT 'a\n\nb' AS a", ""),   # a quoted text keeps its blank lines
    # A line comment inside a token becomes blanks: it would end the query.
    ("SELECT @echo(1 -- one\n)", "SELECT @echo(UNNAMED_{})", "WITH UNNAMED_{} := 1, "),
])
def test_text_without_evaluation_and_comments_in_tokens(text, processed, query):
    k = alphanum_hash("1 -- one")
    got_processed, got_query, _ = meta.process_const_blocks_and_tokens(text)
    assert got_processed == processed.format(k)
    assert got_query.startswith(query.format(k))


@pytest.mark.parametrize("text, code, at", [
    ("SELECT @echo(@echo('a') || 'b')", "META-NESTED-TOKEN", 13),
    ("SELECT @literal(@bind_keyset(A, B))", "META-NESTED-TOKEN", 16),
    ("CONST a := @literal(1 + 1); SELECT a", "META-TOKEN-IN-CONST-BLOCK", 11),
    ("SELECT 1;\n CONST b := 2, a := @echo('x')\nSELECT a", "META-TOKEN-IN-CONST-BLOCK", 30),
])
def test_overlapping_tokens_are_refused_where_they_stand(text, code, at):
    with pytest.raises(UserException) as refused:
        meta.process_const_blocks_and_tokens(text)
    assert refused.value.code == code
    (location,) = refused.value.location
    line_start = text.rfind("\n", 0, at) + 1
    assert (location.line, location.column) == (text.count("\n", 0, at) + 1, at - line_start)
