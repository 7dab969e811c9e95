"""The engine's JSON writer must give exactly the host's json.dumps text with
MyJSONEncoder, since generated names hash that text."""

import collections
import datetime
import enum
import hashlib
import json
import math
import uuid

import numpy as np
import pandas as pd
import pytest

from velmora._engine.shared.enums import DataTypeEnum, LanguageEnum
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.utils import (
    MyJSONEncoder,
    alphanum_hash,
    custom_base_encode,
    pprint,
    serialize_object_for_logging,
)


def host_dumps(value):
    return json.dumps(value, sort_keys=True, indent=4, cls=MyJSONEncoder)


class Color(str, enum.Enum):
    RED = "RED"


class Level(enum.IntEnum):
    HIGH = 3


class Record:
    def __init__(self, **fields):
        self.fields = fields

    def model_dump(self):
        return dict(self.fields)


class Both(Record):
    def to_dict(self):
        return {"via": "to_dict"}


class MyDict(dict):
    pass


def nested(depth):
    """Lists and maps alternating `depth` levels deep: past the levels whose
    line breaks the writer keeps ready-made."""
    value = "leaf"
    for i in range(depth):
        value = [value, i] if i % 2 else {"k": value, "a": i}
    return value


WRITTEN = [
    None, True, False, 0, -7, 2**63 - 1, -(2**63), 2**70, -(2**64) - 5,
    0.0, -0.0, 0.1, 1 / 3, 1e16, 1e15, 1e-05, 0.0001, 1.5e300, 5e-324, math.nan, math.inf, -math.inf,
    "", "plain", 'q"b\\', "\n\r\t\b\f\x00\x1f\x7f", "é ß 日本", "\U0001f600 \U000e0001", "\u2028",
    # Around the length where short texts take their own path.
    "k" * 15, "k" * 14 + '"', "k" * 14 + "\u00e9", "k" * 16, "k" * 15 + "\n", "k" * 17 + "\\",
    [], (), {}, [[[]]], (1, "a", None), [1, [2, [3, {}]]],
    {"b": 1, "a": {"d": [1, 2], "c": ()}},
    {"é": 1, "z": 2, "A": 3, "\U0001f600": 4, "": 5},
    {1: "a", 2.5: "b", False: "c", 10**20: "d", -(10**20): "e", 1e300: "f"},
    {math.nan: 1}, {None: "only"}, {True: 1, 2: 2}, {0.5: 1, 2**64: 2},
    collections.OrderedDict([("z", 1), ("a", 2)]), MyDict(k=[1]),
    Color.RED, {Color.RED: Color.RED, "A": 1}, Level.HIGH,
    {LanguageEnum.DUCKDB: [DataTypeEnum.INT, LanguageEnum.TRINO], "A": (LanguageEnum.OLVEX,)},
    np.float64(0.1), np.float64(1e16),
    {3, 1, 2}, frozenset({1}), uuid.UUID(int=255),
    datetime.datetime(2024, 1, 2, 3, 4, 5, 999999), datetime.date(2024, 2, 29),
    pd.Timestamp("2024-01-02 03:04:05.123456789"),
    pd.Series([1, 2]), pd.DataFrame({"x": [1.5]}),
    np.array([[1, 2], [3, 4]]), np.int64(3), np.bool_(True),
    IdentityScope(id="u1", project_id="p1"),
    Record(a={1, 2}, b=[uuid.UUID(int=1)]), Both(x=1),
    object(),
    [{"nested": {"set": {"x"}, "when": datetime.date(2020, 1, 1)}}],
    nested(40),
]


# An object's repr carries its address, which differs between processes that
# collect the tests, so such a case is named by its type.
def _case_id(value):
    text = repr(value)
    return type(value).__name__ if " at 0x" in text else text[:40]


@pytest.mark.parametrize("value", WRITTEN, ids=_case_id)
def test_writer_matches_host_json(value):
    expected = host_dumps(value)
    assert pprint(value, as_string=True) == expected
    # A tuple hashes through that same text.
    assert alphanum_hash((value,), 20) == alphanum_hash(host_dumps((value,)), 20)


class Failing:
    def __init__(self, error):
        self.error = error

    def to_dict(self):
        raise self.error


class Echo:
    def to_dict(self):
        return [self]


def self_list():
    items = [1]
    items.append(items)
    return items


@pytest.mark.parametrize(
    "value, error",
    [
        ({1: 1, "a": 2}, TypeError),
        ({None: 1, "a": 2}, TypeError),
        ({(1,): 2}, TypeError),
        (self_list(), ValueError),
        (Echo(), ValueError),
        (Failing(ValueError("inner")), ValueError),
        (Failing(KeyError("inner")), KeyError),
    ],
    ids=["mixed keys", "None key", "tuple key", "self list", "to_dict returns self", "ValueError", "KeyError"],
)
def test_writer_refuses_what_host_json_refuses(value, error):
    with pytest.raises(error):
        host_dumps(value)
    with pytest.raises(error):
        pprint(value, as_string=True)


def test_a_type_error_in_a_conversion_writes_the_type_name():
    assert pprint([Failing(TypeError("no"))], as_string=True) == '[\n    "Failing"\n]'


class NoJson(IdentityScope):
    def to_json(self):
        raise TypeError("not serialisable")


class Broken(IdentityScope):
    def to_json(self):
        raise RuntimeError("identity service down")


class DictIdentity(IdentityScope):
    def to_dict(self):
        return {"from": "to_dict"}


ordered = {3, 1, 2}


@pytest.mark.parametrize(
    "obj, expected",
    [
        (ordered, list(ordered)),
        (frozenset({1}), "frozenset"),
        (uuid.UUID("12345678-1234-5678-1234-567812345678"), "12345678-1234-5678-1234-567812345678"),
        (Both(x=1), {"via": "to_dict"}),
        (datetime.datetime(2024, 1, 2, 3, 4, 5, 999999), "2024-01-02T03:04:05.999Z"),
        (
            datetime.datetime(2024, 1, 2, 23, 0, 0, 1000, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
            "2024-01-02T23:00:00.001Z",
        ),
        (datetime.date(2024, 2, 29), "2024-02-29T00:00:00.000Z"),
        (pd.Timestamp("2024-01-02 03:04:05.999999999"), "2024-01-02T03:04:05.999Z"),
        (np.array([1, 2, 3]), [1, 2, 3]),
        (np.int64(7), "int64"),
        (Record(a=1), {"a": 1}),
        (IdentityScope(id="u", project_id="p"), {"id": "u", "project_id": "p"}),
        (NoJson(id="u", project_id="p"), "NoJson"),
        (DictIdentity(id="u", project_id="p"), {"from": "to_dict"}),
        (object(), "object"),
    ],
    ids=lambda v: type(v).__name__,
)
def test_default_conversions(obj, expected):
    assert MyJSONEncoder().default(obj) == expected


def test_default_lets_other_errors_through():
    with pytest.raises(RuntimeError, match="identity service down"):
        MyJSONEncoder().default(Broken(id="u", project_id="p"))


def test_pprint_prints_to_standard_output(capsys):
    assert pprint({"b": 1, "a": [True]}) is None
    assert capsys.readouterr().out == '{\n    "a": [\n        true\n    ],\n    "b": 1\n}\n'


ABC = "2FMS3UZSY1FGXA1N3H7YCQR359XH1EHU86HRGBFC958ZD8T116EE"


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        ({}, "2FMS3UZS"),
        ({"case_sensitive": True}, "ux8rGnIS"),
        ({"length": 60}, ABC + "2FMS3UZS"),
        ({"length": 0}, ""),
    ],
)
def test_alphanum_hash_of_abc(kwargs, expected):
    assert alphanum_hash(input_string="abc", **kwargs) == expected


def test_alphanum_hash_of_a_tuple_is_the_hash_of_its_json_text():
    assert alphanum_hash(("a", 1)) == alphanum_hash('[\n    "a",\n    1\n]')
    assert alphanum_hash(("a", 1)) != alphanum_hash(("a", 2))


def test_alphanum_hash_refusals():
    with pytest.raises(ApplicationException) as caught:
        alphanum_hash(None)
    assert (caught.value.code, caught.value.message) == (
        "ALPHANUMHASH-ON-NONE",
        "Input string cannot be None using alphanum_hash()",
    )
    for bad in (5, ["a"], b"abc"):
        with pytest.raises(TypeError):
            alphanum_hash(bad)
    with pytest.raises(ValueError):
        alphanum_hash("abc", -1)


@pytest.mark.parametrize(
    "num, alphabet, expected",
    [
        (0, "123456789ABCDEFGHJKMNPQRSTUVWXYZ", "1"),
        (31, "123456789ABCDEFGHJKMNPQRSTUVWXYZ", "Z"),
        (32, "123456789ABCDEFGHJKMNPQRSTUVWXYZ", "21"),
        (1024, "123456789ABCDEFGHJKMNPQRSTUVWXYZ", "211"),
        (int.from_bytes(hashlib.sha256(b"abc").digest(), "big"), "123456789ABCDEFGHJKMNPQRSTUVWXYZ", ABC),
        (2**300 + 1, "01", "1" + "0" * 299 + "1"),
    ],
)
def test_custom_base_encode(num, alphabet, expected):
    assert custom_base_encode(num=num, alphabet=alphabet) == expected


def test_custom_base_encode_refusals():
    with pytest.raises(TypeError):
        custom_base_encode(1.0, "01")
    with pytest.raises(ValueError):
        custom_base_encode(-1, "01")


class Slotted:
    __slots__ = ()

    def __str__(self):
        return "slotted"


class Private:
    def __init__(self):
        self._hidden = 1


class Node:
    def __init__(self, name):
        self.name = name
        self._cache = "skipped"
        self.children = []
        self.kind = Color.RED


def test_serialize_object_for_logging():
    root = Node("root")
    child = Node("child")
    root.children.append(child)
    child.children.append(root)
    assert serialize_object_for_logging(root) == {
        "name": "<class 'str'>root",
        "children": [
            {
                "name": "<class 'str'>child",
                "children": ["<circular_ref>"],
                "kind": f"{Color}RED",
            }
        ],
        "kind": f"{Color}RED",
    }


def test_serialize_object_for_logging_marks_only_the_current_path():
    shared = {"k": 1}
    looped = [1]
    looped.append(looped)
    assert serialize_object_for_logging([shared, shared]) == [{"k": "<class 'int'>1"}] * 2
    assert serialize_object_for_logging(looped) == ["<class 'int'>1", "<circular_ref>"]
    assert serialize_object_for_logging((Private(), Slotted())) == [{}, f"{Slotted}slotted"]
    # Whatever it returns, the JSON writer can write.
    json.dumps(serialize_object_for_logging(Node("n")))


def engine_values():
    """Features, their container and expressions as templates and the host
    hand them to pprint, alone and inside plain data."""
    from velmora._engine.datamodel.expr_and_features.classes import (
        Expression,
        LocalFeatures,
        create_feature_or_raise,
    )
    from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
    from velmora._engine.datamodel.types.Type import deserialize_type
    from velmora._engine.shared.enums import (
        ChainingOperatorEnum,
        FeatureStatusEnum,
        QueryClauseEnum,
        RestrictionEnum,
        StylisticFormEnum,
    )

    params = {
        "b": Expression.LiteralVarchar('dé"j\\à\n'),
        "a": Expression.Identifier("INPUT_A"),
        "c": Expression.Empty(),
        "d": Expression.LiteralBigint(-3),
    }
    feature = create_feature_or_raise(name="F", function="ADD", params=params)
    feature.feature_type = deserialize_type("ROW<a INT, b ARRAY<VARCHAR>>")
    untyped = create_feature_or_raise(name="G", function="SUB", params={"x": Expression.Identifier("F")})
    # Every optional field given, texts needing escapes among them.
    filled = create_feature_or_raise(
        name="H\u00e9",
        function="MUL",
        params={"p": Expression.LiteralBigint(2)},
        description='says "why"\n',
        signature="MUL(BIGINT)",
        formula="2 * 2",
        restrictions=[RestrictionEnum.TRINO, RestrictionEnum.OFFLINE],
        status=FeatureStatusEnum.BETA,
        stylistic_form=StylisticFormEnum.OPERATOR,
        chaining_operator=ChainingOperatorEnum.DOT,
        query_clause=QueryClauseEnum.WITH,
        declaration_order=7,
        properties={"k": [1, "v"]},
    )
    filled.feature_type = deserialize_type("DECIMAL(12,2)#PRICE")
    container = LocalFeatures({"G": untyped, "F": feature})
    # The fields most often written empty (null, {} or []), holding items
    # instead, or held empty in another way.
    linked = create_feature_or_raise(name="K", function="ADD", params={"a": Expression.Identifier("F")})
    linked.dependencies = {"F": 1}
    linked.meta = {"line": 3}
    linked.stylistic_details = {"x": None}
    linked.computed_properties = {"c": [1]}
    linked.unnamed_dependencies = []
    bare = create_feature_or_raise(name="L", function="ADD", params={})
    bare.unnamed_dependencies = None
    # More distinct types than a writer keeps texts of, coming back in turn,
    # some of them one object shared by several features.
    texts = ["BIGINT", "VARCHAR", "DATE", "DOUBLE", "BOOLEAN", "INT", "ARRAY<INT>", "ROW<a INT>", "DECIMAL(5,1)",
             "TIMESTAMP", "ARRAY<ROW<b VARCHAR>>"]
    shared_types = [deserialize_type(t) for t in texts]
    typed = {}
    for i in range(40):
        f = create_feature_or_raise(name=f"T{i}", function="ADD", params={"a": Expression.LiteralBigint(i)})
        f.feature_type = shared_types[(i * 7) % len(texts)] if i % 3 else deserialize_type(texts[i % len(texts)])
        typed[f.name] = f
    deep = feature
    for _ in range(10):
        deep = [deep]
    # Deeper than the layout's table of indentations, and texts longer than
    # a writer gathers before it appends, plain or to escape.
    deeper = deep
    for _ in range(30):
        deeper = [deeper]
    long_texts = create_feature_or_raise(
        name="M", function="ADD", params={"a": Expression.LiteralVarchar("v" * 3000)},
        description="d" * 5000, formula="\u00e9\n" * 1500,
    )
    return {
        "feature": feature,
        "container": container,
        "expression": params["b"],
        "map of expressions": params,
        "mixed list": [1, feature.params["a"], {"k": untyped, "z": None}, "t"],
        "container in a map": {"lf": container, "n": 1.5},
        "feature with every field": filled,
        "features with maps filled or empty": LocalFeatures({"K": linked, "L": bare}),
        "query clauses": QueryAttributes(
            select=[params["a"], Expression.Identifier("F")], where=params["b"], limit=params["d"]
        ),
        "query clauses in a list": [QueryAttributes(), filled],
        "features of many types": LocalFeatures(typed),
        "empty container": LocalFeatures({}),
        "feature nested deep": {"k": deep},
        "feature nested past the indentation table": {"k": deeper},
        "long texts": [long_texts, LocalFeatures({"M": long_texts, "F": feature})],
    }


@pytest.mark.parametrize("name", list(engine_values()))
def test_engine_objects_are_written_as_their_plain_maps(name):
    value = engine_values()[name]
    assert pprint(value, as_string=True) == host_dumps(value)


def test_native_pprint_writes_into_a_template_what_it_returns():
    from velmora._engine import _core
    from velmora._engine.shared.jinja import TemplateCompiled

    native = _core.utils._pprint_template_function()
    written = TemplateCompiled("<{{ pprint(v) }}>")
    # Written in place within a text, and its value kept (a variable, a filter).
    joined = TemplateCompiled("{{ pprint(v) ~ '|' }}{% set x = pprint(v) %}{{ x | length }}")
    for value in [*engine_values().values(), {"b": [1, 2.5, None], "a": "t\u00e9"}, []]:
        text = pprint(value, as_string=True)
        assert written.render(pprint=native, v=value) == f"<{text}>"
        assert joined.render(pprint=native, v=value) == f"{text}|{len(text)}"
    looped = [1]
    looped.append(looped)
    with pytest.raises(ValueError, match="^Circular reference detected$"):
        written.render(pprint=native, v=[engine_values()["feature"], looped])
