"""Which features a feature reads: from expressions, by function kind,
upstream (loading as it walks), recursively and downstream."""

import pytest

from layering_support import build, container, feature
from velmora._engine.components.translator import dependencies as deps
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, EmptyExpr, Expression, LocalFeatures
from velmora._engine.datamodel.functions.registry import get_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.exceptions import ApplicationException, UserException

ident = Expression.Identifier


def array(*items):
    return ArrayExpr(value=list(items))


def feature_literal(name):
    return Expression.Literal(name, deserialize_type("FEATURE"))


def number(n):
    return Expression.LiteralBigint(n)


def code_of(call, *args, **kwargs):
    with pytest.raises((UserException, ApplicationException)) as err:
        call(*args, **kwargs)
    return err.value.code, err.value.message


NOT_SET = ("FOLLOW-FEATURE-LITERALS-NOT-SET", "follow_feature_literals needs to be explicitely set to True or False.")


def test_an_expression_reads_its_identifiers_and_followed_feature_literals_at_any_depth():
    lf = LocalFeatures()
    nested = array(ident("a"), array(ident("b"), array(ident("c"), ident("a"))), number(1), EmptyExpr())
    assert deps.extract_dependencies_from_expr(nested, lf, False) == ["a", "b", "c", "a"]
    assert deps.extract_dependencies_from_expr(feature_literal("f"), lf, True) == ["f"]
    assert deps.extract_dependencies_from_expr(feature_literal("f"), lf, False) == []
    too_deep = ident("a")
    for _ in range(1200):
        too_deep = array(too_deep)
    assert code_of(deps.extract_dependencies_from_expr, too_deep, lf, True)[0] == "EXPRESSION-NESTED-TOO-DEEPLY"


def test_the_generic_rule_drops_the_feature_itself_and_appends_extra_dependencies():
    lf = build("x = ADD(x, y, y, z)", "only = ADD(only)")
    got = deps.compute_direct_dependencies_generic("x", lf, {"x": ["w", "y"]}, follow_feature_literals=False)
    assert sorted(got[:2]) == ["y", "z"] and got[2:] == ["w"]
    assert deps.compute_direct_dependencies_generic("only", lf, follow_feature_literals=True) == []
    assert deps.compute_direct_dependencies_generic("only", lf, {"only": ["only"], "z": ["q"]},
                                                    follow_feature_literals=True) == ["only"]
    # The unset flag is refused first, even for a name no feature bears.
    assert code_of(deps.compute_direct_dependencies_generic, "VL.NONE", lf) == NOT_SET


def kinds():
    """(feature, follow, additional, expected) per function kind."""
    def f(name, function, **params):
        return feature(name, function, params=params)

    agg_where = dict(expr=ident("e"), group_by=array(ident("g1"), ident("g2")), where=ident("w"))
    return [
        (f("x", "INPUT"), False, None, []),
        (f("x", "INPUT"), False, {"x": ["a", "b"]}, ["a", "b"]),
        (f("x", "VALUE", value=number(3)), False, None, []),
        (f("x", "VALUE", value=ident("y")), False, None, ["y"]),
        (f("x", "IS_DOWNSTREAM_OF", anything=ident("q")), False, None, ["NAME", "DEPENDENCIES"]),
        (f("x", "TRANSFORM_U", **{"from": ident("a"), "by": ident("a")}), False, None, ["a"]),
        (f("x", "TRANSFORM_L", **{"from": ident("s"), "feature_keys": array(ident("k"), feature_literal("m"))}),
         False, None, ["s", "k", "m"]),
        (f("x", "VARIANT", base=ident("b"), replacement=array(ident("c"), number(1), ident("d"))),
         True, None, ["b", "c", "d"]),
        (f("x", "VARIANT", base=ident("b"), replacement=array(ident("c"))), False, None, []),
        (f("x", "EXTERNAL_SQL_QUERY", query=ident("q"),
           on_condition=Expression.LiteralVarchar("SELF.id = %VL.A.ID AND name LIKE 'x%y'")), False, None, ["VL.A.ID"]),
        (f("x", "AGG_CORR", expr_y=ident("y"), expr_x=ident("x2"), group_by=EmptyExpr(), where=EmptyExpr()),
         False, None, ["y", "x2"]),
        (f("x", "AGG_APPROX_PERCENTILE", expr=ident("e"), percentile=number(1), **{k: v for k, v in agg_where.items()
                                                                                  if k != "expr"}),
         False, None, ["e", "w", "g1", "g2"]),
        # Every argument the call's SQL reads, not only the value: the key, a
        # count given by a feature, the sort keys (their directions and the
        # limit are literals).
        (f("x", "AGG_MIN_BY", expr_min_max=ident("k"), num_values=ident("n"), **agg_where),
         False, None, ["e", "k", "n", "w", "g1", "g2"]),
        (f("x", "AGG_MAX", expr=ident("e"), group_by=EmptyExpr(), where=EmptyExpr(), num_values=number(2)),
         False, None, ["e"]),
        (f("x", "AGG_ARRAY_AGG", order_by=array(ident("k1"), ident("k2")),
           order_by_asc_desc=array(Expression.LiteralVarchar("DESC"), EmptyExpr()), limit=number(3), **agg_where),
         False, None, ["e", "k1", "k2", "w", "g1", "g2"]),
        (f("x", "EXTEND", base=ident("x")), False, None, ["x"]),
        (f("x", "EXTERNAL_REDIS", key=ident("k")), False, {"x": ["k", "z"]}, ["k", "z"]),
    ]


@pytest.mark.parametrize("defined, follow, additional, expected", kinds())
def test_direct_dependencies_by_function_kind(defined, follow, additional, expected):
    lf = container(defined)
    assert deps.compute_direct_dependencies(defined.name, lf, additional, follow_feature_literals=follow) == expected


def test_aggregations_refuse_literal_clauses_and_members_are_read_inline():
    def agg(**params):
        return container(feature("VL.X", "AGG_SUM", params=dict(expr=ident("e"), group_by=EmptyExpr(),
                                                                where=EmptyExpr()) | params))

    lf = agg(where=Expression.Literal(True, deserialize_type("BOOLEAN")))
    assert code_of(deps.compute_direct_dependencies, "VL.X", lf, follow_feature_literals=False) == (
        "AGGREGATE-WHERE-NOT-BOOLEAN",
        "When computing VL.X, the WHERE clause cannot be a literal, even TRUE or FALSE.")
    lf = agg(group_by=array(ident("g"), number(1)))
    assert code_of(deps.compute_direct_dependencies, "VL.X", lf, follow_feature_literals=False) == (
        "AGGREGATE-GROUP-BY-NOT-IDENTIFIER", "When computing VL.X, the GROUP BY clause cannot contain literals.")

    m1 = feature("m1", "AGG_SUM", "a", "b")
    m2 = feature("m2", "AGG_SUM", "b", "m1")
    lf = container(feature("x", "AGGREGATE", params={"features": array(Expression.LiteralFeature(m1),
                                                                       Expression.LiteralFeature(m2))}))
    assert deps.compute_direct_dependencies("x", lf, follow_feature_literals=False) == ["a", "b", "m1"]

    lf = container(feature("x", "EXTEND", params={"base": ident("")}))
    assert code_of(deps.compute_direct_dependencies, "x", lf, follow_feature_literals=False) == (
        "DEPENDENCY-EMPTY", "Dependency is empty")


def test_a_function_the_library_does_not_know_is_a_dependency_written_into_the_callers_map():
    lf = build("f = QZ_NOT_A_FUNCTION(a)")
    assert deps.compute_direct_dependencies("f", lf, follow_feature_literals=False) == ["a", "QZ_NOT_A_FUNCTION"]
    callers = {"f": ["h"], "z": ["y"]}
    assert deps.compute_direct_dependencies("f", lf, callers, follow_feature_literals=False) == ["a", "QZ_NOT_A_FUNCTION"]
    assert callers == {"f": ["QZ_NOT_A_FUNCTION"], "z": ["y"]}
    empty = {}
    deps.compute_direct_dependencies("f", lf, empty, follow_feature_literals=False)
    assert empty == {}
    for name in ("x", "VL.NONE"):
        assert code_of(deps.compute_direct_dependencies, name, build("x = INPUT()")) == NOT_SET


def test_the_upstream_walk_loads_what_it_meets_and_restores_the_refresh_switch(store):
    store.store(feature("VL.S.B", "ADD", "VL.S.C"), feature("VL.S.C", "INPUT"),
                feature("VL.U.F", "UDF", params={"config": Expression.LiteralVarchar('{"positions": ["x"]}')}))
    lf = build("a = ADD(VL.S.B)", "call = VL.U.F(VL.S.C)")
    assert sorted(deps.get_upstream_dependencies(["a"], lf, follow_feature_literals=False)) == ["VL.S.B", "VL.S.C"]
    assert {"VL.S.B", "VL.S.C"} <= set(lf.keys())
    assert lf._suppress_refresh is False

    # A user-defined function is a dependency too, and becomes callable.
    assert sorted(deps.get_upstream_dependencies(["call"], lf, follow_feature_literals=False)) == ["VL.S.C", "VL.U.F"]
    assert get_function_registry().get_function("VL.U.F", none_if_not_found=True) is not None
    assert store.get_calls == {"VL.S.B": 1, "VL.S.C": 1, "VL.U.F": 1}

    # An outer holder of the switch keeps it, whatever happens inside.
    lf._suppress_refresh = True
    deps.get_upstream_dependencies(["a"], lf, follow_feature_literals=False)
    assert lf._suppress_refresh is True
    broken = build("x = ADD(y)", "y = EXTEND()")
    broken["y"].params["base"] = ident("")
    assert code_of(deps.get_upstream_dependencies, ["x"], broken, follow_feature_literals=False)[0] == "DEPENDENCY-EMPTY"
    assert broken._suppress_refresh is False


@pytest.mark.parametrize(
    "definitions, nodes, expected",
    [
        (["a = ADD(b)", "b = ADD(c)", "c = INPUT()"], ["a"], {"b", "c"}),
        (["a = ADD(b, c)", "b = ADD(d)", "c = ADD(d)", "d = INPUT()"], ["a"], {"b", "c", "d"}),
        (["a = ADD(b)", "b = ADD(a)"], ["a"], {"b"}),
        (["a = INPUT()", "b = ADD(a)"], ["a", "b"], {"a"}),
        (["a = INPUT()", "b = ADD(a)"], ["b", "a"], set()),
        (["a = INPUT()"], [None], set()),
    ],
)
def test_upstream_closures(definitions, nodes, expected):
    assert set(deps.get_upstream_dependencies(nodes, build(*definitions), follow_feature_literals=True)) == expected


def test_upstream_refusals_come_in_order():
    lf = build("a = ADD(b)", "b = INPUT()")
    assert code_of(deps.get_upstream_dependencies, ["a", ""], lf) == (
        "NODE-NOT-STRING-OR-EMPTY", "Node node='' is not a string or is empty.")
    assert code_of(deps.get_upstream_dependencies, [3], lf, follow_feature_literals=False)[1] == (
        "Node node=3 is not a string or is empty.")
    assert code_of(deps.get_upstream_dependencies, [], lf) == NOT_SET
    assert code_of(deps.get_upstream_dependencies, ["a"], lf, {"b": [None]}, follow_feature_literals=False) == (
        "DEPENDENCY-EMPTY-OR-NONE", "Dependency dep=None is empty or None.")


def test_recursive_dependencies_follow_explicit_names_only():
    lf = build("a = ADD(b)", "b = ADD(c)", "c = INPUT()")
    rec, full = deps.compute_recursive_dependencies(["a", "b", "c"], lf, follow_feature_literals=False)
    assert {k: set(v) for k, v in rec.items()} == {"a": {"b", "c"}, "b": {"c"}, "c": set()}
    assert full == {"a": ["b"], "b": ["c"], "c": []}
    rec, full = deps.compute_recursive_dependencies(["a", "c"], lf, follow_feature_literals=False)
    assert rec == {"a": [], "c": []} and full["a"] == ["b"]

    cyclic = build("a = ADD(b)", "b = ADD(a)")
    rec, _ = deps.compute_recursive_dependencies(["a", "b"], cyclic, follow_feature_literals=False)
    assert {k: set(v) for k, v in rec.items()} == {"a": {"a", "b"}, "b": {"a", "b"}}

    rec, full = deps.compute_recursive_dependencies(["a", "c"], lf, follow_feature_literals=False,
                                                    precomputed_direct_deps={"a": ["c", "zz"]})
    assert full["a"] == ["c", "zz"] and rec["a"] == ["c"]
    assert deps.compute_recursive_dependencies([], lf, follow_feature_literals=True) == ({}, {})
    assert code_of(deps.compute_recursive_dependencies, [], lf) == NOT_SET


def test_recursive_dependencies_keep_a_repeated_name_at_its_first_place():
    lf = build("a = ADD(b)", "b = ADD(c)", "c = INPUT()")
    rec, full = deps.compute_recursive_dependencies(["b", "a", "c", "b"], lf, follow_feature_literals=False)
    assert list(rec) == list(full) == ["b", "a", "c"]
    assert rec == {"b": ["c"], "a": ["b", "c"], "c": []}
    assert full == {"b": ["c"], "a": ["b"], "c": []}


@pytest.mark.parametrize("given, message", [
    ({"a": "b"}, "the direct dependencies of 'a' must be a list, not str"),
    ({"a": ["b", 3]}, "the direct dependencies of 'a' must be str, not int"),
])
def test_recursive_dependencies_refuse_given_lists_of_other_kinds(given, message):
    lf = build("a = ADD(b)", "b = INPUT()")
    with pytest.raises(TypeError, match=message):
        deps.compute_recursive_dependencies(["a", "b"], lf, follow_feature_literals=False,
                                            precomputed_direct_deps=given)


def test_downstream_features_come_from_the_containers_parameters():
    lf = build("b = ADD(a)", "c = ADD(b)", "d = INPUT()")
    lf["x"] = feature("x", params={"p": feature_literal("a")})
    assert deps.get_downstream_features({"a"}, lf) == {"a", "b", "c", "x"}
    assert deps.get_downstream_features({"a"}, lf, follow_feature_literals=False) == {"a", "b", "c"}
    assert deps.get_downstream_features({"VL.NONE"}, lf) == {"VL.NONE"}
    assert deps.get_downstream_features(set(), lf) == set()


def test_stored_features_bring_the_unnamed_features_they_carry(store):
    store.store(feature("VL.S.A", "ADD", "UNNAMED_1"), feature("UNNAMED_1", "ADD", "VL.S.B"), feature("VL.S.B", "INPUT"))
    lf = build("final = ADD(VL.S.A)")
    assert sorted(deps.get_upstream_dependencies(["final"], lf, follow_feature_literals=False)) == [
        "UNNAMED_1", "VL.S.A", "VL.S.B"]
    assert lf["UNNAMED_1"].function == "ADD"
    assert "UNNAMED_1" not in store.get_calls

    # Met past the walk's first expansion, a stored feature brings them too.
    store.store(feature("VL.S.X", "ADD", "VL.S.A"))
    deeper = build("final = ADD(VL.S.X)")
    assert sorted(deps.get_upstream_dependencies(["final"], deeper, follow_feature_literals=False)) == [
        "UNNAMED_1", "VL.S.A", "VL.S.B", "VL.S.X"]
    assert deeper["UNNAMED_1"].function == "ADD"
    assert "UNNAMED_1" not in store.get_calls

    # The container's own loads do the same.
    other = LocalFeatures()
    other.load_features(["VL.S.A"])
    assert list(other.keys()) == ["VL.S.A"]
    other.load_unnamed_features()
    assert list(other.keys()) == ["VL.S.A", "UNNAMED_1"]
    with pytest.raises(UserException) as err:
        other.load_features(["VL.S.NONE"])
    assert err.value.code == "FEATURE-NOT-FOUND"
