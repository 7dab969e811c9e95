import copy
import dataclasses
import pickle
import typing

import pytest

from velmora._engine.datamodel.functions import metadata as md
from velmora._engine.datamodel.functions.example import example, examples_label
from velmora._engine.datamodel.functions.metadata import (
    _FAMILY_DESCRIPTIONS,
    ArrayType,
    DocGenericType,
    DocGenericTypeFamily,
    DocParam,
    DocReturn,
    DocSignature,
    FunctionArgument,
    FunctionDoc,
    OperatorDoc,
    Tag,
    _parse_argument,
    array,
)
from velmora._engine.shared.enums import DataTypeEnum, FunctionCategoryEnum
from velmora._engine.shared.exceptions import ApplicationException


def test_enumerations_and_tables():
    assert [(t.name, t.value) for t in Tag] == [
        ("SKIP_SLT_GENERATION", "1"),
        ("SKIP_DOC_GENERATION", "2"),
        ("SKIP_HOMEPAGE", "3"),
    ]
    assert isinstance(Tag.SKIP_HOMEPAGE, str)
    assert [(f.name, f.value) for f in DocGenericTypeFamily] == [
        ("NUMERIC", "numeric"),
        ("COMPARABLE", "comparable"),
        ("ANY", "any"),
        ("CUSTOM", "custom"),
    ]
    assert DocGenericTypeFamily("numeric") is DocGenericTypeFamily.NUMERIC
    assert list(_FAMILY_DESCRIPTIONS.items()) == [
        (DocGenericTypeFamily.NUMERIC, "Any numeric type"),
        (DocGenericTypeFamily.COMPARABLE, "Any comparable type that supports ordering"),
        (DocGenericTypeFamily.ANY, "Any type"),
    ]
    assert typing.get_args(md.GenericVar) == ("T", "U", "V", "W")
    assert set(typing.get_args(md.TypeExpr)) >= {DataTypeEnum, ArrayType, str}


@pytest.mark.parametrize(
    "family, custom, description, expected",
    [
        (DocGenericTypeFamily.NUMERIC, (), None, "Any numeric type"),
        (DocGenericTypeFamily.COMPARABLE, (), "", "Any comparable type that supports ordering"),
        (DocGenericTypeFamily.ANY, (), None, "Any type"),
        (DocGenericTypeFamily.CUSTOM, (), None, "Custom types: "),
        (DocGenericTypeFamily.CUSTOM, (DataTypeEnum.TIMESTAMP, DataTypeEnum.INTERVAL), "",
         "Custom types: TIMESTAMP | INTERVAL"),
        (DocGenericTypeFamily.CUSTOM, (DataTypeEnum.BIGINT,), "Whole numbers", "Whole numbers"),
        (DocGenericTypeFamily.NUMERIC, (), "Own", "Own"),
    ],
)
def test_generic_type_display(family, custom, description, expected):
    assert DocGenericType("T", family, custom_types=custom, description=description).display() == expected


def test_generic_type_members_survive_the_core():
    g = DocGenericType("U", DocGenericTypeFamily.CUSTOM, custom_types=(DataTypeEnum.DATE,))
    assert g.family is DocGenericTypeFamily.CUSTOM and g.family.value == "custom"
    assert g.custom_types == (DataTypeEnum.DATE,) and g.custom_types[0] is DataTypeEnum.DATE
    with pytest.raises(TypeError):
        DocGenericType("T", "numeric")
    with pytest.raises(TypeError):
        DocGenericType("T", DocGenericTypeFamily.CUSTOM, custom_types=("DATE",)).display()


def test_array_type_text_and_factory():
    assert str(array(DataTypeEnum.BIGINT)) == "ARRAY<BIGINT>"
    assert str(ArrayType("T")) == "ARRAY<T>"
    assert str(ArrayType(element="whatever")) == "ARRAY<whatever>"
    assert str(array(array(DataTypeEnum.BIGINT))) == "ARRAY<ARRAY<BIGINT>>"
    assert array(DataTypeEnum.BIGINT) == ArrayType(DataTypeEnum.BIGINT)
    assert array(DataTypeEnum.BIGINT).element is DataTypeEnum.BIGINT
    with pytest.raises(TypeError) as err:
        array("T")
    assert str(err.value) == "Cannot create ArrayType with plain str element: 'T'"
    with pytest.raises(TypeError, match=r"plain str element: \"it's\"$"):
        array("it's")
    with pytest.raises(TypeError):
        array(3)


def test_records_construct_by_position_or_name_with_defaults():
    p = DocParam("x", "TIMESTAMP", "the moment")
    assert (p.name, p.type, p.description, p.optional, p.default) == ("x", "TIMESTAMP", "the moment", False, None)
    assert DocParam(name="x", type="TIMESTAMP", description="the moment", optional=True) != p
    assert DocReturn("BIGINT", "the product") == DocReturn(type="BIGINT", description="the product")
    a = FunctionArgument("n", "d")
    assert (a.optional, a.default, a.type) == (False, None, None)

    s1, s2 = DocSignature(), DocSignature()
    assert s1 == s2 and s1.parameters == [] and s1.generics_types == []
    assert s1.category is None and s1.examples is None

    ret = DocReturn("BIGINT", "sum")
    sig = DocSignature(
        label="two numbers",
        parameters=[p],
        return_type=ret,
        category=FunctionCategoryEnum.MATH__ARITHMETIC,
        see_also=("ADD",),
        examples=[examples_label("Basics"), example("ADD(1, 2)", "3", ("3", DataTypeEnum.BIGINT), "Sum")],
    )
    assert sig.return_type is ret  # shared, not copied
    assert sig.parameters[0] is p
    assert sig.category is FunctionCategoryEnum.MATH__ARITHMETIC
    assert sig.examples[1].out == ("3", DataTypeEnum.BIGINT, None)
    with pytest.raises(TypeError):
        DocParam("x", "T")
    with pytest.raises(TypeError):
        DocSignature(None, [], None, [], None, None, None, None, None, None, None, "extra")


@pytest.mark.parametrize(
    "build",
    [
        lambda: DocParam(1, "T", "d"),
        lambda: DocParam("x", "T", "d", optional="yes"),
        lambda: DocReturn("T", None),
        lambda: DocSignature(parameters=None),
        lambda: DocSignature(parameters=()),
        lambda: DocSignature(return_type="BIGINT"),
        lambda: DocSignature(category="JSON"),
        lambda: DocSignature(display_order=1.0),
        lambda: DocSignature(see_also=["x"]),
        lambda: DocSignature(examples=()),
        lambda: FunctionDoc(tags={Tag.SKIP_HOMEPAGE}),
        lambda: FunctionDoc(signatures=[]),
        lambda: FunctionDoc(display_order=None),
        lambda: OperatorDoc(railroad_diagram=1),
        lambda: FunctionArgument("n", "d", type=DataTypeEnum),
    ],
)
def test_fields_of_the_wrong_kind_are_refused(build):
    with pytest.raises(TypeError):
        build()


def test_container_items_are_not_checked():
    assert DocSignature(parameters=[1, "x"]).parameters == [1, "x"]
    assert FunctionDoc(see_also=(1,)).see_also == (1,)


def test_records_are_frozen():
    p = DocParam("x", "T", "d")
    with pytest.raises(dataclasses.FrozenInstanceError, match="cannot assign to field 'name'"):
        p.name = "y"
    with pytest.raises(dataclasses.FrozenInstanceError):
        del p.type
    with pytest.raises(AttributeError):
        FunctionDoc().extra = 1
    assert p.name == "x"


def test_equality_and_hashing():
    assert DocParam("x", "T", "d") == DocParam("x", "T", "d")
    assert hash(DocParam("x", "T", "d")) == hash(DocParam("x", "T", "d"))
    assert len({DocReturn("T", "d"), DocReturn("T", "d"), DocReturn("U", "d")}) == 2
    # same fields, different classes
    assert ArrayType("T") != examples_label("T")
    assert FunctionDoc.create() != OperatorDoc.create()
    assert DocParam("x", "T", "d") != ("x", "T", "d", False, None)
    with pytest.raises(TypeError):
        hash(DocSignature())  # holds lists


def test_copies_and_pickles_rebuild_equal_records():
    sig = DocSignature(
        label="a",
        parameters=[DocParam("x", "T", "d")],
        generics_types=[DocGenericType("T", DocGenericTypeFamily.CUSTOM, custom_types=(DataTypeEnum.BIGINT,))],
    )
    doc = FunctionDoc.create(tags={Tag.SKIP_HOMEPAGE}, signatures=[sig])
    for clone in (copy.deepcopy(doc), pickle.loads(pickle.dumps(doc))):
        assert clone == doc and clone is not doc
        assert next(iter(clone.tags)) is Tag.SKIP_HOMEPAGE


def test_function_doc_factory():
    empty = FunctionDoc.create()
    assert (empty.description, empty.display_order, empty.tags, empty.signatures, empty.notes, empty.see_also) == (
        None, 0, frozenset(), (), None, ())
    assert isinstance(empty.tags, frozenset)
    assert FunctionDoc.create(tags=set()) == empty == FunctionDoc()

    a, b = DocSignature(label="a"), DocSignature(label="b")
    doc = FunctionDoc.create(
        description="Adds", display_order=2, tags={Tag.SKIP_HOMEPAGE}, signatures=[a, b], notes="n", see_also=["SUM"]
    )
    assert doc.tags == frozenset({Tag.SKIP_HOMEPAGE})
    assert next(iter(doc.tags)) is Tag.SKIP_HOMEPAGE
    assert doc.signatures == (a, b) and doc.signatures[0] is a
    assert doc.see_also == ("SUM",)
    both = {Tag.SKIP_DOC_GENERATION, Tag.SKIP_HOMEPAGE}
    assert FunctionDoc.create(tags=both) == FunctionDoc.create(tags=frozenset(reversed(list(both))))
    assert FunctionDoc.create(tags=both) == FunctionDoc(tags=frozenset(both))

    for bad in ({"tags": [Tag.SKIP_HOMEPAGE]}, {"signatures": (a,)}, {"see_also": ("x",)}, {"display_order": "1"}):
        with pytest.raises(TypeError):
            FunctionDoc.create(**bad)
    with pytest.raises(TypeError):
        FunctionDoc.create("positional description")


def test_operator_doc_factory():
    sig = DocSignature(label="a")
    doc = OperatorDoc.create(description="Plus", railroad_diagram="a + b", signatures=[sig], see_also=["ADD"])
    assert (doc.railroad_diagram, doc.signatures, doc.see_also, doc.display_order) == ("a + b", (sig,), ("ADD",), 0)
    assert OperatorDoc.create() == OperatorDoc()
    with pytest.raises(TypeError):
        OperatorDoc.create(signatures=(sig,))


@pytest.mark.parametrize(
    "arg, expected",
    [
        (("n", "d"), FunctionArgument("n", "d")),
        (("n", "d", True), FunctionArgument("n", "d", optional=True)),
        (("n", "d", False, "1"), FunctionArgument("n", "d", default="1")),
        (("n", "d", True, None, "BIGINT"), FunctionArgument("n", "d", True, None, "BIGINT")),
    ],
)
def test_parse_argument(arg, expected):
    assert _parse_argument(arg) == expected


@pytest.mark.parametrize("length", [0, 1, 6])
def test_parse_argument_length(length):
    with pytest.raises(ApplicationException) as err:
        _parse_argument(("x",) * length)
    assert err.value.code == "ARGUMENT-TUPLE-MUST-HAVE-2-5-ELEMENTS"
    assert err.value.message == f"Argument tuple must have 2-5 elements, got {length}"


@pytest.mark.parametrize("third, type_name", [("True", "str"), (1, "int"), (None, "NoneType")])
def test_parse_argument_optional_must_be_bool(third, type_name):
    with pytest.raises(TypeError) as err:
        _parse_argument(("n", "d", third))
    assert str(err.value) == f"'optional' must be bool, got {type_name}"


def test_parse_argument_refuses_non_tuples_and_non_texts():
    with pytest.raises(TypeError):
        _parse_argument(["n", "d"])
    with pytest.raises(TypeError) as err:
        _parse_argument(("n", 2, "not a bool"))
    assert "'optional'" not in str(err.value)
