"""The shared utilities as the interpreter sees them: names, keyword
arguments, type checks, and the caller's own objects coming back."""

import enum

import pytest

from velmora._engine.shared import utils
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import (
    deduplicate_identifier_expr_preserve_order,
    deduplicate_preserve_order,
    empty_dict_if_none,
    flatten_dicts,
    flatten_nested_array,
    get_item_at_idx,
    remove_nones,
    replace_item_by_items,
    transform_outside_quotes,
)


def test_every_name_is_exported():
    for name in utils.__all__:
        assert callable(getattr(utils, name)), name
    for name in ("is_valid_name", "pprint", "parse_duration", "MyJSONEncoder", "serialize_object_for_logging"):
        assert name in utils.__all__


@pytest.mark.parametrize("name", ["a", "7", "VL.ns/f:x@y#z_1", "abc\n", "", "_a", "a-b", "a b", "é", "a\\b",
                                  "\n", "a\nb", "abc\n\n", "a\r", "[a", "a{", "a`", "aé", "Z9#"])
def test_compiled_name_pattern_agrees_with_is_valid_name(name):
    assert bool(utils._VALID_NAME_RE.match(name)) == utils.is_valid_name(name)


@pytest.mark.parametrize("name", ["abc\n\n", "\n", "a\nb", "\na", "a#", "A.B/c:d@e#f_9", "a\x00", "a\r", "1", "a.",
                                  "aé", "Z" * 300])
def test_name_check_reads_line_breaks_and_symbols_as_the_pattern_does(name):
    assert bool(utils._VALID_NAME_RE.match(name)) == utils.is_valid_name(name)


CALLS = [
    ("is_valid_name", {"value": "VL.f"}, True),
    ("is_valid_name", {"value": ".f"}, False),
    ("empty_dict_if_none", {"key": "k", "value": None}, {}),
    ("empty_dict_if_none", {"key": "k", "value": 0}, {"k": 0}),
    ("is_like", {"pattern": "a%c", "content": "abbc"}, True),
    ("is_like", {"pattern": "a%c", "content": "abd"}, False),
    ("get_item_at_idx", {"arr": [1, 2], "idx": -1, "default": "d"}, "d"),
    ("get_item_at_idx", {"arr": [1, 2], "idx": 2}, None),
    ("get_item_at_idx", {"arr": [1, 2], "idx": 1}, 2),
    ("deduplicate_preserve_order", {"arr": ["A", "B", "A", "C"]}, ["A", "B", "C"]),
    ("deduplicate_preserve_order", {"arr": [(1, 2), (1.0, 2), 1, True]}, [(1, 2), 1]),
    ("remove_nones", {"arr": [None, 0, "", None, False]}, [0, "", False]),
    ("replace_at_start", {"original_str": "ab", "string_to_replace": "", "replacement": ">"}, ">ab"),
    ("replace_multiple", {"original_str": "xa", "strings_to_replace": ["x", "ya"], "replace_by": "y"}, "y"),
    ("replace_multiple", {"original_str": "ab", "strings_to_replace": [""], "replace_by": "-"}, "-a-b-"),
    (
        "replace_multiple_at_start",
        {"original_str": "prefix_prefix_name", "strings_to_replace": ["prefix_"], "replace_by": ""},
        "prefix_name",
    ),
    ("pprint", {"stuff": {"b": 1, "a": 2}, "as_string": True}, '{\n    "a": 2,\n    "b": 1\n}'),
    ("get_namespace", {"feature_name": "a.b.c"}, ("a.b", "c")),
    ("get_namespace", {"feature_name": "abc"}, (None, "abc")),
    ("get_namespace", {"feature_name": ".x"}, ("", "x")),
    ("get_namespace", {"feature_name": "x."}, ("x", "")),
    ("flatten_nested_array", {"arr": [1, [2, [3, [4]]], 5, (6,)]}, [1, 2, 3, 4, 5, (6,)]),
    ("flatten_dicts", {"dict_list": [{"a": 1, "b": 2}, {"c": 3, "a": 4}]}, {"a": 4, "b": 2, "c": 3}),
    ("transform_outside_quotes", {"text": "a 'b' `c'd` e", "transform_function": str.upper}, "A 'b' `c'd` E"),
    ("parse_duration", {"s": "1.5h"}, 5400.0),
    ("parse_duration", {"s": "10ms"}, 0.01),
    ("parse_duration", {"s": "05s"}, 5.0),
    ("parse_duration", {"s": "1s\n"}, 1.0),
    ("parse_duration", {"s": "5 m"}, None),
    ("parse_duration", {"s": "1w"}, None),
    ("parse_duration", {"s": "-5m"}, None),
    ("parse_duration", {"s": ".5s"}, None),
    (
        "replace_item_by_items",
        {"lst": ["A", "X", "B", "X"], "item_to_replace": "X", "replacements": [1, 2]},
        ["A", 1, 2, "B", 1, 2],
    ),
    ("subtract_arrays_ordered", {"main": ["A", "B", "A", "C"], "to_remove": ["A", "C", "D"]}, ["B", "A"]),
    ("subtract_arrays_all", {"main": ["A", "B", "A", "C"], "to_remove": ["A", "C", "D"]}, ["B"]),
]


@pytest.mark.parametrize("name, kwargs, expected", CALLS, ids=[c[0] for c in CALLS])
def test_keyword_calls(name, kwargs, expected):
    result = getattr(utils, name)(**kwargs)
    assert result == expected
    assert type(result) is type(expected)


def test_results_hold_the_callers_own_objects():
    a, b, default = {"a": 1}, [2], {"d": 0}
    assert remove_nones([None, a, b])[0] is a
    assert remove_nones([None, a, b])[1] is b
    assert get_item_at_idx([a], 0) is a
    assert get_item_at_idx([], 0, default) is default
    assert empty_dict_if_none("k", a)["k"] is a
    assert deduplicate_preserve_order([(1,), "x"])[0] == (1,)
    flat = flatten_nested_array([[a, [b]], (a,)])
    assert flat[0] is a
    # Only the nested lists are opened; a list inside a tuple stays the caller's.
    assert flat[1] == 2
    assert flat[2][0] is a
    assert flatten_dicts([{"k": a}, {"j": b}])["k"] is a
    assert replace_item_by_items(["X"], "X", [a, b])[1] is b


class Kind(str, enum.Enum):
    A = "A"


def test_host_equality_decides_duplicates():
    assert deduplicate_preserve_order([Kind.A, "A", "B"]) == ["A", "B"]
    with pytest.raises(TypeError):
        deduplicate_preserve_order([[1], [1]])


class IdentifierExpr:
    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return f"IdentifierExpr({self.value!r})"


def test_deduplicate_identifier_exprs():
    a1, b, a2 = IdentifierExpr("a"), IdentifierExpr("b"), IdentifierExpr("a")
    result = deduplicate_identifier_expr_preserve_order([a1, b, a2])
    assert len(result) == 2 and result[0] is a1 and result[1] is b
    with pytest.raises(ApplicationException) as caught:
        deduplicate_identifier_expr_preserve_order([a1, "x"])
    assert caught.value.code == "IMPOSSIBLE-TO-DEDUPLICATE"
    assert caught.value.message.startswith("Impossible to deduplicate arr=[IdentifierExpr('a'), 'x'] because e=")
    assert "ITEM-IS-NOT-AN-IDENTIFIER-EXPR" in caught.value.message


def test_an_identifier_value_is_read_once_per_item():
    reads = []

    class IdentifierExpr:
        @property
        def value(self):
            reads.append(1)
            return "a"

    deduplicate_identifier_expr_preserve_order([IdentifierExpr(), IdentifierExpr()])
    assert len(reads) == 2


def test_transform_outside_quotes_calls_back_and_checks_the_result():
    seen = []

    def record(ch):
        seen.append(ch)
        return ch * 2

    assert transform_outside_quotes("é'x'", record) == "éé'x'"
    assert seen == ["é"]
    with pytest.raises(TypeError):
        transform_outside_quotes("a", lambda ch: 1)
    with pytest.raises(ZeroDivisionError):
        transform_outside_quotes("a", lambda ch: 1 / 0)


def looped():
    items = [1]
    items.append(items)
    return items


WRONG_KINDS = [
    ("is_valid_name", (None,)),
    ("is_valid_name", (b"abc",)),
    ("is_like", ("a", 1)),
    ("parse_duration", (5,)),
    ("get_namespace", (None,)),
    ("get_item_at_idx", ((1, 2), 0)),
    ("get_item_at_idx", ([1], "0")),
    ("remove_nones", (None,)),
    ("deduplicate_preserve_order", ((1, 2),)),
    ("flatten_dicts", ([{}, [1]],)),
    ("replace_multiple", ("a", ("a",), "b")),
    ("replace_multiple", ("a", ["a", 1], "b")),
    ("replace_at_start", ("a", None, "b")),
    ("subtract_arrays_ordered", (["a"], [1])),
    ("subtract_arrays_all", ([1], [1])),
    ("replace_item_by_items", (["a"], 1, [])),
    ("transform_outside_quotes", ("a", None)),
    ("transform_outside_quotes", ("a", object())),
]


@pytest.mark.parametrize("name, args", WRONG_KINDS, ids=[w[0] for w in WRONG_KINDS])
def test_wrong_kinds_are_type_errors(name, args):
    with pytest.raises(TypeError):
        getattr(utils, name)(*args)


def test_flattening_a_list_that_contains_itself_is_refused():
    with pytest.raises(ValueError):
        flatten_nested_array(looped())
