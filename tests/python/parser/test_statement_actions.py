"""Statement actions through both parse roads: one query per statement kind,
the records each kind carries, multi-statement texts whose actions are the
same on every run and on both roads, and the user errors of statements."""

import json

import pytest
from antlr4 import CommonTokenStream, InputStream
from returns.result import Failure

from velmora._engine.components.parser import parser_py, syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.ext.olvex.generated.OlvexLexer import OlvexLexer
from velmora._engine.ext.olvex.generated.OlvexParser import OlvexParser
from velmora._engine.shared.exceptions import UserException

from velmora._engine.shared.utils import alphanum_hash

from test_listener_roads import EnginePythonContexts, both_roads, key, text_key, walk


def token_key(line, column):
    """The key of a token logged through a label (LIMIT values, directions)."""
    return "ID_" + alphanum_hash(f"terminal-{line}-{column}")


def plain(value):
    """Records as plain data: action kinds as their names, tuples as lists."""
    if isinstance(value, dict) or (hasattr(value, "items") and hasattr(value, "keys")):
        return {plain(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)) or type(value).__name__.endswith("View"):
        return [plain(v) for v in value]
    if type(value).__name__ == "OlvexActionType":
        return value.value
    return value


def actions_of(query):
    """The actions of both roads, which must agree."""
    native, runtime = both_roads(query)
    assert native.get_actions() == runtime.get_actions()
    return [plain(a) for a in native.get_actions()]


def without_features(action):
    """A defining action without its records."""
    if action["action_type"] not in ("CREATE_FEATURE", "CREATE_FEATURES"):
        return action
    return {k: v for k, v in action.items() if k != "features"}


# One query per statement kind of the grammar (the single ALTER FEATURE and
# DROP FEATURE forms are never reached from a text: the plural forms win),
# with every action it yields; the records of defining actions are left out.
KINDS = [
    ("SELECT A AS X", [
        {"action_type": "CREATE_FEATURES", "properties": {
            "mode_overwrite": "OR_REPLACE", "mode_temporary": "TEMPORARY",
            "query_properties_qs": {"select": [[key(1, 7), "X"]], "tables": [], "aliases": []},
            "query_properties_qnw": {}}, "query_num": 0},
        {"action_type": "SELECT_FEATURES", "features": ["X"], "properties": {
            "query_properties_qs": {"select": [[key(1, 7), "X"]], "tables": [], "aliases": []},
            "query_properties_qnw": {}}, "sub_action_type": "RUN_ANALYTICS", "query_num": 0},
    ]),
    ("USE NS1 AS P, NS2", [
        {"action_type": "USE_GLOBAL_PROPERTIES", "properties": {
            "namespace_used_multiple": [{"namespace": "NS1", "alias": "P"}, {"namespace": "NS2", "alias": None}],
            "namespace_used": "NS1"}, "query_num": 0},
    ]),
    ("CREATE FEATURES IF NOT EXISTS IN NS AS SELECT 1 AS F LIMIT 3", [
        {"action_type": "CREATE_FEATURES", "properties": {
            "query_properties_qs": {"select": [[key(1, 46), "F"]], "tables": [], "aliases": []},
            "query_properties_qnw": {"limit": token_key(1, 59)},
            "mode_overwrite": "IF_NOT_EXISTS", "mode_temporary": "PERSISTENT", "namespace_in": "NS"}, "query_num": 0},
    ]),
    ("CREATE TEMPORARY FEATURE F AS G FROM T1 AS _A", [
        {"action_type": "CREATE_FEATURE", "properties": {
            "from": [key(1, 37)], "mode_overwrite": "NORMAL", "mode_temporary": "TEMPORARY"}, "query_num": 0},
    ]),
    ("DROP FEATURES IF EXISTS A, B", [
        {"action_type": "DROP_FEATURES", "features_expression": "*(FEATURES IF EXISTS A, B)", "if_exists": True,
         "if_possible": False, "query_num": 0},
    ]),
    ("DROP FEATURE A", [
        {"action_type": "DROP_FEATURES", "features_expression": "*(FEATURE A)", "if_exists": False,
         "if_possible": False, "query_num": 0},
    ]),
    ("ALTER FEATURES IF POSSIBLE LIKE 'a%' SET POSITION FIRST, D = 'v', D = 'w', POSITION AFTER Z", [
        {"action_type": "ALTER_FEATURES", "feature": None, "if_exists": False, "if_possible": True,
         "alterations": {"D": "w"}, "positions": [["FIRST"], ["AFTER", "Z"]],
         "features_expression": "*(FEATURES IF POSSIBLE LIKE 'a%')", "query_num": 0},
    ]),
    ("ALTER FEATURE A SET X = 1", [
        {"action_type": "ALTER_FEATURES", "feature": None, "if_exists": False, "if_possible": False,
         "alterations": {"X": "1"}, "positions": [], "features_expression": "*(FEATURE A)", "query_num": 0},
    ]),
    ("EXPLAIN (FORMAT JSON, VERBOSE, INCLUDE (A AS X)) START TRANSACTION", [
        {"action_type": "START_TRANSACTION", "query_num": 0},
        {"action_type": "EXPLAIN", "format": "JSON", "query_num": 0},
    ]),
    ("EXPLAIN (FORMAT JSON, FORMAT HTML)", [{"action_type": "EXPLAIN", "format": "HTML", "query_num": 0}]),
    ("FORMAT (WIDTH(120), FIX) COMMIT", [
        {"action_type": "COMMIT_TRANSACTION", "query_num": 0},
        {"action_type": "FORMAT", "format_options": {"WIDTH": 120, "FIX": True}, "query_num": 0},
    ]),
    ("FORMAT", [{"action_type": "FORMAT", "format_options": {}, "query_num": 0}]),
    ("FORMAT (WIDTH(9223372036854775807))", [
        {"action_type": "FORMAT", "format_options": {"WIDTH": 9223372036854775807}, "query_num": 0},
    ]),
    ("SHOW CREATE FEATURES (LANGUAGE DUCKDB) A, NS.B", [
        {"action_type": "SHOW_CREATE_FEATURES", "features": ["A", "NS.B"], "language": "DUCKDB", "query_num": 0},
    ]),
    ("DESC (FORMAT JSON, LANGUAGE X) A, NS.B", [
        {"action_type": "DESCRIBE", "format": "JSON", "entities": ["A", "NS.B"], "query_num": 0},
    ]),
    ("SHOW MY FEATURES (INCLUDE (A, B IS C)) X LIKE 'p%' IN NS UP TO LEVEL 2 WHERE A >\n  1 "
     "ORDER BY NAME DESC LIMIT 10 OFFSET 5", [
        {"action_type": "SHOW_ENTITIES", "entity": "FEATURES", "names": ["X"],
         "options": {"INCLUDE": [["A", None], ["C", "B"]]}, "option_my": True, "option_recent": False,
         "option_all": False, "in_": "NS", "in_level": "2", "pattern": "p%", "where": "A >\n  1",
         "order_by": [{"column": "NAME", "order": "DESC", "nulls": None}], "limit": 10, "offset": 5,
         "from_": None, "query_num": 0},
    ]),
    ("SHOW FUNCTIONS", [
        {"action_type": "SHOW_ENTITIES", "entity": "FUNCTIONS", "names": None, "options": {}, "option_my": False,
         "option_recent": False, "option_all": False, "in_": None, "in_level": None, "pattern": None,
         "where": None, "order_by": None, "limit": None, "offset": None, "from_": None, "query_num": 0},
    ]),
]


@pytest.mark.parametrize("query, expected", KINDS, ids=[k[0][:40] for k in KINDS])
def test_each_statement_kind_yields_its_actions_on_both_roads(query, expected):
    assert [without_features(a) for a in actions_of(query)] == expected


# Multi-statement texts over every statement kind and the constructs whose
# records are easy to get wrong (types, bound tables, nested queries).
CORPUS = [
    "USE NS AS N; START TRANSACTION; CREATE OR REPLACE FEATURE F IN NS AS CAST(A AS ROW<X INT, Y ARRAY<VARCHAR>>) "
    "FROM T1 AS _T, T2; CREATE FEATURES AS SELECT G := F + 1, H IS INTERVAL '1 DAY' FOR CROSS K := 2; COMMIT",
    "SELECT A AS X FROM T AS _T WHERE A > 1; SELECT B AS X, *, *(FEATURES LIKE 'b%') ORDER BY B LIMIT 2",
    "CONST C := 1 WITH W := C + 1 SELECT TRACE TRANSFORM(ARR USING (SELECT CAST(E AS DECIMAL(10, 2)) AS Y, "
    "TRANSFORM(Z USING (SELECT 1 AS V)) AS U)) AS T, ROW(1 AS P, 2) AS R, LIST[$1] AS L",
    "WITH Q(A, B) AS (BIND_VALUES(ARR) WITH ORDINALITY) SELECT Q.A; SELECT (C, D) := BIND_SQL(SELECT 1),"
    " G := BIND_COLUMNS(K FROM CSV(a,b)), F := BIND_SQL_OR(QUERY (Q1) FOR TABLE T1)",
    "EXPLAIN; FORMAT (ESCAPED); DESCRIBE A; SHOW CREATE FEATURE A; SHOW FEATURES; DROP FEATURES A; "
    "ALTER FEATURES A SET POSITION HIDE; SELECT PI AS P, \"Q\" AS Q, DATE '2024-01-01' AS D",
]


def test_multi_statement_texts_give_the_same_actions_on_every_run_and_both_roads():
    for text in CORPUS:
        first, runtime = both_roads(text)
        again, _ = both_roads(text)
        assert first.get_actions() == again.get_actions() == runtime.get_actions(), text
        native_entry = sb.parse_actions(text, ParserOpts(debug=False)).unwrap()
        interpreter_entry, _ = parser_py.parse_query(text)
        walked = [plain(a) for a in first.get_actions()]
        assert [plain(a.data) for a in native_entry.actions] == [plain(a.data) for a in interpreter_entry] == walked


def test_two_selects_in_one_text_are_independent():
    together = actions_of("SELECT A AS X WHERE A > 1; SELECT B AS X")
    alone = actions_of("SELECT B AS X")
    assert [a["action_type"] for a in together] == ["CREATE_FEATURES", "SELECT_FEATURES"] * 2
    assert together[1]["properties"]["query_properties_qs"]["where"] == key(1, 20, 1, 24)
    # The second statement has the records it has alone (at its own positions), and no WHERE.
    assert [e["feature_used"] for e in together[2]["features"]] == ["B", "X"]
    assert [e["feature_used"] for e in alone[0]["features"]] == ["B", "X"]
    assert together[3]["features"] == ["X"] and "where" not in together[3]["properties"]["query_properties_qs"]


def test_create_feature_from_names_its_tables_on_both_roads():
    (create,) = actions_of("CREATE FEATURE F AS A FROM T1 AS _X, T2")
    assert create["properties"]["from"] == [key(1, 27), key(1, 37)]
    tables = {e["feature_used"]: e["feature_name"] for e in create["features"] if e["function"] == "NAMESPACE_IDENTIFIER"}
    assert tables == {"T1": key(1, 27), "T2": key(1, 37)}
    used = [e for e in create["features"] if e.get("feature_used") == "A"]
    assert used[0]["from"] == {"T1": "_X", "T2": None}


ERRORS = [
    ("SELECT HUGEINT '1' AS H", "LITERAL-TYPE-NON-SUPPORTED", "Literal type constructor HUGEINT is not supported.",
     [(1, 7), (1, 15)], "H"),
    ("SELECT A FROM T AS B", "INVALID-ALIAS-NAME", "Alias name 'B' is not valid: it must start with underscore.",
     [(1, 19)], None),
    ("CREATE OR REPLACE FEATURE IF NOT EXISTS F AS 1", "CREATE-FEATURES-MUST-BE-OR-REPLACE-OR-IF-NOT-EXISTS",
     "Create features must be either OR_REPLACE or IF_NOT_EXISTS, not both!", [(1, 0), (1, 45)], None),
    ("SELECT CAST(1 AS DECIMAL(5, 7)) AS D", "INVALID-DECIMAL-TYPE",
     "DECIMAL(5, 7) is not a decimal type: the width is 1 to 38 and the scale at most the width", [(1, 17), (1, 29)], "D"),
    ("SELECT CAST(1 AS DECIMAL(39, 2)) AS D", "INVALID-DECIMAL-TYPE",
     "DECIMAL(39, 2) is not a decimal type: the width is 1 to 38 and the scale at most the width", [(1, 17), (1, 30)], "D"),
    ("SELECT CAST(1 AS DECIMAL(99999999999999999999, 2)) AS D", "INVALID-DECIMAL-TYPE",
     "The width 99999999999999999999 of DECIMAL is too large", [(1, 17), (1, 48)], "D"),
    ("SELECT CAST(T AS TIMESTAMP(99999999999999999999)) AS D", "INVALID-TIMESTAMP-TYPE",
     "The precision 99999999999999999999 of TIMESTAMP is too large", [(1, 17), (1, 47)], "D"),
    # Numbers past a 64-bit integer, where the statement reads them as integers.
    ("FORMAT (WIDTH(99999999999999999999))", "INTEGER-TOO-LARGE", "The WIDTH 99999999999999999999 is too large",
     [(1, 14), (1, 34)], None),
    ("SHOW FEATURES LIMIT 1 OFFSET 9223372036854775808", "INTEGER-TOO-LARGE",
     "The OFFSET 9223372036854775808 is too large", [(1, 29), (1, 48)], None),
    ("SELECT X LIMIT 99999999999999999999", "INTEGER-TOO-LARGE", "The LIMIT 99999999999999999999 is too large",
     [(1, 15), (1, 35)], None),
    ("SELECT X LIMIT 1 OFFSET 9223372036854775808", "INTEGER-TOO-LARGE",
     "The OFFSET 9223372036854775808 is too large", [(1, 24), (1, 43)], None),
    ("SELECT ARRAY_AGG(X LIMIT 9223372036854775808) AS A", "INTEGER-TOO-LARGE",
     "The LIMIT 9223372036854775808 is too large", [(1, 25), (1, 44)], None),
    ("SELECT 1 =.99999999999999999999 2 AS B", "INTEGER-TOO-LARGE", "The precision 99999999999999999999 is too large",
     [(1, 9)], "B"),
    ("SELECT 1 BETWEEN.99999999999999999999 0 AND 2 AS B", "INTEGER-TOO-LARGE",
     "The precision 99999999999999999999 is too large", [(1, 9), (1, 44)], "B"),
    # A date or timestamp the calendar does not have, which every engine refuses where the query runs.
    ("SELECT DATE '2023-02-29' AS D", "INVALID-DATE-LITERAL",
     "Invalid DATE literal: value='2023-02-29' has no day 29: month 2 of 2023 has 28 days", [(1, 7), (1, 12)], "D"),
    ("SELECT DATE '2024-13-01' AS D", "INVALID-DATE-LITERAL",
     "Invalid DATE literal: value='2024-13-01' has no month 13", [(1, 7), (1, 12)], "D"),
    ("SELECT DATE 'abc' AS D", "INVALID-DATE-LITERAL",
     "Invalid DATE literal: value='abc' is not a date of the form YYYY-MM-DD", [(1, 7), (1, 12)], "D"),
    ("SELECT TIMESTAMP '2024-01-01 25:00:00' AS T", "INVALID-TIMESTAMP-LITERAL",
     "Invalid TIMESTAMP literal: value='2024-01-01 25:00:00' has no time 25:00:00", [(1, 7), (1, 17)], "T"),
    ("SELECT TIMESTAMP '2024-01-01 24:00:00' AS T", "INVALID-TIMESTAMP-LITERAL",
     "Invalid TIMESTAMP literal: value='2024-01-01 24:00:00' has no time 24:00:00", [(1, 7), (1, 17)], "T"),
    ("SELECT TIMESTAMP '2024-01-01 10:00:60' AS T", "INVALID-TIMESTAMP-LITERAL",
     "Invalid TIMESTAMP literal: value='2024-01-01 10:00:60' has no time 10:00:60", [(1, 7), (1, 17)], "T"),
    # A JSON text that is no JSON document, which the engines refuse where the query runs.
    ("SELECT JSON '{' AS J", "INVALID-JSON-LITERAL", "Invalid JSON literal: value='{' is not a JSON document",
     [(1, 7), (1, 12)], "J"),
    ("SELECT JSON '[1] x' AS J", "INVALID-JSON-LITERAL", "Invalid JSON literal: value='[1] x' is not a JSON document",
     [(1, 7), (1, 12)], "J"),
    ("""SELECT JSON '{"a" 1}' AS J""", "INVALID-JSON-LITERAL",
     """Invalid JSON literal: value='{"a" 1}' is not a JSON document""", [(1, 7), (1, 12)], "J"),
    ("SELECT JSON '01' AS J", "INVALID-JSON-LITERAL", "Invalid JSON literal: value='01' is not a JSON document",
     [(1, 7), (1, 12)], "J"),
    # A namespace is the first part of its features' names: a quoted part makes names no lookup reads.
    ('CREATE FEATURES IN VL."a b" AS SELECT 1 AS X', "INVALID-NAMESPACE-NAME",
     'Namespace VL."A B" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.',
     [(1, 19), (1, 22)], None),
    ('CREATE FEATURE F IN VL."a-b" AS 1', "INVALID-NAMESPACE-NAME",
     'Namespace VL."A-B" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.',
     [(1, 20), (1, 23)], None),
    ('USE NS, VL."a b" AS V', "INVALID-NAMESPACE-NAME",
     'Namespace VL."A B" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.', [(1, 8), (1, 11)],
     None),
    ('CREATE FEATURES IN VL."X" AS SELECT 1 AS X', "INVALID-NAMESPACE-NAME",
     'Namespace VL."X" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.',
     [(1, 19), (1, 22)], None),
    ('SHOW FEATURES IN VL."a b"', "INVALID-NAMESPACE-NAME",
     'Namespace VL."A B" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.',
     [(1, 17), (1, 20)], None),
    ('SELECT VL."a b".*', "INVALID-NAMESPACE-NAME",
     'Namespace VL."A B" is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.', [(1, 7), (1, 10)],
     None),
    # Every use of a name spelled like a built-in constant reads the
    # constant, so a bound name of that spelling could never be read.
    ("SELECT y FOR e := BIND_VALUE(5)", "FEATURE-NAME-IS-CONSTANT",
     "E is a built-in constant and cannot name a feature", [(1, 13)], None),
    ('WITH x := INPUT(BIGINT) SELECT x FOR (x, "NULL") := BIND_VALUES(ARRAY[ROW(1, 2)])', "FEATURE-NAME-IS-CONSTANT",
     "NULL is a built-in constant and cannot name a feature", [(1, 41)], None),
    # Cleaning drops a pair of parentheses before the refused literal: both
    # roads show it where it was written.
    ("SELECT ((1)) AS A, HUGEINT '1' AS H", "LITERAL-TYPE-NON-SUPPORTED",
     "Literal type constructor HUGEINT is not supported.", [(1, 19), (1, 27)], "H"),
]


@pytest.mark.parametrize("query, code, message, locations, feature_name", ERRORS, ids=[e[1] for e in ERRORS])
def test_statement_errors_reach_the_caller_alike_on_both_roads(query, code, message, locations, feature_name):
    result = sb.parse_actions(query, ParserOpts(debug=False))
    assert isinstance(result, Failure)
    with pytest.raises(UserException) as interpreter_error:
        parser_py.parse_query(query)
    for error in (result.failure(), interpreter_error.value):
        assert (error.code, error.message) == (code, message)
        assert [(loc.line, loc.column) for loc in error.location] == locations
        assert (error.extensions or {}).get("feature_name") == feature_name


def test_the_single_feature_alter_and_drop_are_refused_where_a_tree_holds_them():
    for text, rule, code, message in [
        ("ALTER FEATURE A SET X = 1", "alterFeatureStatement", "ALTER-FEATURE-SINGLE-NOT-ACTIVE",
         "It has been overwritten by ALTER FEATURES."),
        ("DROP FEATURE A", "dropFeatureStatement", "DROP-FEATURE-SINGLE-NOT-ACTIVE",
         "It has been overwritten by DROP FEATURES."),
    ]:
        parser = OlvexParser(CommonTokenStream(OlvexLexer(InputStream(text))))
        tree = getattr(parser, rule)()
        with pytest.raises(UserException) as error:
            walk(sb._impl.convert_runtime_tree(tree, text), EnginePythonContexts())
        assert (error.value.code, error.value.message) == (code, message)
        assert [(loc.line, loc.column) for loc in error.value.location] == [(1, 0), (1, len(text) - 1)]


def test_an_empty_select_some_is_cleaned_into_a_star():
    # The cleaning turns "*()" into "*", so the listener's refusal of empty
    # filters is never reached from a text; a blank between them is a syntax error.
    assert actions_of("SELECT *()")[1]["features"] == ["*"]
    result = sb.parse_actions("SELECT *( )", ParserOpts(debug=False))
    assert isinstance(result, Failure) and result.failure().code.startswith("SYNTAX-ERROR")


def test_a_bound_table_is_named_after_its_names_and_position():
    (create, select) = actions_of("SELECT (A, B) := BIND_VALUES(ARR)")
    assert select["features"] == ["A", "B"]
    (table,) = [e for e in create["features"] if e.get("context") == "TABLE"]
    expected = "UNNAMED_" + alphanum_hash(json.dumps(["A", "B"], indent=4, sort_keys=True) + "1" + "7")
    assert table["feature_used"] == expected
    (values,) = [e for e in create["features"] if e["function"] == "BIND_VALUES"]
    assert values["params"] == [key(1, 29), [text_key("A"), text_key("B")], text_key("False")]
