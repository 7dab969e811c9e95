"""The type of a feature or an expression, and the shape of an expression,
looking through identifiers to the features they name."""

import pytest

from layering_support import container, feature
from velmora._engine.components.registry import features as lookup
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, EmptyExpr, Expression, LocalFeatures
from velmora._engine.datamodel.types.Type import ArrayType, EmptyType, UnknownType, deserialize_type
from velmora._engine.shared.exceptions import ApplicationException


def literal(type_text):
    return Expression.Literal(1, deserialize_type(type_text))


def array(*items):
    return ArrayExpr(value=list(items))


@pytest.mark.parametrize(
    "elements, expected",
    [
        ([], "EMPTY"),
        ([EmptyExpr(), EmptyExpr()], "EMPTY"),
        (["BIGINT", "BIGINT"], "ARRAY<BIGINT>"),
        (["TINYINT", "BIGINT"], "ARRAY<BIGINT>"),
        (["DECIMAL(10,4)", "DECIMAL(12,2)"], "ARRAY<DECIMAL(12,4)>"),
        (["INT", "DECIMAL(10,2)"], "ARRAY<UNKNOWN>"),
        (["VARCHAR", "BIGINT"], "ARRAY<UNKNOWN>"),
        (["VARCHAR", EmptyExpr()], "ARRAY<VARCHAR>"),
        ([["INT"], ["BIGINT"]], "ARRAY<ARRAY<INT>>"),
    ],
)
def test_an_array_takes_the_widened_type_of_elements_of_one_kind(elements, expected):
    def expr(e):
        if isinstance(e, list):
            return array(*[expr(x) for x in e])
        return literal(e) if isinstance(e, str) else e

    t = lookup.get_expr_type(array(*[expr(e) for e in elements]), LocalFeatures())
    assert str(t) == expected
    if expected == "EMPTY":
        assert isinstance(t, EmptyType)


def test_identifiers_are_typed_by_the_container_alone(store):
    store.store(feature("VL.S.STORED", type_="VARCHAR"))
    lf = container(feature("a", type_="DECIMAL(10,2)"), feature("untyped", type_=None))
    assert isinstance(lookup.get_expr_type(Expression.Identifier("VL.S.STORED"), lf), UnknownType)
    assert store.get_calls == {}
    assert str(lookup.get_expr_type(Expression.Identifier("a"), lf)) == "DECIMAL(10,2)"
    assert str(lookup.get_expr_type(array(Expression.Identifier("a"), literal("DECIMAL(12,4)")), lf)) == (
        "ARRAY<DECIMAL(12,4)>")
    with pytest.raises(ApplicationException) as err:
        lookup.get_expr_type(Expression.Identifier("untyped"), lf)
    assert (err.value.code, err.value.message) == ("OUTPUT-TYPE-NOT-TYPE", "output_type=None is not a Type.")
    # A feature's type is handed out as a copy.
    copy = lookup.get_feature_type("a", lf)
    assert copy == lf["a"].feature_type and copy is not lf["a"].feature_type
    assert str(lookup.get_feature_type("VL.S.STORED", lf)) == "VARCHAR"


def test_arrays_nested_past_the_type_depth_are_a_coded_error():
    nested = literal("BIGINT")
    for _ in range(1100):
        nested = array(nested)
    with pytest.raises(ApplicationException) as err:
        lookup.get_expr_type(nested, LocalFeatures())
    assert err.value.code == "TYPE-NESTED-TOO-DEEPLY"


def test_shapes_look_through_identifiers(store):
    elements = [Expression.Identifier("a"), literal("BIGINT")]
    store.store(feature("VL.S.ARR", "ARRAY_CONSTRUCTOR", params={"expressions": array(*[literal("BIGINT")])}))
    lf = container(
        feature("arr", "ARRAY_CONSTRUCTOR", params={"expressions": array(*elements)}),
        feature("nothing", "EMPTY"),
        feature("a"),
    )
    ident = Expression.Identifier
    assert list(lookup.get_inner_exprs_universal(ident("arr"), lf)) == elements
    assert len(lookup.get_inner_exprs_universal(ident("VL.S.ARR"), None)) == 1  # the registry alone
    assert list(lookup.get_inner_exprs_universal(EmptyExpr(), lf)) == []
    assert list(lookup.get_inner_exprs_universal(Expression.Literal(None, deserialize_type("UNKNOWN")), lf)) == []

    shapes = {
        "arr": (True, False),
        "nothing": (False, True),
        "empty": (True, True),
        "array": (True, False),
        "literal": (False, False),
    }
    exprs = {"arr": ident("arr"), "nothing": ident("nothing"), "empty": EmptyExpr(), "array": array(),
             "literal": literal("BIGINT")}
    for key, (array_like, empty) in shapes.items():
        assert lookup.expr_has_array_shape_or_empty(exprs[key], lf) is array_like, key
        assert lookup.is_empty_expr_universal(exprs[key], lf) is empty, key

    def code(call, *args):
        with pytest.raises(Exception) as err:
            call(*args)
        return getattr(err.value, "code", None), getattr(err.value, "message", None)

    assert code(lookup.get_inner_exprs_universal, ident("a"), lf) == (
        "GET-INNER-EXPRS-IDENTIFIER-FUNCTION",
        "get_inner_exprs: expr=" + repr(ident("a")) + " is an identifier of a function feature.function='ADD'",
    )
    assert code(lookup.get_inner_exprs_universal, literal("BIGINT"), lf)[0] == "GET-INNER-EXPRS-NOT-ARRAY-OR-IDENTIFIER"
    assert code(lookup.get_inner_exprs_universal, 3, lf) == ("ITEM-NOT-EXPR", "expr=3 is not an Expr.")
    assert code(lookup.expr_has_array_shape_or_empty, "x", lf) == ("ITEM-NOT-EXPR", "expr='x' is not an Expr.")
    for call in (lookup.get_inner_exprs_universal, lookup.is_empty_expr_universal, lookup.expr_has_array_shape_or_empty):
        assert code(call, ident("VL.NONE"), lf)[0] == "FEATURE-NOT-FOUND"
