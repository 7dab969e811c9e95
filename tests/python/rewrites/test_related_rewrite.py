"""The related-feature rewrite over real queries: RELATED(add VIA base)
becomes a row of the base value, an EXTEND of it bound to the single input
of `add`, and an EXTRACT under the RELATED feature's name."""

import pytest

from query_support import array, container, ensure_library, feature, ident, lit
from rewrites_support import functions, params, typed
from velmora._engine.components.translator.rewrites.rewrite_related import (
    find_group_by_in_dependencies,
    rewrite_related,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash


def test_a_related_feature_becomes_row_extension_and_extraction():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := a + 1, c := INPUT(BIGINT) SELECT RELATED(b VIA c) AS x")
    before = list(lf.keys())
    rewrite_related(lf)
    h = alphanum_hash("X")
    assert list(lf.keys()) == before + [f"RELATED_ROW_{h}", f"RELATED_EXTEND_{h}"]
    assert functions(lf)["X"] == "EXTRACT"
    assert params(lf, f"RELATED_ROW_{h}") == {"expressions": ["C"], "fields": [f"related_base_{h}"]}
    assert params(lf, f"RELATED_EXTEND_{h}") == {
        "base": f"RELATED_ROW_{h}", "features": ["B"], "as_fields": [f"related_add_{h}"],
        "binding_fields": [f"related_base_{h}"], "binding_features": ["A"], "catalog": None}
    assert params(lf, "X") == {"base": f"RELATED_EXTEND_{h}", "positions": None, "fields": f"related_add_{h}",
                               "as_fields": None, "mode": "OPERATOR"}


def test_names_depend_on_the_feature_name_alone():
    query = "WITH a := INPUT(BIGINT), b := a * 2 SELECT RELATED(b VIA a) AS x, RELATED(b VIA a) AS y"
    first, second = typed(query)[0], typed(query)[0]
    rewrite_related(first)
    rewrite_related(second)
    assert list(first.keys()) == list(second.keys())
    assert {f"RELATED_EXTEND_{alphanum_hash('X')}", f"RELATED_EXTEND_{alphanum_hash('Y')}"} <= set(first.keys())


COMPLEX = ("RELATED can only be used with a simple feature reference, not a complex expression. "
           "Use EXTEND instead for complex expressions.")

REFUSALS = [
    ("WITH a := INPUT(BIGINT) SELECT RELATED(5 VIA a) AS x", "RELATED-COMPLEX-EXPRESSION", COMPLEX),
    # An expression written inline is a feature of its own, under a made-up name.
    ("WITH a := INPUT(BIGINT), b := INPUT(BIGINT) SELECT RELATED(a + 1 VIA b) AS x", "RELATED-COMPLEX-EXPRESSION",
     COMPLEX),
    ("WITH a := INPUT(BIGINT), b := 5 SELECT RELATED(b VIA a) AS x", "RELATED-NO-INPUT",
     "RELATED(B VIA A) cannot be used because B does not depend on any INPUT feature. "
     "Use EXTEND instead for explicit binding."),
    # An input is not among its own upstream features.
    ("WITH a := INPUT(BIGINT), b := INPUT(BIGINT) SELECT RELATED(b VIA a) AS x", "RELATED-NO-INPUT",
     "RELATED(B VIA A) cannot be used because B does not depend on any INPUT feature. "
     "Use EXTEND instead for explicit binding."),
    ("WITH a := INPUT(BIGINT), b := INPUT(BIGINT), c := a + b SELECT RELATED(c VIA a) AS x",
     "RELATED-MULTIPLE-INPUTS", "RELATED(C VIA A) cannot be used because C depends on multiple INPUT features: "
     "{}. Use EXTEND instead to specify which INPUT to bind to."),
]


@pytest.mark.parametrize("query, code, message", REFUSALS, ids=[r[1] + str(i) for i, r in enumerate(REFUSALS)])
def test_refusals(query, code, message):
    lf, _ = typed(query)
    with pytest.raises(UserException) as error:
        rewrite_related(lf)
    assert error.value.code == code
    if "{}" in message:
        # The inputs come in the dependency walk's order.
        assert error.value.message in {message.format("A, B"), message.format("B, A")}
    else:
        assert error.value.message == message


def test_an_add_absent_from_the_container_is_refused():
    lf = container(feature("A", "INPUT"), feature("X", "RELATED", "BIGINT", base="A", add="NOWHERE"))
    with pytest.raises(UserException) as error:
        rewrite_related(lf)
    assert (error.value.code, error.value.message) == (
        "RELATED-FEATURE-NOT-FOUND", "RELATED(NOWHERE VIA A) cannot be used because feature NOWHERE is not defined.")


def test_an_aggregate_binds_to_its_first_group_by_key():
    ensure_library()
    lf = container(feature("A", "INPUT"), feature("B", "INPUT"), feature("K", "QA_ADD", a="A", b="B"),
                   feature("T", "AGG_QA_SUM", expr="A", where=None, group_by=ArrayExpr(value=[ident("K"), ident("B")])),
                   feature("X", "RELATED", "BIGINT", base="A", add="T"))
    assert find_group_by_in_dependencies("T", lf).get_value() == "K"
    rewrite_related(lf)
    assert params(lf, f"RELATED_EXTEND_{alphanum_hash('X')}")["binding_features"] == ["K"]


def test_an_aggregate_grouped_by_a_key_written_inline_is_refused():
    ensure_library()
    lf = container(feature("A", "INPUT"), feature("B", "INPUT"), feature("UNNAMED_FEATURE_K1", "QA_ADD", a="A", b="B"),
                   feature("T", "AGG_QA_SUM", expr="A", where=None, group_by=ArrayExpr(value=[ident("UNNAMED_FEATURE_K1")])),
                   feature("X", "RELATED", "BIGINT", base="A", add="T"))
    with pytest.raises(UserException) as error:
        rewrite_related(lf)
    assert (error.value.code, error.value.message) == ("RELATED-COMPLEX-EXPRESSION", COMPLEX)


def test_a_related_feature_reading_another_is_analysed_in_its_related_form():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := a + 1, x := RELATED(b VIA a), y := RELATED(x VIA a) "
                  "SELECT y AS z")
    rewrite_related(lf)
    # X was still RELATED when Y was analysed: it reads B, so its input is A.
    assert params(lf, f"RELATED_EXTEND_{alphanum_hash('Y')}")["binding_features"] == ["A"]
    assert functions(lf)["X"] == functions(lf)["Y"] == "EXTRACT"


def test_without_related_the_container_is_untouched():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := a + 1 SELECT b AS y")
    before = [(name, f.function, params(lf, name)) for name, f in lf.items()]
    rewrite_related(lf)
    assert [(name, f.function, params(lf, name)) for name, f in lf.items()] == before
