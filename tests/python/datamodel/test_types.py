"""The type model as the interpreter sees it."""

import copy

import pytest

from velmora._engine.datamodel.types.Type import (
    ArrayType,
    EmptyType,
    IndexType,
    RowField,
    RowType,
    ScalarType,
    Type,
    UnknownType,
    create_field_name,
    deserialize_type,
    get_decimal_default_width_and_scale,
    type_family_to_type,
)
from velmora._engine.datamodel.types.unification import (
    get_xxxint_type_from_xxxint_types,
    normalize_type_for_comparison,
    unify_types,
    widen_type,
)
from velmora._engine.shared.enums import DataTypeEnum, LanguageEnum
from velmora._engine.shared.exceptions import ApplicationException


def test_keyword_construction_and_fields():
    dec = ScalarType(name="DECIMAL", width=10, scale=2, entity="PRICE", stylistic_details={"has_explicit_params": True})
    ts = ScalarType(name="TIMESTAMP", precision=3, with_time_zone=True, entity=None)
    row = RowType(
        fields=[RowField(name="a", field_type=dec), RowField(name="b", field_type=ArrayType(element_type=ts))],
        stylistic_details={"type_keyword": "STRUCT", "type_brackets": "PARENS"},
    )
    assert (dec.name, dec.width, dec.scale, dec.entity) == ("DECIMAL", 10, 2, "PRICE")
    assert (ts.precision, ts.with_time_zone, ts.width) == (3, True, None)
    assert row.stylistic_details == {"type_keyword": "STRUCT", "type_brackets": "PARENS"}
    assert [f.name for f in row.fields] == ["a", "b"]
    assert row.fields[1].field_type.element_type == ts
    assert row.get_row_inner_type() == row.fields
    assert str(row) == "ROW<a DECIMAL(10,2)#PRICE, b ARRAY<TIMESTAMP(3) WITH TIME ZONE>>"
    assert repr(dec) == "ScalarType(name='DECIMAL', entity='PRICE', width=10, scale=2)"
    assert repr(ArrayType(element_type=UnknownType())) == "ArrayType(element_type=UnknownType())"
    bare = ScalarType(name="DECIMAL")
    assert (bare.width, bare.scale) == get_decimal_default_width_and_scale()
    index = IndexType(key_type=ScalarType(name="VARCHAR"), element_type=ScalarType(name="BIGINT"))
    assert index.is_index_unique() and not index.is_index_multi()


def test_class_tree_and_special_scalars():
    for t in (ScalarType(name="INT"), ArrayType(element_type=EmptyType()), RowType(fields=[]), UnknownType()):
        assert isinstance(t, Type)
    assert isinstance(UnknownType(), ScalarType) and UnknownType().name == "UNKNOWN"
    assert type(deserialize_type("UNKNOWN")) is UnknownType
    assert type(deserialize_type("EMPTY")) is EmptyType
    assert ScalarType(name="EMPTY") == EmptyType()
    assert type(deserialize_type("ARRAY<ROW<a INT>>").element_type) is RowType


def test_values_compare_hash_and_copy():
    a = deserialize_type("ARRAY<ROW<a BIGINT#USER, b DECIMAL(5,2)>>")
    b = deserialize_type("ARRAY<ROW<A BIGINT#USER, B DECIMAL(5,2)>>")
    assert a == b and hash(a) == hash(b) and len({a, b}) == 1
    assert a != deserialize_type("ARRAY<ROW<a BIGINT, b DECIMAL(5,2)>>")
    assert a.equals_ignoring_entity(deserialize_type("ARRAY<ROW<a BIGINT, b DECIMAL(5,2)>>"))
    assert a != "ARRAY<ROW<a BIGINT#USER, b DECIMAL(5,2)>>"
    clone = copy.deepcopy(a)
    assert clone == a and clone is not a and clone.element_type is not a.element_type
    assert copy.copy(a) == a


@pytest.mark.parametrize(
    "text",
    [
        "BIGINT",
        "DECIMAL(12,2)#PRICE",
        "TIMESTAMP(3) WITH TIME ZONE#EVENT",
        "ARRAY<ARRAY<BIGINT>>",
        "ROW<a INT, b DECIMAL(5,2)>",
        "ARRAY<ROW<k VARCHAR, v ARRAY<ROW<x DATE>>>>",
        "INDEX(VARCHAR, ARRAY<BIGINT>)",
        "ROW<>",
        "UNKNOWN",
    ],
)
def test_query_language_text_reads_back_as_an_equal_type(text):
    t = deserialize_type(text)
    back = deserialize_type(t.serialize("OLVEX"))
    assert back == t and type(back) is type(t)
    assert t.serialize(language=LanguageEnum.OLVEX) == text


def test_unreadable_texts_and_wrong_arguments():
    with pytest.raises(ApplicationException) as err:
        deserialize_type("ROW<a INT")
    assert err.value.code == "INVALID-TYPE-TEXT"
    assert err.value.message == "Cannot read type text 'ROW<a INT': unexpected end of text, expected ',' or '>' at offset 9"
    with pytest.raises(TypeError, match="type text must be a str, not int"):
        deserialize_type(5)
    with pytest.raises(TypeError, match="ArrayType element_type must be a Type, not str: 'T'"):
        ArrayType(element_type="T")
    with pytest.raises(TypeError, match="RowType fields must be RowField objects, not ScalarType"):
        RowType(fields=[ScalarType(name="INT")])
    with pytest.raises(TypeError, match="ScalarType width must be an int or None"):
        ScalarType(name="DECIMAL", width="10")
    with pytest.raises(TypeError, match="language must be a LanguageEnum member"):
        ScalarType(name="INT").serialize("KLINGON")
    with pytest.raises(ApplicationException) as err:
        ScalarType(name="INT").get_array_inner_type()
    assert (err.value.code, err.value.message) == ("TYPE-NOT-ARRAY", "Type ScalarType(name='INT') is not an ArrayType")


def test_nesting_from_the_interpreter_stops_at_the_limit():
    t = ScalarType(name="INT")
    with pytest.raises(ApplicationException) as err:
        for _ in range(100000):
            t = ArrayType(element_type=t)
    assert (err.value.code, err.value.message) == ("TYPE-NESTED-TOO-DEEPLY", "Type nested too deeply: more than 1000 levels")
    # The deepest type that could be built prints, compares, hashes and copies.
    text = str(t)
    assert text == "ARRAY<" * 999 + "INT" + ">" * 999
    assert deserialize_type(text) == t and hash(deserialize_type(text)) == hash(t)
    assert repr(t).startswith("ArrayType(element_type=ArrayType(") and copy.deepcopy(t) == t
    with pytest.raises(ApplicationException) as err:
        RowType(fields=[RowField(name="a", field_type=t)])
    assert err.value.code == "TYPE-NESTED-TOO-DEEPLY"
    with pytest.raises(ApplicationException) as err:
        IndexType(key_type=ScalarType(name="INT"), element_type=t)
    assert err.value.code == "TYPE-NESTED-TOO-DEEPLY"


def test_field_named_like_a_type_word_reads_back():
    row = RowType(fields=[RowField(name="INT", field_type=ScalarType(name="INT")), RowField(name="with", field_type=ScalarType(name="DATE"))])
    assert str(row) == 'ROW<"int" INT, "with" DATE>'
    assert deserialize_type(str(row)) == row


def test_families():
    assert deserialize_type("ARRAY<BIGINT>").get_family() is DataTypeEnum.ARRAYBIGINT
    assert type_family_to_type(DataTypeEnum.ARRAYROW) == ArrayType(element_type=RowType(fields=[]))
    assert ScalarType(name="INTEGER").get_family() == "INT"
    assert ScalarType(name="HUGEINT").get_family() == "HUGEINT"
    assert type_family_to_type("ARRAYDATE") == ArrayType(element_type=ScalarType(name="DATE"))
    assert type(type_family_to_type("UNKNOWN")) is UnknownType
    with pytest.raises(ApplicationException) as err:
        type_family_to_type("NOPE")
    assert err.value.code == "TYPE-FAMILY-UNKNOWN"


def test_field_names_read_the_source_expression():
    class Identifier:
        def is_identifier(self):
            return True

        def get_value_identifier(self):
            return "VL.SALES.AMOUNT"

    assert create_field_name(name="x", position=2) == "x"
    assert create_field_name(name=None, position=3, expr_source=Identifier()) == "AMOUNT"
    assert create_field_name(None, 4) == "FIELD_4"


def test_unification_from_the_interpreter():
    def must_not_raise(code, message):
        raise AssertionError(message)

    d = unify_types(
        [deserialize_type("DECIMAL(10,2)"), deserialize_type("DECIMAL(5,4)")],
        error_code="IF-MIXED-TYPES",
        error_message="IF branches differ",
        raise_fn=must_not_raise,
    )
    assert str(d) == "DECIMAL(10,4)"
    big = deserialize_type("BIGINT")
    assert get_xxxint_type_from_xxxint_types(deserialize_type("INT"), big) is big
    assert widen_type(big, deserialize_type("VARCHAR")) is big
    assert normalize_type_for_comparison(deserialize_type("ROW<Ab TINYINT>")) == "ROW<Ab XXXINT>"

    class Mixed(Exception):
        pass

    def raise_fn(code, message):
        raise Mixed(code, message)

    with pytest.raises(Mixed) as err:
        unify_types([big, deserialize_type("VARCHAR")], error_code="CASE_WHEN-MIXED-TYPES", error_message="m", raise_fn=raise_fn)
    assert err.value.args == ("CASE_WHEN-MIXED-TYPES", "m: ['BIGINT', 'VARCHAR']")
    calls = []
    i = deserialize_type("INT")
    assert unify_types([i, deserialize_type("DECIMAL(10,2)")], error_code="C", error_message="m", raise_fn=lambda *a: calls.append(a)) is i
    assert calls == [("C", "m: ['INT', 'DECIMAL(10,2)']")]
    with pytest.raises(TypeError, match="types must be a list, not tuple"):
        unify_types((i,), error_code="C", error_message="m", raise_fn=raise_fn)
    with pytest.raises(TypeError):
        unify_types([i], error_code=1, error_message="m", raise_fn=raise_fn)
    with pytest.raises(ApplicationException) as err:
        get_xxxint_type_from_xxxint_types(deserialize_type("VARCHAR"), big)
    assert err.value.code == "TYPE-NOT-XXXINT"
