"""The listener's working state: the value store's nesting rules, node
display and literal registration."""

import pytest
import structlog

from velmora._engine.components.parser import parse_scopes
from velmora._engine.components.parser.antlr.models import AntlrSetValueEnum as V
from velmora._engine.components.parser.antlr.state import GlobalListenerState
from velmora._engine.components.parser.parse_scopes import CppContexts
from velmora._engine.components.parser.syntax_bridge import build_tree, native_syntax
from velmora._engine.shared.exceptions import ApplicationException


@pytest.fixture
def state():
    return GlobalListenerState(parser_rule_contexts=CppContexts())


def nodes_of(text):
    result = native_syntax.ASTBuilder().parse(text, "expression")
    root = build_tree(result.nodes)
    return {node.class_name: node for node in root._node_map.values()}, root


def test_inside_an_inner_query_only_the_mark_itself_changes(state):
    state.set_value(V.FEATURE_NAME, "kept", "h")
    state.set_value(V.INSIDE_SQL_QUERY, "select_some")
    state.set_value(V.FEATURE_NAME, "new", "h")
    state.set_value(V.TAGS, "plain")
    assert state.drop_value(V.FEATURE_NAME, "h") is None
    assert state.get_hash_and_log("literal text", "QueryLiteral") == state.get_hash("literal text")
    assert state.get_values(V.REGISTER_TOKEN) is None
    assert state.get_value(V.FEATURE_NAME, "h") == "kept" and state.get_values(V.TAGS) is None
    assert state.drop_value(V.INSIDE_SQL_QUERY) == "select_some"
    state.set_value(V.TAGS, "plain")
    assert state.get_values(V.TAGS) == "plain"


def test_nested_queries_tag_maps_and_resolve_feature_or_field_kinds(state):
    outside = {"function": "FEATURE_OR_FIELD_LITERAL"}
    state.set_value(V.REGISTER_FEATURE, outside, "h1")
    assert state.get_value(V.REGISTER_FEATURE, "h1") == [{"function": "FEATURE_LITERAL"}]
    state.set_value("NESTED_QUERY_NAME", "q")
    state.set_value(V.REGISTER_FEATURE, {"function": "FEATURE_OR_FIELD_IDENTIFIER", "nested_query_name": "x"}, "h2")
    assert state.get_value(V.REGISTER_FEATURE, "h2") == [{"function": "FIELD_IDENTIFIER", "nested_query_name": "q"}]
    state.set_value(V.SELECT_FEATURE, {"name": "a"}, "h3")
    assert state.get_values(V.SELECT_FEATURE) is None
    with structlog.testing.capture_logs() as logs:
        state.set_value(V.FEATURE_COMMENTS, "a comment", "h4")
    assert state.get_value(V.FEATURE_COMMENTS, "h4") == "a comment"
    assert [entry["event"] for entry in logs] == [
        "Feature value feature_value='a comment' is not a dictionary so we can't store the fact it's nested"]


def test_list_contexts_keep_distinct_values_and_others_replace(state):
    state.set_value(V.REGISTER_TOKEN, {"v": 1}, "h")
    state.set_value(V.REGISTER_TOKEN, {"v": 1}, "h")
    state.set_value(V.REGISTER_TOKEN, {"v": 2}, "h")
    assert state.get_value(V.REGISTER_TOKEN, "h") == [{"v": 1}, {"v": 2}]
    state.set_value(V.FEATURE_NAME, "a", "h")
    state.set_value(V.FEATURE_NAME, "b", "h")
    assert state.get_values(V.FEATURE_NAME) == {"h": "b"}
    state.set_value(V.FEATURE_NAME, "whole")
    assert state.get_values(V.FEATURE_NAME) == "whole"
    with pytest.raises(TypeError):
        state.get_value(V.FEATURE_NAME, "h")
    assert state.get_value(V.TAGS, "h", default="d") == "d"
    with pytest.raises(TypeError):
        state.get_value("TAGS")
    state.set_value(V.QUERY_PROPERTIES_SUBQUERY, {"tables": ["T"]})
    state.set_value(V.NAMED_QUERY_DETAILS, "_")
    state.set_value(V.TAGS, "t")
    assert state.get_values(V.QUERY_PROPERTIES_SUBQUERY) == {"tables": ["T"], "named_query_details": "_"}
    state.init_values()
    assert state.values == {}


def test_display_prefers_names_over_features_over_tokens():
    nodes, _ = nodes_of("A + 'x'")
    state = GlobalListenerState(parser_rule_contexts=CppContexts())
    literal = nodes["StringLiteral"]
    h = state.get_hash(literal)
    assert state.display_feature(literal, none_if_not_exist=True) is None
    with structlog.testing.capture_logs() as logs:
        assert state.display_feature(literal) == f"UNKNOWN! {h} x"
    assert logs[0]["event"] == f"DISPLAY-FEATURE-UNKNOWN will_be_skipped=False: UNKNOWN! {h} x"
    assert logs[0]["feature_name"] == h
    assert state.get_hash_and_log(literal, "StringLiteral") == h
    assert state.get_value(V.REGISTER_TOKEN, h) == [{"function": "FEATURE_LITERAL", "value": "x", "type": "StringLiteral"}]
    assert state.display_feature(literal) == h
    assert state.display_feature(literal, value_if_possible=True) == "x"
    state.set_value(V.REGISTER_FEATURE, {"function": "F"}, h)
    state.set_value(V.FEATURE_NAME, "NS.F", h)
    assert state.display_feature(literal, value_if_possible=True) == "NS.F"


def test_literal_registration_refuses_what_it_cannot_record():
    nodes, root = nodes_of("'null'")
    state = GlobalListenerState(parser_rule_contexts=CppContexts())
    null = nodes["StringLiteral"]
    with pytest.raises(ApplicationException) as failure:
        state.get_hash_and_log(null, "StringLiteral")
    assert failure.value.code == "GET-HASH-AND-LOG-NODE-IS-NONE"
    assert failure.value.message == (
        "get_hash_and_log: type_='StringLiteral' self.get_text(node)='null' is None and should not be!")
    assert state.get_values(V.REGISTER_TOKEN) is None
    h = state.get_hash_and_log(null, "StringLiteral", can_be_none=True)
    assert state.get_value(V.REGISTER_TOKEN, h) == [{"function": "FEATURE_LITERAL", "value": "null", "type": "StringLiteral"}]
    with pytest.raises(ApplicationException) as failure:
        state.get_hash_and_log(null, "NoSuchLiteral", can_be_none=True)
    assert failure.value.code == "GET-HASH-AND-LOG-TYPE-NOT-SUPPORTED"
    assert failure.value.message == "get_hash_and_log: type type_='NoSuchLiteral' is not supported!"
    # Nested nodes of one span share a hash: the literal's root has its hash.
    assert state.get_hash(root) == h
    _, other = nodes_of("A + 1")
    stored = state.get_value(V.REGISTER_TOKEN, state.get_hash_and_log(other, "BooleanLiteral"))
    assert stored[0]["function"] == "OTHER_LITERAL" and stored[0]["value"] is other
    with pytest.raises(ApplicationException) as failure:
        state.get_hash_and_log(state.get_hash(root), "FeatureLiteral")
    assert failure.value.code == "FEATURE-USED-STILL-AS-ID"
    h = state.get_hash_and_log("NS.F", "FeatureLiteral")
    assert state.get_value(V.REGISTER_TOKEN, h) == [{"function": "FEATURE_IDENTIFIER", "feature_used": "NS.F"}]


@pytest.mark.parametrize("strategy", [CppContexts, parse_scopes.PythonContexts], ids=["native", "interpreter"])
def test_a_text_that_may_be_none_is_recorded_as_itself(strategy):
    state = GlobalListenerState(parser_rule_contexts=strategy())
    for type_, kind in [("FieldLiteral", "FIELD_LITERAL"), ("KeywordLiteral", "KEYWORD_LITERAL"),
                        ("StringLiteral", "FEATURE_LITERAL")]:
        h = state.get_hash_and_log("plain text", type_, can_be_none=True)
        assert h == state.get_hash("plain text")
        assert {"function": kind, "value": "plain text", "type": type_} in state.get_value(V.REGISTER_TOKEN, h)
    # Without the allowance the text is still asked for its own text, which it has not.
    with pytest.raises(ApplicationException) as failure:
        state.get_hash_and_log("plain text", "FieldLiteral")
    assert failure.value.code == "ERROR-WHILE-GETTING-TEXT-FROM-CTX"


def test_actions_are_copied_with_their_statement_number():
    caller = {"action_type": "X", "query_num": 9}
    state = GlobalListenerState()
    state.add_action(caller, query_num=2)
    assert state.get_actions() == [{"action_type": "X", "query_num": 2}] and caller["query_num"] == 9
    state.init_values()
    assert len(state.get_actions()) == 1
    assert state.parser_rule_contexts is parse_scopes.DEFAULT_PARSE_SCOPES
    strategy = CppContexts()
    assert GlobalListenerState(parser_rule_contexts=strategy).parser_rule_contexts is strategy


def test_the_store_the_host_reads_keeps_its_order_and_takes_the_hosts_changes(state):
    state.set_value(V.TAGS, "t")
    state.set_value(V.REGISTER_FEATURE, {"function": "F"}, "h1")
    state.set_value(V.NAMESPACE_IN, "ns")
    state.set_value(V.REGISTER_TOKEN, {"v": 1}, "h2")
    state.set_value(V.REGISTER_FEATURE, {"function": "G"}, "h1")
    state.set_value(V.REGISTER_FEATURE, {"function": "F"}, "h0")
    state.drop_value(V.TAGS)
    state.set_value(V.TAGS, "again")
    store = state.values
    assert [(str(k), v) for k, v in store.items()] == [
        (str(V.REGISTER_FEATURE), {"h1": [{"function": "F"}, {"function": "G"}], "h0": [{"function": "F"}]}),
        (str(V.NAMESPACE_IN), "ns"),
        (str(V.REGISTER_TOKEN), {"h2": [{"v": 1}]}),
        (str(V.TAGS), "again"),
    ]
    # What the host changes in the store it was given is what the state reads next, and the other way round.
    text = "a text"
    h = state.get_hash(text)
    assert state.display_feature(text, none_if_not_exist=True) is None
    store[V.REGISTER_TOKEN][h] = [{"v": 3}]
    assert state.display_feature(text, none_if_not_exist=True) == h
    state.get_value(V.REGISTER_FEATURE, "h1").append({"function": "H"})
    state.set_value(V.REGISTER_FEATURE, {"function": "H"}, "h1")
    state.set_value(V.REGISTER_TOKEN, {"v": 4}, "h2")
    assert [r["function"] for r in store[V.REGISTER_FEATURE]["h1"]] == ["F", "G", "H"]
    assert store[V.REGISTER_TOKEN]["h2"] == [{"v": 1}, {"v": 4}]
    state.init_values()
    assert state.values == {} and store[V.REGISTER_TOKEN]["h2"] == [{"v": 1}, {"v": 4}]
    state.set_value(V.REGISTER_TOKEN, {"v": 5}, "h2")
    assert state.display_feature(text, none_if_not_exist=True) is None
    assert state.get_values(V.REGISTER_TOKEN) == {"h2": [{"v": 5}]}


def test_a_store_the_host_replaced_is_read_as_given(state):
    state.set_value(V.REGISTER_TOKEN, {"v": 1}, "h1")
    text = "a text"
    h = state.get_hash(text)
    state.values = {V.REGISTER_TOKEN: {h: [{"v": 2}]}, V.TAGS: "t"}
    assert state.display_feature(text, none_if_not_exist=True) == h
    state.set_value(V.REGISTER_TOKEN, {"v": 3}, h)
    assert state.get_values(V.REGISTER_TOKEN) == {h: [{"v": 2}, {"v": 3}]}
    assert state.get_value(V.REGISTER_TOKEN, "h1") is None
