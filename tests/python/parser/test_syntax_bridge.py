"""The native parser bridge: parse results as Success or Failure, the
outputs a parse writes, comments, and the tree the listener walks."""

import os
import sys

import pytest
import structlog.testing
from returns.result import Failure, Success

from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import AntlrActions, ParserOpts
from velmora._engine.components.parser.utils_cpp import get_hash_cpp
from velmora._engine.datamodel.misc.models import Location
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import alphanum_hash

from parse_listeners import SelectRecorder


def test_a_syntax_error_is_a_failure_at_the_position_the_user_wrote(in_request):
    result, outputs = in_request(lambda: sb.parse_actions("\nselect a\nwhere ns/yy + )", ParserOpts()))
    assert isinstance(result, Failure)
    error = result.failure()
    assert error.code == "SYNTAX-ERROR/SYNTAX_ERROR"
    assert error.message.startswith("Syntax error at line 3:14 - mismatched input ')' expecting ")
    assert error.message.endswith(" (offending symbol: ')')")
    assert error.location == [Location(line=3, column=14)]
    assert list(error.extensions) == ["expected_tokens", "rule_stack", "offending_symbol"]
    assert error.extensions["rule_stack"].startswith("multiStatement > statement")
    assert list(outputs) == ["cpp_errors", "cpp_warnings", "cpp_trace"]
    assert outputs["cpp_trace"] == ""
    first = outputs["cpp_errors"][0]
    assert list(first) == ["code", "message", "line", "column", "start_index", "stop_index", "offending_symbol",
                           "expected_tokens", "rule_stack"]
    # The records are the parser's own, on the cleaned text it read.
    assert (first["line"], first["column"]) == (2, 16)


@pytest.mark.parametrize("openers", [1, 2000])
def test_unclosed_comment_openers_are_refused_at_the_first_star(in_request, openers):
    """With no close after it, an opener is a slash and a star: the star is
    the error, however many openers follow."""
    result, _ = in_request(lambda: sb.parse_actions("select 1;\nselect 2 " + "/* " * openers, ParserOpts()))
    error = result.failure()
    assert error.code == "SYNTAX-ERROR/SYNTAX_ERROR"
    assert error.message.startswith("Syntax error at line 2:10 - mismatched input '*' expecting ")
    assert error.location == [Location(line=2, column=10)]


@pytest.mark.parametrize("query, line, column", [
    ("    SELECT -(2) AS n", 1, 11),
    ("\n\n   SELECT -(2) AS n", 3, 10),
    ("SELECT ((1)) AS a, -(2) AS n", 1, 19),
    ("SELECT ns/f AS a, -(2) AS n", 1, 18),
    ("SELECT 'ß' AS a /* ßß */, -(2) AS n", 1, 26),
])
def test_a_refusal_of_the_walk_is_at_the_position_the_user_wrote(in_request, query, line, column):
    """The walk reads the cleaned text (trimmed, quoted, upper-cased): its
    refusals are shown where the user wrote the construct, as syntax errors are."""
    result, _ = in_request(lambda: sb.parse_actions(query, ParserOpts()))
    error = result.failure()
    assert error.code == "UNARY-OPERATOR-NOT-SUPPORTED"
    assert error.location[0] == Location(line=line, column=column)


@pytest.mark.parametrize("query, line, column, feature", [
    ("SELECT ? AS X", 1, 7, "X"),
    ("\n  SELECT 1 AS a, -- is ? a parameter\n  $1 + 'x?' + ? AS b", 3, 14, "B"),
    ("CONST c := NOT ? SELECT c", 1, 15, None),
    ("SHOW FEATURES WHERE NAME = ? ORDER BY NAME", 1, 27, None),
])
def test_a_bare_question_mark_is_a_syntax_error_at_the_mark(in_request, query, line, column, feature):
    """A parameter must say which value it stands for ($1, $2 ...): a "?" is
    the user's mistake, refused at the mark, never an engine fault."""
    result, _ = in_request(lambda: sb.parse_actions(query, ParserOpts()))
    error = result.failure()
    assert (type(error).__name__, error.code) == ("UserException", "SYNTAX-ERROR/SYNTAX_ERROR")
    assert error.message == ("A positional parameter is written as $ and its position ($1, $2, ...); "
                             "a bare ? stands for no value.")
    assert error.location == [Location(line=line, column=column)]
    assert error.extensions["offending_symbol"] == "?"
    assert error.extensions.get("feature_name") == feature


def test_numbered_parameters_and_question_marks_in_texts_pass_the_walk(in_request):
    result, _ = in_request(lambda: sb.parse_actions("SELECT $1 + $02 AS x, '?' AS y -- ?", ParserOpts()))
    assert isinstance(result, Success)


def test_statements_and_comments_outside_debug_mode(in_request, statement_listener):
    statement_listener(SelectRecorder)
    query = "select 1; -- sqlite notes\n/* OLVEX */ select 2 -- SQL\n;select 3 /* SQL_SOURCE t */"
    result, outputs = in_request(lambda: sb.parse_actions(query, ParserOpts()))
    assert isinstance(result, Success) and outputs == {}
    actions = result.unwrap()
    assert isinstance(actions, AntlrActions) and actions.debug_logs is None
    assert [(a.get("text"), a.get("query_num")) for a in actions] == [("SELECT1", 0), ("SELECT2", 1), ("SELECT3", 2)]
    assert actions.comment_tokens == [
        {"type": "line", "text": "-- SQLITE NOTES", "line": 1, "column": 10},
        {"type": "block", "text": "/* SQL_SOURCE T */", "line": 3, "column": 10},
    ]
    assert sb.parse_actions("SELECT 1 -- non-strict", ParserOpts()).unwrap().comment_tokens is None


def test_debug_mode_writes_the_parse(in_request):
    result, outputs = in_request(lambda: sb.parse_actions("SELECT 1 -- c", ParserOpts(debug=True)))
    assert list(outputs) == ["cpp_nodes", "cpp_warnings", "cpp_trace", "cpp_hidden_tokens"]
    # The debug trace listener's trace of the tree.
    logs = result.unwrap().debug_logs
    assert logs.startswith("\n<Rule\nhash=") and logs.endswith("</Rule>\n")
    root = outputs["cpp_nodes"][0]
    assert root["class_name"] == "MultiStatement" and list(root) == sorted(root)
    assert outputs["cpp_hidden_tokens"][-1]["text"] == "-- C"
    assert "Timing breakdown" in outputs["cpp_trace"]
    _, outputs = in_request(lambda: sb.parse_actions("SELECT(1)", ParserOpts(debug=True)))
    assert "cpp_hidden_tokens" not in outputs


def test_user_errors_of_the_walk_are_failures_and_others_pass(statement_listener):
    statement_listener(SelectRecorder)
    result = sb.parse_actions("SELECT 1; SELECT BOOM", ParserOpts())
    assert result.failure().code == "BOOM"
    with pytest.raises(ApplicationException):
        sb.parse_actions("SELECT CRASH", ParserOpts())


class Recording:
    def __init__(self):
        self.calls = []

    def enterEveryRule(self, node):
        self.calls.append(("every+", node.class_name))

    def exitEveryRule(self, node):
        self.calls.append(("every-", node.class_name))

    def visitTerminal(self, node):
        self.calls.append(("terminal", node.getText()))

    def enterSelect(self, node):
        self.calls.append(("enterSelect", node.class_name))

    def exitMultiStatement(self, node):
        self.calls.append(("exitMultiStatement", node.class_name))


def test_the_walker_calls_handlers_in_order_and_skips_error_leaves():
    result = sb.native_syntax.ASTBuilder().parse("SELECT A,, B", "multiStatement")
    assert any(n.class_name == "Error" for n in result.nodes)
    root = sb.build_tree(result.nodes)
    listener = Recording()
    sb.ParseTreeWalkerCpp().walk(listener, root)
    calls = listener.calls
    assert calls[:3] == [("every+", "MultiStatement"), ("every+", "Select"), ("enterSelect", "Select")]
    assert calls[-2:] == [("exitMultiStatement", "MultiStatement"), ("every-", "MultiStatement")]
    terminals = [text for kind, text in calls if kind == "terminal"]
    leaves = [n for n in result.nodes if n.class_name == "Terminal"]
    assert terminals == [n.value for n in leaves]
    assert sum(kind == "every+" for kind, _ in calls) == sum(kind == "every-" for kind, _ in calls)
    again = Recording()
    sb.ParseTreeWalkerCpp().walk(again, root)
    assert again.calls == calls
    with pytest.raises(AttributeError):
        sb.ParseTreeWalkerCpp().walk(object(), root)


def record(hash, class_name="Rule", parent="", children=(), value="", **fields):
    node = sb.native_syntax.ASTNode()
    node.hash, node.class_name, node.parent, node.value = hash, class_name, parent, value
    node.children_order = list(children)
    for name, v in fields.items():
        setattr(node, name, v)
    return node


def test_rule_nodes_answer_accessors_labels_and_links_from_their_records():
    records = [
        record("c", parent="r", start_line=2, start_column=3, stop_line=2, stop_column=9),
        record("r", children=["t", "e", "c", "missing"], value="root", rule_index=4, input_stream="src",
               method_values={"expression": '["c"]', "items": "[]", "bare": "t", "gone": '["missing"]',
                              "op": '["t"]'},
               method_is_vector={"items": True, "gone": True}, method_is_terminal={"op": True},
               attribute_values={"left": '["c"]', "all": '["c", "c"]'}, attribute_is_vector={"all": True}),
        record("t", class_name="Terminal", value="+", start_line=1, start_column=5),
        record("e", class_name="Error", value="?"),
    ]
    root = sb.build_tree(records)
    assert root.hash == "r" and root.getText() == "root" and root.getRuleIndex() == 4
    assert root.getInputStream() == "src" and root.parentCtx is None and root._cpp_node.hash == "r"
    terminal, error, child = root.children
    assert root.getChildCount() == 3 and root.getChild(3) is None and root.getChild(-1) is None
    assert type(terminal).__name__ == "TerminalNode" and terminal.text == "+" and terminal.class_name == "Terminal"
    assert (terminal.symbol.line, terminal.symbol.column) == (1, 5) and terminal.parentCtx is root
    assert isinstance(error, sb.ErrorNode) and error.class_name == "Error" and error.parentCtx is root
    assert child.parentCtx is root and root.children[2] is child
    assert root.expression() is child and root.left is child and root.all == [child, child]
    assert root.items() == [] and root.items() is not root.items()
    assert root.gone() == [] and root.bare() is None and root.nothing is None
    assert root.op() is root._node_map["t"] and type(root.op()).__name__ == "TreeNode"
    assert root._resolve_node_reference("t") is root._node_map["t"]
    assert root.method_values["expression"] == [child] and root.method_values["bare"] is root._node_map["t"]
    assert root.hasattr("expression()") and root.hasattr("expression") and not root.hasattr("children")
    assert root.safe_get() is root and root.safe_get("expression()", "getText()") == ""
    assert root.safe_get("nothing()", "getText()", default="d") == "d"
    with pytest.raises(AttributeError):
        terminal.expression
    # Tokens reached through accessors hash as rules over their span, the
    # same tokens listed as children as terminals.
    assert get_hash_cpp(root.op()) == "ID_" + alphanum_hash("rule-1-5-0-0")
    assert get_hash_cpp(terminal) == "ID_" + alphanum_hash("terminal-1-5")


def test_tree_building_without_a_root():
    assert sb.build_tree([]) is None
    assert sb.build_tree([record("a", parent="b")]) is None
    root = sb.build_tree([record("a", parent="b"), record("b")])
    assert root.hash == "b"
    with pytest.raises(AttributeError, match="hash"):
        sb.build_tree([record("b"), None])


def test_terminal_and_error_wrappers_made_by_the_host():
    terminal = sb.TerminalNode(("x", "Terminal"))
    assert (terminal.symbol.line, terminal.symbol.column) == (0, 0) and terminal.parentCtx is None
    assert terminal.children == [] and terminal.children is not terminal.children
    assert terminal.getChildCount() == 0 and terminal.getChild(0) is None and terminal.getText() == "x"
    error = sb.ErrorNode(cpp_node_data=("?", "Error"))
    with pytest.raises(AttributeError):
        error.symbol
    token = sb.Token(line=3, column=7)
    assert (token.line, token.column) == (3, 7)
    with pytest.raises(TypeError):
        sb.Token(3)


def test_records_of_errors_and_hidden_tokens():
    error = sb.native_syntax.ParseError()
    error.code, error.line, error.column = "AMBIGUITY", 0, 0
    assert list(sb._parse_error_to_dict(error)) == [
        "code", "message", "line", "column", "start_index", "stop_index", "offending_symbol", "expected_tokens",
        "rule_stack"]
    assert sb._parse_error_to_location(error) == []
    error.line = 1
    assert sb._parse_error_to_location(error) == [Location(line=1, column=0)]
    token = sb.native_syntax.HiddenToken()
    assert list(sb._hidden_token_to_dict(token)) == [
        "type", "text", "line", "column", "start_index", "stop_index", "channel"]
    assert sb._DIRECTIVE_KEYWORDS == ("NON-STRICT", "SQL", "OLVEX")


def test_the_module_loads_the_native_parser_without_touching_the_library_search_path():
    assert sys.path.index(sb._antlr_dir) >= 0
    assert sb._ld_key == "LD_LIBRARY_PATH"
    assert sb._antlr_dir not in os.environ.get("LD_LIBRARY_PATH", "")
    assert sb.native_syntax.__name__ == "native_syntax"
    assert sb.tracer is not None and sb.CppNode is sb.native_syntax.ASTNode


# Statements whose walk carries state from one to the next (a namespace in
# use, WITH definitions, statement numbers) and one whose walk logs; a text of
# many is long enough to be parsed on a thread of its own, and its statements
# are walked while the rest is parsed.
LONG_STATEMENTS = [
    "USE NS1 AS N, NS2",
    "SELECT A + {n} AS B, C * 2 AS D FROM T WHERE A > 3 ORDER BY A DESC LIMIT 10",
    "WITH Q (G, H) AS (SELECT X, {n}) SELECT Q.G, ARRAY[1, 2, 3][1] /* inline */",
    "CREATE FEATURES IN NS AS SELECT G{n} := X * {n}, H{n} := EXTRACT(YEAR FROM X)",
    "WITH items := ARRAY[ROW(1 AS qty, 2 AS price)] SELECT TRANSFORM(items USING (SELECT qty * price AS amount)) AS t",
]
LONG_COUNT = 300
WALK_ERROR = "SELECT HUGEINT '1' AS H"


def long_statements(count=LONG_COUNT):
    return [LONG_STATEMENTS[n % len(LONG_STATEMENTS)].format(n=n) for n in range(count)]


def parse_logged(text):
    with structlog.testing.capture_logs() as logs:
        result = sb.parse_actions(text, ParserOpts())
    return result, logs


def test_a_long_text_walked_while_it_is_parsed_gives_what_one_walk_of_its_whole_tree_gives():
    text = ";\n".join(long_statements()) + ";\n"
    assert len(text) > 20000
    result, logs = parse_logged(text)
    with structlog.testing.capture_logs() as whole_logs:
        nodes = sb.native_syntax.ASTBuilder().parse(sb.clean_query(text), "multiStatement").nodes
        whole, _ = sb.build_actions(False, sb.build_tree(nodes))
    actions = [a.data for a in result.unwrap()]
    assert actions == whole
    assert len(actions) >= LONG_COUNT
    assert logs == whole_logs and len(logs) >= LONG_COUNT // len(LONG_STATEMENTS)


def line_of(statements, index):
    return 1 + sum(s.count("\n") + 1 for s in statements[:index])


@pytest.mark.parametrize("at, faulty_end", [(0, True), (150, True), (150, False), (LONG_COUNT - 1, False)],
                         ids=["first-then-syntax-error", "middle-then-syntax-error", "middle", "last"])
def test_a_long_texts_syntax_error_wins_over_walk_errors_and_holds_back_its_logs(at, faulty_end):
    statements = long_statements()
    statements.insert(at, WALK_ERROR)
    statements.insert(at + 2, "SELECT A FROM T AS B")  # a second walk error: the first one counts
    if faulty_end:
        statements.append("SELECT 1 +")
    result, logs = parse_logged(";\n".join(statements))
    assert isinstance(result, Failure)
    error = result.failure()
    if faulty_end:
        assert error.code == "SYNTAX-ERROR/SYNTAX_ERROR"
        assert error.location == [Location(line=line_of(statements, len(statements) - 1), column=10)]
        assert logs == []
    else:
        line = line_of(statements, at)
        assert (error.code, error.message) == ("LITERAL-TYPE-NON-SUPPORTED", "Literal type constructor HUGEINT is not supported.")
        assert [(loc.line, loc.column) for loc in error.location] == [(line, 7), (line, 15)]
        # The statements walked before the error logged what they log.
        _, before = parse_logged(";\n".join(statements[:at]))
        assert logs == before and (at == 0 or logs)


def test_a_text_no_utf8_can_hold_is_refused_as_the_host_refuses_it():
    with pytest.raises(UnicodeEncodeError):
        sb.parse_actions("SELECT '\ud800' AS x", ParserOpts())
    assert sb.parse_actions("SELECT '\U0001f600' AS x", ParserOpts()).unwrap().actions


def test_a_leading_byte_order_mark_is_not_part_of_any_node():
    # The runtime's input stream drops it, so positions count from after it.
    plain = sb.parse_actions("SELECT 1 AS x, 'é' AS y", ParserOpts()).unwrap()
    marked = sb.parse_actions("\ufeffSELECT 1 AS x, 'é' AS y", ParserOpts()).unwrap()
    assert marked.actions[0].data["features"] == plain.actions[0].data["features"]
    values = {r.get("value") or r.get("feature_used") for r in marked.actions[0].data["features"]}
    assert {"1", "é", "X", "Y"} <= values, values
