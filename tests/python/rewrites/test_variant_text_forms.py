"""The text forms of the variant analysis: expressions to texts and back,
the helpers on array texts, and the copy names of contexts."""

import datetime

import numpy
import pytest

from fetch.fetch_support import load_catalogue
from velmora._engine.components.translator.rewrites import rewrite_variants as rv
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.enums import DataTypeEnum
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException

load_catalogue()


def ident(name):
    return Expression.Identifier(name)


def test_hash_str_is_the_sha256_prefix():
    assert rv.hash_str("abc") == "ba7816bf"
    assert rv.hash_str("é") == "4a99557e"  # UTF-8 bytes, not code points


@pytest.mark.parametrize("expr, text", [
    (ArrayExpr(value=[ident("A"), ident("B")]), '["A", "B"]'),
    (ArrayExpr(value=[]), "[]"),
    (ArrayExpr(value=[Expression.Empty()]), '["#EMPTY"]'),
    (ident("x.y"), "x.y"),
    (Expression.Empty(), "#EMPTY"),
    # Items are written as Python's json.dumps writes them: ASCII only.
    (ArrayExpr(value=[ident('q"é\n😀')]), r'["q\"\u00e9\n\ud83d\ude00"]'),
    (ArrayExpr(value=[ArrayExpr(value=[ident("A")])]), r'["[\"A\"]"]'),
])
def test_serialised_forms(expr, text):
    assert rv.serialize_expr(expr) == text


@pytest.mark.parametrize("literal, tag, printed", [
    (Expression.Literal(42, DataTypeEnum.BIGINT), "BIGINT", "42"),
    (Expression.Literal("a b", DataTypeEnum.VARCHAR), "VARCHAR", "a b"),
    (Expression.Literal(True, DataTypeEnum.BOOLEAN), "BOOLEAN", "True"),
    (Expression.Literal("1.5", DataTypeEnum.DECIMAL), "DECIMAL", "1.5"),
    (Expression.Literal("2024-01-01 00:00:00", DataTypeEnum.TIMESTAMP), "TIMESTAMP", "2024-01-01 00:00:00"),
    (Expression.Literal([1], DataTypeEnum.ARRAY), "UNKNOWN", "[1]"),
])
def test_literals_carry_hash_tag_and_printed_value(literal, tag, printed):
    text = rv.serialize_expr(literal)
    assert text == f"#{rv.hash_str(literal.to_json()).upper()}:{tag}_{printed}"


def test_the_catalogue_gives_back_the_serialised_objects_and_nothing_else():
    literal = Expression.Literal(42, DataTypeEnum.BIGINT)
    array = ArrayExpr(value=[ident("A"), literal])
    catalog = rv.ExprCatalog()
    text = rv.serialize_expr(array, expr_catalog=catalog)
    assert len(catalog) == 3  # the items, then the array
    assert rv.deserialize_expr(text, expr_catalog=catalog) is array
    assert rv.deserialize_expr(rv.serialize_expr(literal), expr_catalog=catalog) is literal
    # Another catalogue knows none of it: the array comes back rebuilt, its
    # literal item as an identifier of the literal's text.
    rebuilt = rv.deserialize_expr(text, expr_catalog=rv.ExprCatalog())
    assert rebuilt is not array and rebuilt.is_array()
    assert [e.get_value() for e in rebuilt.get_inner_exprs()] == ["A", rv.serialize_expr(literal)]


@pytest.mark.parametrize("text, kind, value", [
    ("B__CTX_A_C", "identifier", "B__CTX_A_C"),
    ("#lit:BIGINT '42'", "literal", "42"),
    ("#ONEPART", "identifier", "#ONEPART"),
    ('["A", "#EMPTY"]', "array", None),
    ("[1", "identifier", "[1"),
])
def test_uncatalogued_texts(text, kind, value):
    expr = rv.deserialize_expr(text)
    assert {"identifier": expr.is_identifier(), "literal": expr.is_literal(), "array": expr.is_array()}[kind]
    if value is not None:
        assert expr.get_value() == value
    if kind == "literal":
        assert expr.get_type().serialize(language=L.OLVEX) == "BIGINT"


def test_typed_reference_of_an_unknown_type_is_a_lookup_error():
    with pytest.raises(KeyError):
        rv.deserialize_expr("#lit:NOTATYPE '1'")


@pytest.mark.parametrize("text, parts", [
    ("#lit:BIGINT '42'", ("lit", "BIGINT", "42")),
    ("  ##k:VARCHAR   ''a b''  ", (None, None, None)),  # three parts
    ("##k:VARCHAR ''ab''", ("k", "VARCHAR", "ab")),
    ("#k:a:b 'x'", (None, None, None)),
    ("#k 'x'", (None, None, None)),
])
def test_extract_ref_type_and_value(text, parts):
    assert rv.extract_ref_type_and_value(text) == parts


@pytest.mark.parametrize("text, is_array, identifiers", [
    ("[1", False, []),
    ("[]", True, []),
    ('{"a": 1}', False, []),
    ('["A", "#EMPTY", "B", 3, "[\\"C\\"]"]', True, ["A", "B", '["C"]']),
    ("A", False, []),
])
def test_array_texts(text, is_array, identifiers):
    assert rv.is_serialized_array(text) is is_array
    assert rv.get_identifiers_from_array(text) == identifiers


def test_array_rewrites_touch_only_identifier_items():
    text = '["A", "#X:BIGINT_1", 2, "B"]'
    assert rv.apply_replacements_to_array(text, {"A": "Z", "#X:BIGINT_1": "Q"}) == '["Z", "#X:BIGINT_1", 2, "B"]'
    assert rv.apply_replacements_to_array("A", {"A": "Z"}) == "A"
    assert rv.extract_string_from_json_list_of_one('["A"]') == "A"
    for unchanged in ['["A", "B"]', "A", "[1"]:
        assert rv.extract_string_from_json_list_of_one(unchanged) == unchanged


def test_array_identifiers_follow_the_copies_of_the_context():
    copies = {"B__CTX_X_Y": ("B", {"X": "Y"}), "B__CTX_W_V_X_Y": ("B", {"X": "Y", "W": "V"}),
              "Y__CTX_X_Y": ("Y", {"X": "Y"}), "C__CTX_X_Q": ("C", {"X": "Q"})}
    # X is replaced by Y's copy; B has two copies carrying the context, the
    # later one wins; C has none under this context and stays.
    contexts = {name: context for name, (_, context) in copies.items()}
    assert rv.transform_array_identifiers('["X", "B", "C", "#EMPTY"]', {"X": "Y"}, copies, contexts) == \
        '["Y__CTX_X_Y", "B__CTX_W_V_X_Y", "C", "#EMPTY"]'
    # A copy is matched by its entry in node_contexts; one without any has
    # the empty context.
    del contexts["B__CTX_W_V_X_Y"]
    assert rv.transform_array_identifiers('["B"]', {"X": "Y"}, copies, contexts) == '["B__CTX_X_Y"]'


@pytest.mark.parametrize("base, replacements, name", [
    ("F", {}, "F"),
    ("F", {"b": "x", "a": "y"}, "F__CTX_a_y_b_x"),
    ("F", {"a-b": "c-d"}, "F__CTX_a-b_c_d"),
    ("F", {"b": "c-d", "a": "e"}, "F__CTX_a_e_b_c_d"),
])
def test_copy_names(base, replacements, name):
    assert rv.create_unique_node_name(base, replacements) == name


def test_params_of_a_variant_pair_origins_with_replacements():
    params = {"base": ident("B"), "origin": ArrayExpr(value=[ident("X"), ident("Y"), ident("X")]),
              "replacement": ArrayExpr(value=[ident("P"), ident("Q")])}
    assert rv.serialize_params("VARIANT", params) == {"parameters": ["B"], "replacements": {"X": "P", "Y": "Q"}}


def test_params_missing_a_position_are_refused():
    with pytest.raises(ApplicationException) as caught:
        rv.serialize_params("ADD", {"expr1": ident("A")})
    assert caught.value.code == "PARAMETER-NOT-FOUND"
    assert caught.value.message.startswith("Parameter expr2 not found in function ADD with params_dict=")


def test_values_that_are_not_expressions_are_refused():
    with pytest.raises(ApplicationException) as caught:
        rv.serialize_expr("A")
    assert caught.value.code == "EXPR-NOT-AN-EXPR" and "'A'" in caught.value.message


def test_json_encoder_and_tuple_keys():
    import json
    encoded = json.loads(json.dumps({"s": {1}, "d": datetime.date(2024, 3, 5),
                                     "t": datetime.datetime(2024, 3, 5, 14, 7, 9, 123999),
                                     "n": numpy.arange(2), "i": numpy.int64(7), "o": object()}, cls=rv.MyJSONEncoder))
    assert encoded == {"s": [1], "d": "2024-03-05T00:00:00.000Z", "t": "2024-03-05T14:07:09.123Z", "n": [0, 1],
                       "i": 7, "o": "object"}
    assert rv.convert_dict_keys({("a", 1): [{("a",): (1, 2)}]}) == {"('a', 1)": [{"('a',)": (1, 2)}]}
