"""The inference as the host reaches it: the driver through the module and
through the container's attribute inference, a handler called with a
context of its own, and the module's tables."""

import pytest

from velmora._engine.components.translator import inference as inf
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.exceptions import UserException

DECLARED = {
    "SURFACE_PLUS": dict(positions=["expr1", "expr2"],
                         signatures={(T.BIGINT, T.BIGINT, T.BIGINT): {}, (T.DOUBLE, T.DOUBLE, T.DOUBLE): {}}),
    "CAST": dict(positions=["expr", "as_type"]),
    "INPUT": dict(positions=["type"]),
    "PARENTHESIZED": dict(positions=["expr"]),
}


@pytest.fixture(autouse=True)
def library():
    registry = get_global_function_registry()
    for name, keywords in DECLARED.items():
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name, **keywords))
    reset_context_state()
    yield
    reset_context_state()


def typed(name, type_text):
    return Feature(name=name, function="INPUT", params={}, feature_type=deserialize_type(type_text))


def plus(name, left, right):
    return Feature(name=name, function="SURFACE_PLUS",
                   params={"expr1": Expression.Identifier(left), "expr2": Expression.Identifier(right)})


def container(*features):
    return LocalFeatures({f.name: f for f in features})


def test_the_driver_types_a_graph_in_place_and_returns_the_container():
    lf = container(plus("c", "b", "a"), plus("b", "a", "a"), typed("a", "BIGINT"))
    assert inf.compute_local_features_with_inferred_attributes(["c", "b", "a"], lf, True) is lf
    assert lf["c"].signature == "SURFACE_PLUS.BIGINT.BIGINT.BIGINT"
    assert str(lf["b"].feature_type) == "BIGINT"
    assert inf._infer_feature_type_and_signature("c", lf) == (None, None)
    with pytest.raises(TypeError, match="list"):
        inf.compute_local_features_with_inferred_attributes("c", lf, True)
    with pytest.raises(TypeError, match="bool"):
        inf.compute_local_features_with_inferred_attributes(["c"], lf, 1)


def test_the_container_attribute_inference_runs_the_installed_inference():
    lf = container(plus("c", "a", "a"), typed("a", "DOUBLE"))
    lf.infer_attributes(["c", "a"], follow_feature_literals=False)
    assert lf["c"].signature == "SURFACE_PLUS.DOUBLE.DOUBLE.DOUBLE"


def test_a_refused_call_names_the_feature_and_the_accepted_forms():
    lf = container(plus("bad", "s", "s"), typed("s", "VARCHAR"))
    with pytest.raises(UserException) as err:
        inf.compute_local_features_with_inferred_attributes(["bad", "s"], lf, True)
    assert err.value.code == "FUNCTION-SIGNATURE-UNKNOWN"
    assert err.value.message == (
        "Unexpected parameter types in SURFACE_PLUS(VARCHAR, VARCHAR) when defining feature bad. "
        "Expected: SURFACE_PLUS(BIGINT, BIGINT) -> BIGINT or SURFACE_PLUS(DOUBLE, DOUBLE) -> DOUBLE.")
    assert err.value.extensions["feature_name"] == "bad"


ANNOTATED = deserialize_type("BIGINT#USER")


@pytest.mark.parametrize("call, refused", [
    # An annotated feature read through an identifier, or an annotated literal, is refused...
    (plus("c", "u", "n"), True),
    (Feature(name="c", function="SURFACE_PLUS",
             params={"expr1": Expression.Literal(7, ANNOTATED), "expr2": Expression.Identifier("n")}), True),
    # ...unless the function passes the annotation on, and plain operands pass.
    (Feature(name="c", function="PARENTHESIZED", params={"expr": Expression.Identifier("u")}), False),
    (plus("c", "n", "n"), False),
])
def test_annotated_operands_are_refused_unless_passed_on(call, refused):
    lf = container(call, Feature(name="u", function="INPUT", params={}, feature_type=ANNOTATED), typed("n", "BIGINT"))
    if not refused:
        inf.compute_local_features_with_inferred_attributes(["c", "u", "n"], lf, True)
        assert lf["c"].feature_type is not None
        return
    with pytest.raises(UserException) as err:
        inf.compute_local_features_with_inferred_attributes(["c", "u", "n"], lf, True)
    assert (err.value.code, err.value.message) == (
        "ANNOTATIONS-NOT-SUPPORTED", "When using SURFACE_PLUS() for feature c, annotations are not supported")


def test_a_handler_answers_for_its_own_functions_only():
    cast = Feature(name="x", function="CAST", params={"expr": Expression.Identifier("a"),
                                                      "as_type": Expression.LiteralType(deserialize_type("DECIMAL(4, 1)"))})
    lf = container(cast, typed("a", "INT"))
    ctx = inf.InferenceContext("x", "CAST", cast, lf, LanguageEnum.DUCKDB)
    output_type, signature = inf._infer_cast(ctx)
    assert (str(output_type), signature) == ("DECIMAL(10,0)", "CAST.custom.DECIMAL(10,0)")
    assert inf._infer_comparison(ctx) is None
    with pytest.raises(TypeError, match="InferenceContext"):
        inf._infer_cast("not a context")


def test_the_tables():
    assert len(inf._INFERENCE_HANDLERS) == 30
    assert inf._INFERENCE_HANDLERS[0] is inf._infer_source_functions
    assert inf._INFERENCE_HANDLERS[-1] is inf._infer_arithmetic
    assert (T.DECIMAL, T.BIGINT) in inf._CAST_VALID_PAIRS and (T.BIGINT, T.DECIMAL) not in inf._CAST_VALID_PAIRS
    assert len(inf._CAST_VALID_PAIRS) == 18
    assert inf._VARIADIC_PARAM_NAMES["COALESCE_FN"] == "values" and "COALESCE_FN" not in inf._VARIADIC_EXPECTED_TYPES
    assert inf._GENERIC_FAMILY_TO_SUBSET["comparable"] == "partial_ordering"
    assert str(inf.SOURCE_FUNCTION_TYPES["EXTERNAL_SQL_QUERY"]) == "SQLSOURCE"
    assert inf.get_decimal_params_from_xxxint_type(deserialize_type("BIGINT")) == (20, 0)
