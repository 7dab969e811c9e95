"""Both parse roads over a corpus of every statement kind: the native tree
and the interpreter-side runtime's tree give the same node hashes and texts,
the runtime's tree converts into the native tree's records, and one listener
records the same actions on both roads."""

import json
from pathlib import Path

import pytest
from returns.result import Success
from antlr4 import CommonTokenStream, InputStream, ParserRuleContext

from velmora._engine.components.parser import parser_py, syntax_bridge as sb, tree_access
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.parser.utils_cpp import get_hash_cpp, get_text_cpp
from velmora._engine.ext.olvex.generated.OlvexLexer import OlvexLexer
from velmora._engine.ext.olvex.generated.OlvexParser import OlvexParser
from velmora._engine.shared.enums import OlvexActionType
from velmora._engine.shared.exceptions import ApplicationException

CASES = json.loads((Path(__file__).resolve().parents[2] / "data" / "native_syntax" / "parser_cases.json").read_text())
CORPUS = [c["text"] if c["rule"] != "expression" else "SELECT " + c["text"] for c in CASES if not c.get("error")]
CORPUS.append("SELECT A;\n  -- a comment\nCREATE FEATURES IN NS AS SELECT B := 'x' + 1 ;")


def runtime_tree(text):
    parser = OlvexParser(CommonTokenStream(OlvexLexer(InputStream(text))))
    parser.removeErrorListeners()
    return parser.multiStatement()


def native_tree(text):
    return sb.build_tree(sb.native_syntax.ASTBuilder().parse(text, "multiStatement").nodes)


def pairs(native, runtime):
    """Every node of both trees, side by side, through the children."""
    stack = [(native, runtime)]
    while stack:
        a, b = stack.pop()
        yield a, b
        a_children = a.children
        b_children = b.children if isinstance(b, ParserRuleContext) and b.children else []
        assert len(a_children) == len(b_children), (a, b)
        stack.extend(zip(a_children, b_children))


@pytest.mark.parametrize("text", CORPUS)
def test_both_strategies_give_every_node_the_same_hash_and_text(text):
    count = 0
    for native, runtime in pairs(native_tree(text), runtime_tree(text)):
        assert get_hash_cpp(native) == tree_access.get_hash_py(runtime), (text, native)
        assert get_text_cpp(native, escaped=True) == tree_access.get_text_py(runtime, escaped=True)
        if isinstance(runtime, ParserRuleContext):
            assert native.getInputStream() == runtime.getInputStream()
            assert native.getRuleIndex() == runtime.getRuleIndex()
        count += 1
    assert count > 3


def shape(root):
    """Each node's data and its members as pre-order positions."""
    nodes = list(root._node_map.values())
    position = {id(n): i for i, n in enumerate(nodes)}

    def targets(value):
        if value is None:
            return None
        items = value if isinstance(value, list) else [value]
        return [position[id(n)] for n in items]

    return [
        (n.class_name, n.text, n.getRuleIndex(), (n.start.line, n.start.column), (n.stop.line, n.stop.column),
         n.getInputStream(), {k: targets(v) for k, v in n.method_values.items()},
         {k: targets(v) for k, v in n.attribute_values.items()})
        for n in nodes
    ]


@pytest.mark.parametrize("text", CORPUS)
def test_the_runtime_tree_converts_into_the_native_records(text):
    converted = sb._impl.convert_runtime_tree(runtime_tree(text), text)
    assert shape(converted) == shape(native_tree(text))


class NodeRecorder:
    """Records every node it meets, through the walk's strategy."""

    def __init__(self, global_state, antlr_debugger, antlr_trace, parser_rule_contexts):
        self.state = global_state

    def _record(self, kind, node):
        self.state.add_action({"action_type": OlvexActionType.SELECT_FEATURES, "kind": kind, "class": node.class_name,
                               "hash": self.state.get_hash(node), "text": self.state.get_text(node)})

    def enterEveryRule(self, node):
        self._record("rule", node)

    def exitEveryRule(self, node):
        pass

    def visitTerminal(self, node):
        self._record("terminal", node)


def test_one_listener_records_the_same_actions_on_both_roads(statement_listener):
    statement_listener(NodeRecorder)
    compared = 0
    for text in CORPUS:
        result = sb.parse_actions(text, ParserOpts())
        if not isinstance(result, Success):
            # Cleaning made the text unparsable ("OVER ()" loses its pair): on both roads.
            with pytest.raises(ApplicationException) as failure:
                parser_py.parse_query(text)
            assert failure.value.code == "ERROR-WHILE-PARSING-OLVEX"
            continue
        interpreter_records = [a.data for a in parser_py.parse_query(text)[0]]
        assert result.unwrap().to_dict_list() == interpreter_records, text
        compared += 1
    assert compared > len(CORPUS) - 5
