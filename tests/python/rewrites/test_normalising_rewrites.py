"""The normalising passes of the base container: transform methods, key
accesses, single bound values and bound intermediary features, each on the
features a real query builds."""

import pytest

from fetch_support import load_catalogue
from rewrite_checks import container, shape
from velmora._engine.components.translator.rewrites.method_rewrite import METHOD_TO_FUNCTION, method_rewrite
from velmora._engine.components.translator.rewrites.rewrite_misc import (
    rewrite_bind_value,
    rewrite_bound_feature_definitions,
    rewrite_element_at_key_or_keys,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.utils import alphanum_hash

load_catalogue()

RECS = "recs := ARRAY[ROW(1 AS id, 'a' AS v), ROW(2 AS id, 'b' AS v)]"


def transform(method=""):
    return container(f"WITH {RECS} SELECT TRANSFORM(recs USING (SELECT v) {method}) AS t")


def transforms(lf):
    return [name for name, f in lf.all_items() if f.function.startswith("TRANSFORM")]


# ------------------------------------------------------------------ transform methods

@pytest.mark.parametrize("method, function", [("METHOD LAMBDA", "TRANSFORM_L"), ("METHOD UNNEST", "TRANSFORM_U"),
                                              ("METHOD CORRELATED", "TRANSFORM_C"), ("METHOD ARRAY", "TRANSFORM_A"),
                                              ("", "TRANSFORM_U")])
def test_a_transform_becomes_the_function_of_its_method(method, function):
    lf = transform(method)
    [name] = transforms(lf)
    before = shape(lf, name)[1]
    method_rewrite(lf)
    after_function, after = shape(lf, name)
    assert after_function == function
    assert "method" not in after and after == {k: v for k, v in before.items() if k != "method"}
    assert list(METHOD_TO_FUNCTION) == ["UNNEST", "LAMBDA", "CORRELATED", "ARRAY"]


def test_an_unknown_method_is_refused_after_the_transforms_before_it():
    lf = container(f"WITH {RECS} SELECT TRANSFORM(recs USING (SELECT v) METHOD LAMBDA) AS t, "
                   "TRANSFORM(recs USING (SELECT id) METHOD ARRAY) AS u")
    first, second = transforms(lf)
    lf[second].params["method"] = Expression.LiteralVarchar("lambda")
    with pytest.raises(UserException) as raised:
        method_rewrite(lf)
    assert raised.value.code == "TRANSFORM-METHOD-NOT-FOUND"
    assert raised.value.message == ("TRANSFORM method 'lambda' is not recognized. "
                                    "Valid methods: UNNEST, LAMBDA, CORRELATED, ARRAY")
    assert lf[first].function == "TRANSFORM_L" and lf[second].function == "TRANSFORM"


def test_a_transform_without_a_method_parameter_is_an_engine_error():
    lf = transform()
    [name] = transforms(lf)
    del lf[name].params["method"]
    with pytest.raises(ApplicationException) as raised:
        method_rewrite(lf)
    assert raised.value.code == "PARAM-NOT-FOUND"


# ------------------------------------------------------------------ key access

def test_a_key_access_names_the_array_of_its_index_and_stays_so():
    lf = container(f"WITH {RECS}, other := recs, ix := INDEX_UNIQUE(recs BY id), "
                   "el := ELEMENT_AT_KEY(ix, 2), m := ELEMENTS_AT_KEY(INDEX_MULTI(other BY id), 1) "
                   "SELECT el AS x, m AS y")
    rewrite_element_at_key_or_keys(lf)
    assert shape(lf, "EL")[1]["base"] == "RECS"
    assert shape(lf, "M")[1]["base"] == "OTHER"
    again = shape(lf, "EL")
    rewrite_element_at_key_or_keys(lf)
    assert shape(lf, "EL") == again


def test_a_key_access_over_an_index_without_base_is_an_engine_error():
    lf = container(f"WITH {RECS}, ix := INDEX_UNIQUE(recs BY id), el := ELEMENT_AT_KEY(ix, 2) SELECT el AS x")
    del lf["IX"].params["base"]
    with pytest.raises(ApplicationException) as raised:
        rewrite_element_at_key_or_keys(lf)
    assert raised.value.code == "PARAM-NOT-FOUND"


# ------------------------------------------------------------------ single bound values

BOUND = "WITH a := INPUT(BIGINT), b := INPUT(VARCHAR) SELECT a AS x, b AS y FOR a := BIND_VALUE(5), b := BIND_VALUE('s')"


def bindings(lf, function):
    return [name for name, f in lf.all_items() if f.function == function]


def test_a_bound_value_becomes_a_binding_of_a_one_element_array():
    lf = container(BOUND)
    names = bindings(lf, "BIND_VALUE")
    features_before = {n: shape(lf, n)[1]["features"] for n in names}
    rewrite_bind_value(lf)
    assert bindings(lf, "BIND_VALUE") == [] and bindings(lf, "BIND_VALUES") == names
    for name, value in zip(names, [5, "s"]):
        array = "UNNAMED_FEATURE_" + alphanum_hash(name)
        assert shape(lf, array) == ("ARRAY_CONSTRUCTOR", {"expressions": [value]})
        assert shape(lf, name) == ("BIND_VALUES", {"array": array, "features": features_before[name],
                                                   "ordinality": False})
        assert lf[name].params["ordinality"].type.serialize(language=LanguageEnum.OLVEX) == "BOOLEAN"


def test_the_generated_array_name_depends_on_the_binding_name_alone():
    first, second = container(BOUND), container(BOUND)
    rewrite_bind_value(first)
    rewrite_bind_value(second)
    generated = [n for n in first.keys() if n.startswith("UNNAMED_FEATURE_")]
    assert len(generated) == 2 and generated == [n for n in second.keys() if n.startswith("UNNAMED_FEATURE_")]


def test_containers_without_their_functions_pass_unchanged():
    lf = container("WITH a := 1, b := a + 1 SELECT b AS x")
    before = {name: shape(lf, name) for name in lf.keys()}
    for rewrite in (method_rewrite, rewrite_element_at_key_or_keys, rewrite_bind_value,
                    lambda c: rewrite_bound_feature_definitions(c, strict_mode=True)):
        rewrite(lf)
    assert {name: shape(lf, name) for name in lf.keys()} == before


# ------------------------------------------------------------------ bound intermediary features

def bound_rows(bound, array="ARRAY[ROW(1 AS k, 'p' AS s)]"):
    return container(f"WITH a := INPUT(BIGINT), b := a + 1, rs := {array} "
                     f"SELECT a AS x, b AS y FOR {bound} := BIND_VALUES(rs)")


@pytest.mark.parametrize("bound, array, text", [
    ("(a, b)", "ARRAY[ROW(1 AS k, 'p' AS s)]", "VARCHAR"),          # field 2 of the row
    ("b", "ARRAY[3, 4]", "BIGINT"),                                  # an array of scalars
    ("(a, b)", "ARRAY[ROW(1 AS k)]", "ROW<k BIGINT>"),               # fewer fields than bound features
])
def test_strict_mode_names_the_input_definition_to_write(bound, array, text):
    lf = bound_rows(bound, array)
    with pytest.raises(UserException) as raised:
        rewrite_bound_feature_definitions(lf, strict_mode=True)
    assert raised.value.code == "BOUND-FEATURE-NOT-INPUT"
    assert raised.value.message == (
        "Feature 'B' is bound but not defined as INPUT. When binding an intermediary feature, you must explicitly "
        f"define it as an INPUT. Add this definition: B := INPUT({text})")
    assert lf["B"].function == "ADD"


def test_without_strict_mode_the_bound_formula_becomes_an_input():
    lf = bound_rows("(a, b)")
    a_before = shape(lf, "A")
    rewrite_bound_feature_definitions(lf)
    assert lf["B"].function == "INPUT"
    assert lf["B"].params["type"].get_value_type().serialize(language=LanguageEnum.OLVEX) == "VARCHAR"
    assert shape(lf, "A") == a_before


def test_an_inline_array_or_bound_inputs_are_left_alone():
    inline = bound_rows("(a, b)")
    [binding] = bindings(inline, "BIND_VALUES")
    inline[binding].params["array"] = ArrayExpr(value=[Expression.LiteralBigint(3)])
    inputs = bound_rows("(a)")
    for lf in (inline, inputs):
        before = {name: shape(lf, name) for name in lf.keys()}
        rewrite_bound_feature_definitions(lf, strict_mode=True)
        assert {name: shape(lf, name) for name in lf.keys()} == before
    assert inputs["RS"].feature_type is None  # nothing was inferred
