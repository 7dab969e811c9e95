"""The action model: the queries the orchestrator asks, shared records and
the refusals of records without a proper kind."""

import pytest

from velmora._engine.components.parser.antlr.models import (
    AntlrAction,
    AntlrActions,
    AntlrSetValueEnum,
    ParserOpts,
)
from velmora._engine.shared.enums import OlvexActionType as T


def act(kind, **entries):
    return AntlrAction.from_dict({"action_type": kind, **entries})


def temp_create(mode="TEMPORARY"):
    return act(T.CREATE_FEATURES, properties={"mode_temporary": mode})


def actions(*items, **kwargs):
    return AntlrActions(list(items), **kwargs)


@pytest.mark.parametrize(
    "items, multistatement, boundaries",
    [
        ([], False, False),
        ([temp_create("PERSISTENT")], False, False),
        ([temp_create("PERSISTENT"), act(T.SELECT_FEATURES)], True, False),
        ([temp_create("TEMPORARY"), act(T.SELECT_FEATURES)], False, False),
        ([act(T.SELECT_FEATURES), act(T.SELECT_FEATURES)], False, False),
        ([act(T.SELECT_FEATURES), act(T.PREPARE_PREPARED_STATEMENT)], False, False),
        ([act(T.EXPLAIN), act(T.DESCRIBE), act(T.FORMAT), act(T.USE_GLOBAL_PROPERTIES), act(T.CREATE_FEATURE)],
         False, False),
        ([act(T.START_TRANSACTION), temp_create("PERSISTENT"), temp_create("PERSISTENT"), act(T.COMMIT_TRANSACTION)],
         True, True),
        ([act(T.START_TRANSACTION), act(T.SELECT_FEATURES)], True, False),
        ([act(T.COMMIT_TRANSACTION), act(T.START_TRANSACTION)], True, True),
        ([act(T.SELECT_FEATURES), act(T.DROP_FEATURES)], True, False),
    ],
)
def test_multistatement_and_transaction_boundaries(items, multistatement, boundaries):
    value = actions(*items)
    assert value.is_multistatement() is multistatement
    assert value.has_transaction_boundaries() is boundaries


def test_kind_queries_read_any_action_of_the_kind():
    value = actions(act(T.EXPLAIN, output=["QUERY"]), act(T.SELECT_FEATURES), act(T.EXPLAIN, output="PARSING ONLY"))
    assert value.is_explain_only() and not value.is_format_only() and not value.is_prepared_statement()
    assert value.is_explain_parsing_only()
    assert not actions(act(T.EXPLAIN)).is_explain_parsing_only()
    assert not actions(act(T.SELECT_FEATURES)).is_explain_parsing_only()
    assert value.includes_any(T.FORMAT, T.SELECT_FEATURES) and not value.includes_any()
    assert not value.includes_any(T.FORMAT, T.DESCRIBE)
    empty = actions()
    assert len(empty) == 0 and empty.to_dict_list() == [] and len(empty.where_type(T.EXPLAIN)) == 0
    assert not any(q() for q in (empty.is_explain_only, empty.is_format_only, empty.is_explain_parsing_only,
                                 empty.is_prepared_statement, empty.is_multistatement, empty.has_transaction_boundaries))


def test_queries_share_the_records_and_filter_lazily():
    first, second = act(T.SELECT_FEATURES, n=1), act(T.SHOW_ENTITIES)
    value = actions(first, second, debug_logs="log", comment_tokens=[{"type": "line"}])
    selected = value.where_type(T.SELECT_FEATURES)
    assert selected.debug_logs is None and selected.comment_tokens is None
    assert selected[0] is first
    selected[0]["where"] = "W"
    assert value.to_dict_list()[0]["where"] == "W"
    value.to_dict_list()[1]["limit"] = 3
    assert second.get("limit") == 3 and second.data == {"action_type": T.SHOW_ENTITIES, "limit": 3}
    first.get("properties", {})  # a default does not create the entry
    assert not first.has_property("x") and first.get_property("x", 7) == 7

    seen = []
    lazy = value.filter(lambda a: seen.append(a) or True)
    assert seen == []
    assert next(lazy) is first and seen == [first]
    assert [a for a in value] == [first, second]
    assert value[-1] is second


def test_indexes_slices_and_kinds_are_checked():
    value = actions(act(T.SELECT_FEATURES))
    with pytest.raises(IndexError, match="list index out of range"):
        value[1]
    with pytest.raises(TypeError):
        value[0:1]
    with pytest.raises(OverflowError):
        value[2**70]
    with pytest.raises(TypeError, match="OlvexActionType.*str"):
        act("SELECT_FEATURES").get_action_type()
    with pytest.raises(TypeError, match="OlvexActionType.*NoneType"):
        actions(AntlrAction({})).where_type(T.EXPLAIN)
    # A match stops the walk before an invalid action behind it.
    assert actions(act(T.EXPLAIN), AntlrAction({})).is_explain_only()
    with pytest.raises(TypeError):
        actions(act(T.EXPLAIN), AntlrAction({})).is_multistatement()
    with pytest.raises(TypeError):
        AntlrActions.from_dict_list([{"action_type": T.EXPLAIN}, "not a map"])
    with pytest.raises(TypeError):
        value.where_type("EXPLAIN")


def test_temporary_create_reads_the_kind_first():
    assert temp_create().is_temporary_create()
    assert not temp_create("PERSISTENT").is_temporary_create()
    assert not act(T.SELECT_FEATURES, properties={"mode_temporary": "TEMPORARY"}).is_temporary_create()


def test_records_compare_and_convert_by_value():
    built = AntlrActions.from_dict_list([{"action_type": T.FORMAT}], "trace", None)
    assert built == AntlrActions([act(T.FORMAT)], "trace")
    assert built != AntlrActions([act(T.FORMAT)])
    assert ParserOpts() == ParserOpts(debug=False) and ParserOpts(True).debug is True


def test_value_contexts_are_text_members():
    assert [m.value for m in AntlrSetValueEnum][:3] == ["FEATURE_NAME", "REGISTER_FEATURE", "REGISTER_TOKEN"]
    assert len(AntlrSetValueEnum) == 30 and AntlrSetValueEnum.INSIDE_SQL_QUERY == "INSIDE_SQL_QUERY"
    assert AntlrSetValueEnum.from_string("AntlrSetValueEnum.TAGS") is AntlrSetValueEnum.TAGS
    assert AntlrSetValueEnum.has_value("OWNER")


def test_parsed_records_are_live_mappings_equal_to_their_dicts():
    from collections.abc import Mapping, MutableMapping
    import copy
    import json

    from velmora._engine.components.parser import syntax_bridge as sb

    parsed = sb.parse_actions("CREATE FEATURES AS SELECT F := G / 4", ParserOpts(debug=False)).unwrap()
    create = parsed.where_type(T.CREATE_FEATURES)[0]
    record = next(r for r in create.get("features") if r["function"] == "DIVIDE")
    plain = dict(record)
    assert isinstance(record, MutableMapping) and isinstance(record, Mapping)
    assert record == plain and plain == record and not record != plain
    assert list(record) == list(plain) and list(record.items()) == list(plain.items())
    dumped = record.model_dump()
    assert repr(record) == repr(plain) == repr(dumped) and type(dumped) is dict and dumped == plain
    assert json.loads(json.dumps(dumped)) == plain
    assert record.get("missing", 5) == 5 and "params" in record and 7 not in record
    # Written through one holder, seen through every other; the host's own keys are kept in order.
    record["host_key"] = [1]
    record["params"] = ["a"]
    again = next(r for r in parsed.to_dict_list()[0]["features"] if r["function"] == "DIVIDE")
    assert again["host_key"] == [1] and list(again)[-1] == "host_key" and list(again).index("params") == 1
    again["host_key"].append(2)
    assert record["host_key"] == [1, 2]
    del record["host_key"]
    assert "host_key" not in again and record != plain and record == {**plain, "params": ["a"]}
    with pytest.raises(KeyError):
        del record["host_key"]
    assert copy.copy(dict(record)) == record
