"""The statement listener over both parse roads: the native tree and the
interpreter-side runtime's tree, walked by the same listener, store the same
feature and token records, and its user errors reach the caller alike."""

import pytest
from antlr4 import CommonTokenStream, InputStream
from returns.result import Failure

from velmora._engine import _core
from velmora._engine.components.parser import parser_py, syntax_bridge as sb
from velmora._engine.components.parser.antlr.CustomOlvexListener import CustomOlvexListener, DebugListener
from velmora._engine.components.parser.antlr.models import AntlrSetValueEnum, ParserOpts
from velmora._engine.components.parser.antlr.state import GlobalListenerState
from velmora._engine.components.parser.debugger import get_antlr_debugger
from velmora._engine.components.parser.parse_scopes import CppContexts
from velmora._engine.components.parser.utils import clean_query
from velmora._engine.ext.olvex.generated.OlvexLexer import OlvexLexer
from velmora._engine.ext.olvex.generated.OlvexParser import OlvexParser
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash

EnginePythonContexts = _core.components.parser.parse_scopes.EnginePythonContexts


def walk(root, strategy):
    state = GlobalListenerState(parser_rule_contexts=strategy)
    listener = CustomOlvexListener(
        global_state=state, antlr_debugger=get_antlr_debugger(None), antlr_trace=[], parser_rule_contexts=strategy
    )
    sb.ParseTreeWalkerCpp().walk(listener, root)
    return state


def both_roads(query):
    """The listener state after each road's walk of the cleaned query."""
    text = clean_query(query)
    native = walk(sb.build_tree(sb.native_syntax.ASTBuilder().parse(text, "multiStatement").nodes), CppContexts())
    parser = OlvexParser(CommonTokenStream(OlvexLexer(InputStream(text))))
    parser.removeErrorListeners()
    runtime = walk(sb._impl.convert_runtime_tree(parser.multiStatement(), text), EnginePythonContexts())
    return native, runtime


def records(state, context=AntlrSetValueEnum.REGISTER_FEATURE):
    return {h: [dict(r) for r in rs] for h, rs in (state.get_values(context) or {}).items()}


def feature(state, function):
    found = [r for rs in records(state).values() for r in rs if r["function"] == function]
    assert len(found) == 1, (function, found)
    return found[0]


def key(line, column, stop_line=None, stop_column=None):
    """The key of a one-token node (or of a span) at a position."""
    stop_line = line if stop_line is None else stop_line
    stop_column = column if stop_column is None else stop_column
    return "ID_" + alphanum_hash(f"rule-{line}-{column}-{stop_line}-{stop_column}")


def text_key(text):
    return "ID_" + alphanum_hash(text)


# (query, function, params, extra keys the record must hold)
CASES = [
    ("SELECT 1 <> 2", "NOT_EQUALS", [key(1, 7), key(1, 12)], {"stylistic_details": {"original_operator": "<>"}}),
    ("SELECT 1 != 2", "NOT_EQUALS", [key(1, 7), key(1, 12)], {}),
    ("SELECT 1 =.2 2", "EQUALS", [key(1, 7), key(1, 13), text_key("2")], {}),
    ("SELECT 0 IN (1, 2, 3)", "IN_LIST", [key(1, 7), [key(1, 13), key(1, 16), key(1, 19)]], {"stylistic_form": "KEYWORD"}),
    ("SELECT 0 IS DISTINCT FROM 1", "NOT_DISPLAYS_AS", [key(1, 7), key(1, 26)], {"stylistic_form": "KEYWORD"}),
    ("SELECT 1 + 2 * 3", "MULTIPLY", [key(1, 11), key(1, 15)], {"stylistic_form": "OPERATOR"}),
    ("SELECT 1 >> 2", "BIT_SHIFT_RIGHT", [key(1, 7), key(1, 12)], {}),
    ("SELECT NOT 1 AND 2", "AND", [key(1, 7, 1, 11), key(1, 17)], {"stylistic_form": "KEYWORD"}),
    (
        "SELECT CASE WHEN 1 THEN 2 WHEN 3 THEN 4 ELSE 5 END",
        "CASE_WHEN",
        [[key(1, 17), key(1, 31)], [key(1, 24), key(1, 38)], key(1, 45)],
        {"stylistic_form": "KEYWORD"},
    ),
    ("SELECT 'S'[2: 5]", "SLICE_END", [key(1, 7), key(1, 11), key(1, 14), None], {"stylistic_form": "OPERATOR"}),
    ("SELECT 'S'[2, 4]", "ELEMENTS_AT_POS", [key(1, 7), [key(1, 11), key(1, 14)]], {}),
    ("SELECT EXTRACT(DAY_OF_WEEK FROM 'D')", "EXTRACT_FROM_DATE", [key(1, 32), text_key("DOW")], {}),
    ("SELECT POSITION('A' IN 'B')", "POSITION", [key(1, 23), key(1, 16)], {"stylistic_form": "OPERATOR"}),
    ("SELECT 'A' || 'B'", "CONCAT_FN", [[key(1, 7), key(1, 14)]], {"stylistic_details": {"concat_style": "INFIX"}}),
    ("SELECT SUM(1)", "AGG_SUM", [key(1, 11), [], None], {"stylistic_form": "OPERATOR"}),
    ("SELECT UPPER('A')", "UPPER", [key(1, 13)], {"stylistic_form": "FUNCTION"}),
    ("SELECT 'A'->UPPER()", "UPPER", [key(1, 7)], {"stylistic_form": "CHAINED_FUNCTION", "chaining_operator": "ARROW"}),
    # The operator is the call's own, not the first one of its receiver.
    ("SELECT 'A'.LOWER()|>UPPER()", "UPPER", [key(1, 7, 1, 17)], {"chaining_operator": "PIPE"}),
    (
        "SELECT TRANSFORM(1 USING (SELECT 2 AS X) IMPORT F, G)",
        "TRANSFORM",
        [key(1, 17), text_key("SELECT 2 AS X"), None, [text_key("F"), text_key("G")], None],
        {},
    ),
    (
        "SELECT SUM(1) OVER (ORDER BY 2 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)",
        "WF_SUM",
        [
            [key(1, 11)],
            None,
            [key(1, 29)],
            [text_key("NONE")],
            [text_key("NONE")],
            text_key("ROWS"),
            text_key("UNBOUNDED PRECEDING"),
            None,
            text_key("CURRENT ROW"),
            None,
        ],
        {},
    ),
]


@pytest.mark.parametrize("query, function, params, extra", CASES, ids=[c[0] for c in CASES])
def test_both_roads_store_the_same_records(query, function, params, extra):
    native, runtime = both_roads(query)
    assert records(native) == records(runtime)
    assert records(native, AntlrSetValueEnum.REGISTER_TOKEN) == records(runtime, AntlrSetValueEnum.REGISTER_TOKEN)
    record = feature(native, function)
    assert record["params"] == params
    for name, value in extra.items():
        assert record[name] == value


def test_positions_declaration_order_and_clauses_on_a_multi_line_text():
    query = "SELECT\n  1 + 2 AS A,\n  UPPER('X') AS B\nWHERE 3 > 4"
    native, runtime = both_roads(query)
    assert records(native) == records(runtime)
    add, upper, greater = feature(native, "ADD"), feature(native, "UPPER"), feature(native, "GREATER_THAN")
    assert [(r["start_line"], r["start_column"], r["stop_line"], r["stop_column"]) for r in (add, upper, greater)] == [
        (2, 2, 2, 6),
        (3, 2, 3, 11),
        (4, 6, 4, 10),
    ]
    assert list(add) == [
        "function",
        "params",
        "start_line",
        "start_column",
        "stop_line",
        "stop_column",
        "param_positions",
        "declaration_order",
        "stylistic_form",
        "query_clause",
    ]
    # Literals and features share one declaration counter, in exit order.
    orders = [add["declaration_order"], upper["declaration_order"], greater["declaration_order"]]
    assert orders == sorted(orders) and orders[0] == 2
    assert [add["query_clause"], upper["query_clause"], greater["query_clause"]] == ["SELECT", "SELECT", "WHERE"]
    # Each parameter's positions, in a list the host may change in place like any other entry.
    def stored_add():
        held = native.get_values(AntlrSetValueEnum.REGISTER_FEATURE)
        return next(r for rs in held.values() for r in rs if r["function"] == "ADD")

    positions = stored_add()["param_positions"]
    assert positions == [
        {"start_line": 2, "start_column": 2, "stop_line": 2, "stop_column": 2},
        {"start_line": 2, "start_column": 6, "stop_line": 2, "stop_column": 6},
    ]
    positions.append(None)
    assert stored_add()["param_positions"][-1] is None and dict(stored_add())["param_positions"] == positions


ERRORS = [
    ("SELECT -(1) AS NEG", "UNARY-OPERATOR-NOT-SUPPORTED", 'Unary operator not supported for "-(1)" ', "NEG"),
    ("SELECT CORR(1) AS C", "AGGREGATE-FUNCTION-NOT-ENOUGH-ARGUMENTS",
     "Aggregate function function='CORR' requires exactly 2 arguments (y, x)!", "C"),
    ("SELECT SUM(1, 2) AS S", "INVALID-ARGUMENT-COUNT", "Function SUM() expects 1 argument but 2 were provided", "S"),
    # Read on, the name reached the dependency walk as an absent dependency (an engine fault).
    ('SELECT "" + 1 AS E', "FEATURE-NAME-EMPTY", 'A feature name cannot be empty: ""', "E"),
]


@pytest.mark.parametrize("query, code, message, feature_name", ERRORS, ids=[e[1] for e in ERRORS])
def test_user_errors_reach_the_caller_alike_on_both_roads(query, code, message, feature_name):
    result = sb.parse_actions(query, ParserOpts(debug=False))
    assert isinstance(result, Failure)
    native_error = result.failure()
    with pytest.raises(UserException) as interpreter_error:
        parser_py.parse_query(query)
    for error in (native_error, interpreter_error.value):
        assert error.code == code
        assert error.message == message
        assert error.extensions == {
            "feature_name": feature_name,
            "context": f"This error occurred while defining feature '{feature_name}'",
        }
        assert [(loc.line, loc.column) for loc in error.location][0] == (1, 7)


def test_the_listener_keeps_its_fields_and_the_debug_listener_traces_a_walk():
    state = GlobalListenerState(parser_rule_contexts=CppContexts())
    trace = ["kept"]
    listener = CustomOlvexListener(global_state=state, antlr_debugger=get_antlr_debugger(None), antlr_trace=trace)
    assert listener.antlr_trace == ["kept"]
    assert (listener.query_num, listener._declaration_counter, listener._current_query_clause) == (0, 0, None)
    assert listener._query_clause_stack == []
    empty = CustomOlvexListener(global_state=state, antlr_debugger=get_antlr_debugger(None), antlr_trace=[])
    assert empty.antlr_trace == []

    sink = get_antlr_debugger("VAR")
    tracer = DebugListener(antlr_debugger=sink, parser_rule_contexts=CppContexts())
    root = sb.build_tree(sb.native_syntax.ASTBuilder().parse("SELECT 1", "multiStatement").nodes)
    sb.ParseTreeWalkerCpp().walk(tracer, root)
    logs = sink.get_logs()
    assert logs.startswith("\n<Rule\nhash=") and logs.endswith("</Rule>\n")
    assert logs.count("\n<Rule\n") == logs.count("</Rule>\n") == len(tracer.global_nodes)
    assert tracer.global_path == []
    assert tracer.global_nodes[0]["parent"] == "" and tracer.global_nodes[0]["local_path"] == [tracer.global_nodes[0]["hash"]]
