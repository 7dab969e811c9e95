"""Node hash, text, class name and the still-an-id check: the native
functions over the bridge's nodes and values, the interpreter-side ones over
the runtime's contexts, and the access methods the runtime's contexts gain."""

import pytest
from antlr4 import CommonTokenStream, InputStream
from antlr4.Token import CommonToken

from velmora._engine.components.parser import syntax_bridge as sb, tree_access as ta
from velmora._engine.components.parser.parse_scopes import CppContexts, ParseScopes, PythonContexts
from velmora._engine.components.parser.utils_cpp import (
    _cc,
    ast_node_to_dict,
    find_ast_nodes,
    get_class_name_cpp,
    get_hash_cpp,
    get_text_cpp,
    raise_if_feature_used_still_id_cpp,
)
from velmora._engine.ext.olvex.generated.OlvexLexer import OlvexLexer
from velmora._engine.ext.olvex.generated.OlvexParser import OlvexParser
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import alphanum_hash


def hashed(text):
    return "ID_" + alphanum_hash(text)


@pytest.mark.parametrize(
    "value, position_text",
    [(None, "NONE"), (7, "7"), (-3, "-3"), ("ID_ABC", "ID_ABC"), (True, "True"), (False, "False"),
     (sb.TerminalNode(("x", "Terminal")), "terminal-0-0")],
)
def test_native_hash_of_values(value, position_text):
    assert get_hash_cpp(value) == hashed(position_text)


def test_hashes_that_fail_and_the_strategies_that_agree():
    with pytest.raises(ApplicationException) as failure:
        get_hash_cpp(sb.ErrorNode(("?", "Error")))
    assert failure.value.code == "ERROR-IN-GET-HASH"
    assert failure.value.message.startswith("A problem happened in get_hash(ctx=<ErrorNode '?'>): e=AttributeError(")
    with pytest.raises(ApplicationException) as failure:
        ta.get_hash_py(7)
    assert failure.value.code == "ERROR-IN-GET-HASH" and "): _exc=AttributeError(" in failure.value.message
    for value in (None, "text", True):
        assert CppContexts().get_hash(value) == PythonContexts().get_hash(value)
    assert isinstance(CppContexts(), ParseScopes) and isinstance(PythonContexts(), ParseScopes)
    with pytest.raises(TypeError):
        ParseScopes()


def test_texts_and_class_names():
    tree = sb.build_tree(sb.native_syntax.ASTBuilder().parse("'a\"b'", "expression").nodes)
    literal = next(n for n in tree._node_map.values() if n.class_name == "StringLiteral")
    assert get_text_cpp(literal) == 'a"b' and get_text_cpp(literal, escaped=True) == "a&quot;b"
    eof = sb.TerminalNode(("<EOF>", "Terminal"))
    assert get_text_cpp(eof) == "<EOF>" and get_text_cpp(eof, True) == "(EOF)" and get_text_cpp(None) is None
    with pytest.raises(ApplicationException) as failure:
        get_text_cpp(object())
    assert failure.value.code == "ERROR-WHILE-GETTING-TEXT-FROM-CTX"
    assert failure.value.message.endswith("'object' object has no attribute 'getText'\").")
    assert get_class_name_cpp(None) is None and get_class_name_cpp(3) == "UnknownClassName"
    assert get_class_name_cpp(literal) == "StringLiteral" and get_class_name_cpp(eof) == "Terminal"


@pytest.mark.parametrize("value, code", [(3, "VALUE-MUST-BE-STR"), ("ID_", "FEATURE-USED-STILL-AS-ID"),
                                          ("ID_X", "FEATURE-USED-STILL-AS-ID")])
def test_the_still_an_id_check_refuses(value, code):
    for check in (raise_if_feature_used_still_id_cpp, ta.raise_if_feature_used_still_id_py):
        with pytest.raises(ApplicationException) as failure:
            check(value)
        assert failure.value.code == code
    assert raise_if_feature_used_still_id_cpp("id_x") == "id_x" == ta.raise_if_feature_used_still_id_py("id_x")
    assert raise_if_feature_used_still_id_cpp("X_ID_") == "X_ID_"


def test_node_search_and_debug_records():
    result = sb.native_syntax.ASTBuilder().parse("A", "expression")
    first, second = result.nodes[0], result.nodes[1]
    assert find_ast_nodes(first) == [("", first)]
    assert find_ast_nodes({"a": [first, {"b": second}]}) == [("a[0]", first), ("a[1].b", second)]
    assert find_ast_nodes([first]) == [("[0]", first)] and find_ast_nodes(3) == [] and find_ast_nodes("t") == []
    with pytest.raises(ApplicationException) as failure:
        find_ast_nodes(None)
    assert failure.value.message == "Unknown object: None"
    record = ast_node_to_dict(first)
    assert list(record) == sorted(record) and record["class_name"] == "Expression"
    assert record["children_order"] == list(first.children_order)
    assert _cc([1, "a", None]) == "1-a-None"


def runtime(text):
    parser = OlvexParser(CommonTokenStream(OlvexLexer(InputStream(text))))
    parser.removeErrorListeners()
    return parser.multiStatement()


def test_runtime_contexts_answer_the_access_interface():
    tree = runtime("SELECT A + 1")
    select = tree.statement(0)
    assert select.safe_get() is select
    assert select.safe_get("query()", "getText()") == "SELECTA+1"
    assert select.safe_get("missing", "x()", default="d") == "d"
    assert select.safe_get("x.y", default="d") == "d" and select.safe_get("()", default="d") == "d"
    assert select.hasattr("query()") and not select.hasattr("missing")
    with pytest.raises(ApplicationException) as failure:
        select.hasattr("query")
    assert failure.value.code == "ERROR-IN-CTX-HASATTR"
    assert isinstance(failure.value.__cause__, ApplicationException)
    assert failure.value.__cause__.code == "ATTRIBUTE-IS-METHOD"
    assert select.getInputStream() == "SELECT A + 1"
    terminal = next(c for c in tree.getChildren() if not hasattr(c, "children"))
    assert ta.get_class_name_py(select) == "Select" and ta.get_class_name_py(terminal) == "TerminalNodeImpl"
    assert ta.get_hash_py(terminal) == hashed(f"terminal-{terminal.symbol.line}-{terminal.symbol.column}")
    assert ta.get_hash_py(terminal.symbol) == hashed(f"token-{terminal.symbol.line}-{terminal.symbol.column}")
    assert ta.get_text_py(terminal, escaped=True) == "(EOF)" and ta.get_text_py(None, True) is None
    assert isinstance(terminal.symbol, CommonToken)
