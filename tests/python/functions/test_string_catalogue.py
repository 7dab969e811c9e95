"""The string and regular-expression entries over rows bound to inputs, as a
request translates them: DuckDB and DataFusion run the SQL and the rows are
checked against values worked out by hand (text outside ASCII, NULLs, empty
texts, column patterns and separators); the Trino and BigQuery SQL parses in
SQLGlot, and the BigQuery texts of the pattern entries, read by SQLGlot as
BigQuery and run on DuckDB, which reads patterns with the same library (RE2),
give the same rows."""

import contextvars

import duckdb
import pytest
import sqlglot

from sql_support import datafusion_rows, duckdb_rows, parse_sql
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.translator import inference
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import RestrictionEnum
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()

DECOMPOSED_E = "e\u0301"  # e and a combining acute accent: two code points


def olvex_text(value):
    return "NULL(VARCHAR)" if value is None else "'" + value.replace("'", "''") + "'"


def request_text(formula, rows):
    """`formula` over the inputs a and b, one result per bound row, in the
    rows' order."""
    bound = ", ".join(f"ROW({k} AS k, {olvex_text(a)} AS a, {olvex_text(b)} AS b)" for k, (a, b) in enumerate(rows))
    return (f"WITH k := INPUT(BIGINT), a := INPUT(VARCHAR), b := INPUT(VARCHAR), r := {formula} "
            f"SELECT k, r FOR (k, a, b) := BIND_VALUES(ARRAY[{bound}]) ORDER BY k")


def translate(text, language):
    def request():
        cv_user_context.set(IdentityScope.local())
        try:
            response = query_vl_helper(text, language, reference="default")
            return response["data"][response["reference"]]["query_sql"]
        finally:
            reset_context_state()

    return contextvars.copy_context().run(request)


def refusal(text, language):
    with pytest.raises((UserException, ApplicationException)) as caught:
        translate(text, language)
    return caught.value.code


def results(rows):
    return [row[-1] for row in rows]


SAME = object()  # DataFusion gives the DuckDB values

# name -> (formula, rows of (a, b), values on DuckDB, values on DataFusion or
# the code it refuses the call with, whether the BigQuery text runs on DuckDB
# through SQLGlot)
CASES = {
    # code points, not bytes or graphemes
    "length": ("LENGTH(a)", [("ß", None), (DECOMPOSED_E, None), ("😀😁", None), ("", None), (None, None)],
               [1, 2, 2, 0, None], SAME, False),
    "upper sharp s": ("UPPER(a)", [("straße", None), ("café", None), ("ẞ", None)], ["STRASSE", "CAFÉ", "ẞ"], SAME,
                      False),
    "lower": ("LOWER(a)", [("CAFÉ ẞ", None), (None, None)], ["café ß", None], SAME, False),
    "lpad": ("LPAD(a, 4, '·')", [("é", None), (DECOMPOSED_E, None), ("😀😀😀😀😀", None)],
             ["···é", "··" + DECOMPOSED_E, "😀😀😀😀"], SAME, False),
    "rpad": ("RPAD(a, 3, 'ü')", [("é", None), ("abcd", None)], ["éüü", "abc"], SAME, False),
    "position": ("POSITION('l' IN a)", [("héllo", None), ("€", None)], [3, 0], SAME, False),
    "strpos": ("STRPOS(a, b)", [("aöb", "b"), ("😀x", "x"), ("x", None)], [3, 2, None], SAME, False),
    "substr": ("SUBSTR(a, -3)", [("héllo", None), ("ab", None)], ["llo", "ab"], SAME, False),
    "codepoint": ("CODEPOINT(a)", [("€", None), ("", None), ("😀x", None), (None, None)], [8364, 0, 128512, None],
                  SAME, False),
    "chr of codepoint": ("CHR(CODEPOINT(a))", [("é", None), ("😀", None)], ["é", "😀"], SAME, False),
    "levenshtein": ("LEVENSHTEIN_DISTANCE(a, b)",
                    [("café", "cafe"), ("😀a", "a"), ("", "abc"), ("kitten", "sitting"), ("über", "uber"),
                     (None, "x"), ("x", None)],
                    [1, 1, 3, 3, 1, None, None], SAME, False),
    "hamming": ("HAMMING_DISTANCE(a, b)", [("café", "cafè"), ("karolin", "kathrin"), ("", ""), (None, "x")],
                [1, 3, 0, None], "EARLY-SQL-EVALUATION-FAILURE", False),
    "translate": ("TRANSLATE(a, 'éü', 'e')", [("éüx", None), (None, None)], ["ex", None], SAME, False),
    # whitespace at the ends, tabs and line breaks included
    "trim": ("TRIM(a)", [("\t\n a b \r\n", None), (" x\x0b\x0c", None), ("y", None)], ["a b", "x", "y"], SAME,
             False),
    "ltrim": ("LTRIM(a)", [("\t\n a ", None)], ["a "], SAME, False),
    "rtrim": ("RTRIM(a)", [(" a \r\n", None)], [" a"], SAME, False),
    # NULLs add nothing, a separator may be a column
    "concat infix": ("a || b", [("A", None), (None, None), ("é", "😀")], ["A", "", "é😀"], SAME, False),
    "concat": ("CONCAT(a, '-', b)", [("x", "y"), (None, "y")], ["x-y", "-y"], SAME, False),
    "concat_ws": ("CONCAT_WS('-', a, b, 'z')", [("x", None), (None, None), ("x", "y")], ["x-z", "z", "x-y-z"], SAME,
                  False),
    "concat_ws of nulls": ("CONCAT_WS('-', a, b)", [(None, None)], [""], SAME, False),
    "concat_ws column separator": ("CONCAT_WS(b, 'x', a, 'y')", [("m", "-"), (None, ", "), ("m", None)],
                                   ["x-m-y", "x, y", None], SAME, False),
    "replace without replacement": ("REPLACE(a, b)", [("a-b-c", "-"), ("abc", "x")], ["abc", "abc"], SAME, False),
    # splitting: the empty text is one empty part, past the last part is ''
    "split": ("SPLIT(a, ',')", [("", None), ("a,,b", None), (None, None)], [[""], ["a", "", "b"], None], SAME,
              False),
    "split_part": ("SPLIT_PART(a, '-', 3)", [("a-b", None), ("a-b-c", None), (None, None)], ["", "c", None], SAME,
                   True),
    # patterns: NULL is no match, no match is '', the whole match is group 0
    "contains": ("REGEX_CONTAINS(a, b)", [("abc", "b"), (None, "b"), ("abc", None), ("Hello", "(?i)hello")],
                 [True, False, False, True], SAME, True),
    "extract first whole match": ("REGEX_EXTRACT_FIRST(a, '(\\d+)-(\\d+)')",
                                  [("x12-34y56-78", None), ("none", None), (None, None)], ["12-34", "", None], SAME,
                                  True),
    "extract first group": ("REGEX_EXTRACT_FIRST(a, '(x)?(b)', 1)", [("ab", None), ("xb", None)], ["", "x"], SAME,
                            True),
    "extract first group 0": ("REGEX_EXTRACT_FIRST(a, 'b(c)', 0)", [("abcd", None)], ["bc"], SAME, True),
    # a dot of the pattern still stops at a line break
    "extract first column pattern": ("REGEX_EXTRACT_FIRST(a, b)", [("abc123", "\\d+"), ("a\nb axb", "a.b"),
                                                                   ("abc", None)],
                                     ["123", "axb", None], SAME, True),
    "extract all": ("REGEX_EXTRACT_ALL(a, '[a-z]\\d')", [("a1b2", None), ("", None), (None, None)],
                    [["a1", "b2"], [], None], "EARLY-SQL-EVALUATION-FAILURE", True),
    "replace first": ("REGEX_REPLACE_FIRST(a, b, '<\\0>')",
                      [("a1b22", "\\d+"), ("abc", "x*"), ("abc", "z"), ("a\nb axb axb", "a.b")],
                      ["a<1>b22", "<>abc", "abc", "a\nb <axb> axb"], SAME, True),
    "replace first dollar": ("REGEX_REPLACE_FIRST(a, '\\d', '$1x')", [("a1b2", None)], ["a$1xb2"], SAME, True),
    "replace first null replacement": ("REGEX_REPLACE_FIRST(a, 'x', b)", [("abc", None)], [None], SAME, True),
    "replace all": ("REGEX_REPLACE_ALL(a, '([a-z])(\\d)', '\\2\\1')", [("a1b2c", None), (None, None)],
                    ["1a2bc", None], SAME, True),
    "replace all dollar": ("REGEX_REPLACE_ALL(a, '\\d', '$')", [("a1b2", None)], ["a$b$"], SAME, True),
}


def case_params():
    return [pytest.param(name, *case, id=name) for name, case in CASES.items()]


@pytest.mark.parametrize("name, formula, rows, on_duckdb, on_datafusion, bigquery_runs", case_params())
def test_rows_on_duckdb_and_datafusion(name, formula, rows, on_duckdb, on_datafusion, bigquery_runs):
    text = request_text(formula, rows)
    assert results(duckdb_rows(translate(text, L.DUCKDB))) == on_duckdb
    if isinstance(on_datafusion, str):
        assert refusal(text, L.DATAFUSION) == on_datafusion
    else:
        assert results(datafusion_rows(translate(text, L.DATAFUSION))) == on_duckdb


@pytest.mark.parametrize("name, formula, rows, on_duckdb, on_datafusion, bigquery_runs", case_params())
def test_trino_and_bigquery_parse(name, formula, rows, on_duckdb, on_datafusion, bigquery_runs):
    text = request_text(formula, rows)
    parse_sql(translate(text, L.TRINO), "trino")
    if name in ("hamming", "extract all"):
        return  # BigQuery has no HAMMING_DISTANCE; its REGEX_EXTRACT_ALL is checked below
    sql = translate(text, L.BIGQUERY)
    parse_sql(sql, "bigquery")
    if bigquery_runs:
        assert results(duckdb_rows(sqlglot.transpile(sql, read="bigquery", write="duckdb")[0])) == on_duckdb


def test_bigquery_lists_whole_matches_only():
    rows = [("a1b2", None), ("", None)]
    sql = translate(request_text("REGEX_EXTRACT_ALL(a, '[a-z]\\d', 0)", rows), L.BIGQUERY)
    assert results(duckdb_rows(sqlglot.transpile(sql, read="bigquery", write="duckdb")[0])) == [["a1", "b2"], []]
    text = request_text("REGEX_EXTRACT_ALL(a, '([a-z])(\\d)', 2)", rows)
    assert refusal(text, L.BIGQUERY) == "REGEX-EXTRACT-ALL-GROUP-NOT-SUPPORTED"
    parse_sql(translate(text, L.TRINO), "trino")
    assert results(duckdb_rows(translate(text, L.DUCKDB))) == [["1", "2"], []]


def test_trino_replacements_name_groups_with_dollars():
    sql = translate("SELECT REGEX_REPLACE_ALL('a1', '(\\d)', '\\1$') AS x", L.TRINO)
    # The replacement is rewritten where the query runs: \1 becomes $1 and a
    # dollar sign \$.
    assert "REGEXP_REPLACE('\\1$', '\\\\(\\d)(\\d*)|\\\\(\\\\)|(\\$)'" in sql
    parse_sql(sql, "trino")


def test_hamming_distance_of_unequal_lengths_fails_where_it_runs():
    sql = translate(request_text("HAMMING_DISTANCE(a, b)", [("abc", "ab")]), L.DUCKDB)
    with pytest.raises(duckdb.Error, match="HAMMING_DISTANCE: the strings must have the same length"):
        duckdb_rows(sql)


REFUSED = [
    # arguments only Trino writes
    ("STRPOS(a, b, 2)", [L.DUCKDB, L.DATAFUSION, L.BIGQUERY], "STRPOS-INSTANCE-NOT-SUPPORTED",
     "STRPOS() instance parameter is not supported for LanguageEnum."),
    ("SPLIT(a, b, 1)", [L.DUCKDB, L.DATAFUSION, L.BIGQUERY], "SPLIT-LIMIT-NOT-SUPPORTED",
     "SPLIT() limit parameter is not supported for LanguageEnum."),
    # a group number is read as written, not from a column
    ("REGEX_EXTRACT_FIRST(a, b, k)", [L.DUCKDB, L.TRINO], "EVALUATION-MODE-NOT-LITERAL",
     "REGEX_EXTRACT_FIRST() parameter 'group_num' must be a literal"),
    ("REGEX_EXTRACT_ALL(a, b, k)", [L.DUCKDB, L.BIGQUERY], "EVALUATION-MODE-NOT-LITERAL",
     "REGEX_EXTRACT_ALL() parameter 'group_num' must be a literal"),
    # functions only Trino has
    ("LUHN_CHECK(a)", [L.DUCKDB, L.DATAFUSION, L.BIGQUERY], "EARLY-SQL-EVALUATION-FAILURE", "will fail"),
    ("WORD_STEM(a, 'en')", [L.DUCKDB, L.DATAFUSION, L.BIGQUERY], "EARLY-SQL-EVALUATION-FAILURE", "will fail"),
    ("SOUNDEX(a)", [L.DUCKDB, L.DATAFUSION, L.BIGQUERY], "JEXPR-CANNOT-FIND-TEMPLATE", "Can't find template"),
]


@pytest.mark.parametrize("formula, languages, code, message", REFUSED, ids=[r[0] for r in REFUSED])
def test_calls_a_dialect_cannot_write_are_refused_with_a_code(formula, languages, code, message):
    text = request_text(formula, [("a-b", "b")])
    for language in languages:
        with pytest.raises((UserException, ApplicationException)) as caught:
            translate(text, language)
        assert (caught.value.code, message in caught.value.message) == (code, True), language
    if code != "EVALUATION-MODE-NOT-LITERAL":
        parse_sql(translate(text, L.TRINO), "trino")


def test_features_computed_with_trino_only_functions_carry_the_restriction():
    def feature(name, function, **params):
        return Feature(name=name, function=function,
                       params={k: Expression.Identifier(v) for k, v in params.items()})

    lf = LocalFeatures({
        "a": Feature(name="a", function="INPUT", params={}, feature_type=deserialize_type("VARCHAR")),
        "code": feature("code", "SOUNDEX", expr="a"),
        "valid": feature("valid", "LUHN_CHECK", expr="a"),
        "stem": feature("stem", "WORD_STEM", expr="a"),
        "shown": feature("shown", "LOWER", expr="code"),
        "plain": feature("plain", "LOWER", expr="a"),
    })
    for name in ("code", "valid", "stem", "shown"):
        assert inference._infer_feature_restrictions(name, lf) == [RestrictionEnum.TRINO], name
    assert inference._infer_feature_restrictions("plain", lf) == []


FORMATTED = (
    "WITH s := INPUT(VARCHAR), t := INPUT(VARCHAR) "
    "SELECT a := s || t, b := s || (t || 'x'), c := CONCAT(s, '-', t), d := CONCAT_WS(', ', s, t), "
    "e := POSITION('b' IN s), f := REGEX_REPLACE_FIRST(s, '(\\d+)', '<\\1>'), g := LEN(TRIM(s)), "
    "h := SUBSTR(s, -2), i := REPLACE(s, '-'), j := s.UPPER() "
    "FOR (s, t) := BIND_VALUES(ARRAY[ROW('a1-b' AS s, 'é' AS t)])"
)


def test_format_writes_calls_as_written_and_reads_back_to_the_same_sql():
    (formatted,), = duckdb_rows(translate("FORMAT " + FORMATTED, L.DUCKDB))
    for written in ("A := S || T,", "B := S || (T || 'x'),", "C := CONCAT(S, '-', T),", "D := CONCAT_WS(', ', S, T),",
                    "E := POSITION('b' IN S),", "G := LEN(TRIM(S)),", "J := S.UPPER()"):
        assert written in formatted, formatted
    for language in (L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION):
        assert translate(formatted, language) == translate(FORMATTED, language), language
    assert duckdb_rows(translate(formatted, L.DUCKDB)) == [
        ("a1-bé", "a1-béx", "a1-b-é", "a1-b, é", 4, "a<1>-b", 4, "-b", "a1b", "A1-B")]
