"""The extension rewrite over real queries: EXTEND features grouped by base
into one combined feature each, read back by EXTRACT readers, with their
bindings checked or inferred."""

import pytest
import structlog

from query_support import array, container, ensure_library, feature, ident, lit
from rewrites_support import functions, params, typed
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.components.translator.rewrites.rewrite_features_extend import (
    _get_compulsory_input_ancestors_from_group_by,
    feature_to_feature_ref,
    get_upstream_leaf_features,
    rewrite_features_extend,
)
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash

ROWS = "uid := INPUT(BIGINT#USERS), nm := INPUT(VARCHAR), r := ROW(uid AS user_id, nm AS name), "
SCORE = "k := INPUT(BIGINT#USERS), score := UNSAFE_CAST(k AS BIGINT) * 3 + 1, "


def ref(name):
    return feature_to_feature_ref(name)


def rewritten(query):
    lf, _ = typed(query)
    rewrite_features_extend(lf)
    return lf


def test_members_over_one_base_share_one_combined_feature():
    lf = rewritten("WITH " + ROWS + SCORE + "ext := EXTEND(r WITH score AS s VIA user_id BIND TO k), "
                   "ext2 := EXTEND(r WITH score, k AS kk) SELECT ext[s] AS y")
    combined = "EXTEND_" + alphanum_hash("R")
    assert [n for n, f in functions(lf).items() if f == "EXTEND"] == [combined]
    assert params(lf, combined) | {"catalog": None} == {
        "base": "R",
        "features": ["SCORE", "K"],  # SCORE once, at its first mention
        "as_fields": [ref("SCORE"), ref("K")],
        "binding_fields": ["USER_ID"],
        "binding_features": ["K"],
        "catalog": None,
    }
    assert params(lf, "EXT") == {
        "base": combined,
        "positions": [None, None, None],
        "fields": ["USER_ID", "NAME", ref("SCORE")],
        "as_fields": ["USER_ID", "NAME", "S"],
        "mode": "FUNCTION",
    }
    # An unnamed added field takes the name of the feature it reads.
    assert params(lf, "EXT2")["fields"] == ["USER_ID", "NAME", ref("SCORE"), ref("K")]
    assert params(lf, "EXT2")["as_fields"] == ["USER_ID", "NAME", "SCORE", "KK"]
    # The catalogue holds the query as it was: EXTEND features, no reader.
    catalog = {f.name: f.function for f in params(lf, combined)["catalog"]}
    assert catalog["EXT"] == catalog["EXT2"] == "EXTEND" and combined not in catalog


def test_each_base_gets_its_own_combined_feature_in_order():
    lf = rewritten("WITH " + ROWS + SCORE + "r2 := ROW(k AS key), "
                   "a := EXTEND(r2 WITH score VIA key BIND TO k), b := EXTEND(r WITH score VIA user_id BIND TO k) "
                   "SELECT a[score] AS y, b[score] AS z")
    assert [n for n, f in functions(lf).items() if f == "EXTEND"] == [
        "EXTEND_" + alphanum_hash("R2"), "EXTEND_" + alphanum_hash("R")]


def test_bindings_are_inferred_from_matching_entities():
    lf = rewritten("WITH " + ROWS + SCORE + "ext := EXTEND(r WITH score) SELECT ext[score] AS y")
    combined = params(lf, "EXTEND_" + alphanum_hash("R"))
    assert (combined["binding_fields"], combined["binding_features"]) == (["USER_ID"], ["K"])


def test_ambiguous_entities_are_skipped_with_a_warning():
    query = ("WITH " + ROWS + SCORE + "o := INPUT(BIGINT#ORDERS), p := INPUT(BIGINT#ORDERS), "
             "r2 := ROW(uid AS user_id, o AS o1, p AS o2), "
             "ext := EXTEND(r2 WITH score) SELECT ext[score] AS y")
    with structlog.testing.capture_logs() as logs:
        lf = rewritten(query)
    assert params(lf, "EXTEND_" + alphanum_hash("R2"))["binding_features"] == ["K"]
    # ORDERS has two base fields but no input upstream: not even ambiguous.
    assert not [entry for entry in logs if entry.get("log_level") == "warning"]

    query = ("WITH " + ROWS + "a := INPUT(BIGINT#USERS), b := INPUT(BIGINT#USERS), "
             "ab := UNSAFE_CAST(a AS BIGINT) + UNSAFE_CAST(b AS BIGINT), "
             "ext := EXTEND(r WITH ab) SELECT ext[ab] AS y")
    with pytest.raises(UserException) as error:
        rewritten(query)
    assert error.value.code == "EXTEND-BINDING-INFERENCE-FAILED"
    assert error.value.message.startswith("Cannot infer EXTEND binding: no matching entities between base fields "
                                          "['USERS'] and upstream entities ['USERS'] (input features: ['A', 'B']).")


ERRORS = [
    # The base is refused as soon as the EXTEND is typed, before any rewrite.
    ("EXTEND-BASE-TYPE-ERROR", "WITH x := INPUT(BIGINT), " + SCORE + "ext := EXTEND(x WITH score VIA a BIND TO k) "
     "SELECT ext AS y", "Param base base='X' with function EXTEND must be of type Row or ArrayOfRows, not BIGINT."),
    ("EXTEND-WRONG-BINDING", "WITH " + ROWS + SCORE + "e1 := EXTEND(r WITH score VIA user_id, name), "
     "e2 := EXTEND(r WITH score VIA user_id BIND TO k) SELECT e1[score] AS y, e2[score] AS z",
     "Binding fields and binding features must have the same length, not len(bound_fields)=3 and "
     "len(bound_features)=1"),
    ("EXTEND-BINDING-FIELD-NOT-FOUND", "WITH " + ROWS + SCORE + "ext := EXTEND(r WITH score VIA userid, nope "
     "BIND TO k, nm) SELECT ext[score] AS y",
     "Binding field(s) ['USERID', 'NOPE'] not found in the base row fields. Available base fields: "
     "['USER_ID', 'NAME']."),
    ("EXTEND-ENTITY-MISMATCH", "WITH " + ROWS + "o := INPUT(BIGINT#ORDERS), x := UNSAFE_CAST(o AS BIGINT) + 1, "
     "ext := EXTEND(r WITH x VIA user_id BIND TO o) SELECT ext[x] AS y",
     "EXTEND binding mismatch: base field 'USER_ID' has entity 'USERS' but bound feature 'O' has entity 'ORDERS'. "
     "Entity annotations must match for correct relationship tracking."),
    ("EXTEND-BINDING-INFERENCE-FAILED", "WITH nm := INPUT(VARCHAR), r := ROW(nm AS name), " + SCORE +
     "ext := EXTEND(r WITH score) SELECT ext[score] AS y",
     "Cannot infer EXTEND binding: no matching entities between base fields (none) and upstream entities "
     "['USERS'] (input features: ['K']). Fix: add VIA field_name BIND TO feature_name, or annotate types with "
     "matching entities (e.g. BIGINT#USERS)."),
    ("EXTEND-UNRESOLVABLE-FEATURES", "WITH " + ROWS + SCORE + "j := INPUT(BIGINT), both := j + UNSAFE_CAST(k AS "
     "BIGINT), ext := EXTEND(r WITH both VIA user_id BIND TO k) SELECT ext[both] AS y",
     "The binding features ['K'] are not sufficient to compute the features to add.\n"
     "  Unresolved dependencies (no path from bindings): ['J']\n"
     "Fix: add more bindings with ON field_name = FeatureName to cover the missing dependencies, or provide "
     "values for them via BIND_VALUE / BIND_VALUES."),
]


@pytest.mark.parametrize("code, query, message", ERRORS, ids=[e[0] for e in ERRORS])
def test_refusals(code, query, message):
    with pytest.raises(UserException) as error:
        rewritten(query)
    assert (error.value.code, error.value.message) == (code, message)


def test_a_binding_outside_the_extension_resolves_an_input():
    query = ("WITH " + ROWS + SCORE + "j := INPUT(BIGINT), both := j + UNSAFE_CAST(k AS BIGINT), "
             "ext := EXTEND(r WITH both VIA user_id BIND TO k) SELECT ext[both] AS y FOR j := BIND_VALUE(4)")
    assert rewritten(query)["EXT"].function == "EXTRACT"


def aggregate_graph(*extra):
    """An EXTEND adding an aggregation grouped by the input K that the
    extension binds, and by a feature of it (the aggregate catalogue is a
    test entry)."""
    ensure_library()
    return container(
        feature("K", "INPUT"), feature("G", "QA_ADD", a="K", b=lit(1)),
        feature("T", "AGG_QA_SUM", expr="K", where=Expression.Empty(),
                group_by=ArrayExpr(value=[ident("K"), ident("G")])),
        feature("R", "QA_ROWS", "ROW<user_id BIGINT>", values=array(1)),
        feature("E", "EXTEND", "ROW<user_id BIGINT, t BIGINT>", base="R", features=ArrayExpr(value=[ident("T")]),
                as_fields=ArrayExpr(value=[Expression.Empty()]),
                binding_fields=ArrayExpr(value=[Expression.LiteralField("USER_ID")]),
                binding_features=ArrayExpr(value=[ident("K")])),
        *extra)


def test_group_by_inputs_must_be_bound_outside_the_extension():
    lf = aggregate_graph()
    assert _get_compulsory_input_ancestors_from_group_by(["T"], lf) == {"K"}
    with pytest.raises(UserException) as error:
        rewrite_features_extend(lf)
    assert (error.value.code, error.value.message) == ("EXTEND-UNRESOLVABLE-FEATURES", (
        "The features to add contain aggregations whose GROUP BY dependencies require INPUT features ['K'] that are "
        "not provided via external bindings.\nFix: provide values for them via BIND_VALUE / BIND_VALUES in the FOR "
        "clause."))
    bound = aggregate_graph(feature("KS", "BIND_VALUES", "TABLE", array=array(1, 2),
                                    features=ArrayExpr(value=[ident("K")])))
    rewrite_features_extend(bound)
    assert bound["E"].function == "EXTRACT"


def test_leaves_are_distinct_sorted_and_stop_at_the_stop_set():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := INPUT(BIGINT), c := a + b, d := c * a, g := d + b SELECT g AS y")
    assert get_upstream_leaf_features(["G", "D"], lf) == ["A", "B"]
    assert get_upstream_leaf_features(["D", "G"], lf) == ["A", "B"]
    assert get_upstream_leaf_features(["G"], lf, {"C", "B"}) == ["A"]
    assert get_upstream_leaf_features(["A"], lf) == ["A"]


def test_without_extend_the_container_is_untouched():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := a + 1 SELECT b AS y")
    before = {name: (f.function, params(lf, name)) for name, f in lf.items()}
    rewrite_features_extend(lf)
    assert {name: (f.function, params(lf, name)) for name, f in lf.items()} == before
