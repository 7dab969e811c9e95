import copy
import json
import uuid
from collections.abc import Mapping, MutableMapping, MutableSequence

import pytest

from velmora._engine.datamodel.expr_and_features.classes import (
    ArrayExpr,
    EmptyExpr,
    Expr,
    Expression,
    Feature,
    IdentifierExpr,
    LiteralExpr,
    LocalFeatures,
    compare_local_features_readable,
    create_feature_or_raise,
    deserialize_interval,
    expr_to_feature_names,
    feature_names_to_expr,
    local_features_to_readable_format,
    standardize_identifier,
)
from velmora._engine.datamodel.misc.models import Location, feature_name_to_location, param_name_to_location
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.datamodel.types.Type import ArrayType, ScalarType
from velmora._engine.shared.enums import (
    ExpressionTypeEnum,
    FeatureStatusEnum,
    LanguageEnum,
    QueryClauseEnum,
    RestrictionEnum,
)
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.utils import MyJSONEncoder


def feature(name, function="INPUT", **params):
    return create_feature_or_raise(name=name, function=function, params=params)


def test_nodes_are_built_by_keyword_and_answer_with_host_values():
    ident = IdentifierExpr(value="VL.A")
    lit = LiteralExpr(value=3, type=ScalarType(name="BIGINT"))
    arr = ArrayExpr(value=[ident, lit])
    empty = EmptyExpr()
    assert [n.kind for n in (ident, lit, arr, empty)] == ["IDENTIFIER", "LITERAL", "ARRAY", "EMPTY"]
    assert ident.kind is ExpressionTypeEnum.IDENTIFIER
    assert all(isinstance(n, Expr) for n in (ident, lit, arr, empty))
    assert arr.get_inner_exprs()[0] is ident
    assert lit.get_value_int() == 3 and lit.get_type() == ScalarType(name="BIGINT")
    assert empty.is_empty() and not empty.is_not_empty() and empty.get_value() is None
    with pytest.raises(TypeError):
        IdentifierExpr("VL.A")
    with pytest.raises(TypeError):
        IdentifierExpr(value=1)
    with pytest.raises(TypeError):
        ArrayExpr(value=[1])
    with pytest.raises(ApplicationException) as err:
        lit.get_value_identifier()
    assert err.value.code == "EXPR-IS-NOT-AN-IDENTIFIER"


def test_lists_and_dicts_of_engine_objects_are_live():
    arr = Expression.IdentifierList(["A"])
    inner = arr.get_inner_exprs()
    assert isinstance(inner, MutableSequence)
    inner.append(Expression.Identifier("B"))
    assert expr_to_feature_names(arr) == ["A", "B"]

    f = feature("VL.F", "ADD", a=Expression.Identifier("X"))
    assert isinstance(f.params, MutableMapping)
    f.params["b"] = Expression.LiteralBigint(2)
    f.meta["position_info"] = (1, 0, 1, 4)
    assert list(f.params) == ["a", "b"]
    assert f.meta["position_info"] == (1, 0, 1, 4)
    assert f.params == {"a": Expression.Identifier("X"), "b": Expression.LiteralBigint(2)}

    lf = LocalFeatures({"VL.F": f})
    lf.final_nodes.append("VL.F")
    assert lf.final_nodes == ["VL.F"]
    lf.set_final_nodes(["X", "Y"])
    assert lf.final_nodes == ["X", "Y"]
    # A slice is a plain list of its own, as a list's slice is.
    for cut, expected in ((slice(None, 1), ["X"]), (slice(None, None, -1), ["Y", "X"]), (slice(5, None), [])):
        part = lf.final_nodes[cut]
        assert type(part) is list and part == expected
    part.append("Z")
    assert lf.final_nodes == ["X", "Y"]

    # The engine's JSON encoder writes views as the data they show.
    assert json.loads(json.dumps({"p": f.params, "l": inner}, cls=MyJSONEncoder)) == {
        "p": {"a": f.params["a"].to_dict(), "b": f.params["b"].to_dict()},
        "l": [{"kind": "IDENTIFIER", "value": "A", "type": None}, {"kind": "IDENTIFIER", "value": "B", "type": None}],
    }

    # A view handed back to the engine is the container it views.
    g = Feature(name="VL.G", function="ADD", params=f.params)
    assert g.params == f.params
    qa = QueryAttributes(select=Expression.IdentifierList(["A"]))
    qa.select.get_inner_exprs().append(Expression.Identifier("C"))
    assert expr_to_feature_names(qa.select) == ["A", "C"]


def test_feature_fields_defaults_and_checks():
    f = Feature(name="VL.S.A", function="ADD")
    assert f.id == uuid.uuid5(uuid.NAMESPACE_URL, "velmora://feature/VL.S.A")
    assert f.status is FeatureStatusEnum.DEV
    assert (f.params, f.restrictions, f.meta, f.dependencies, f.feature_type) == ({}, [], {}, None, None)
    f.id = uuid.UUID(int=7)
    assert f.id == uuid.UUID(int=7)
    f.query_clause = "WITH"
    assert f.query_clause is QueryClauseEnum.WITH
    f.restrictions = ["DUCKDB", RestrictionEnum.TRINO]
    assert f.restrictions == [RestrictionEnum.DUCKDB, RestrictionEnum.TRINO]
    f.feature_type = ArrayType(element_type=ScalarType(name="BIGINT"))
    assert f.feature_type.is_array()
    for field, bad in [("status", "NOPE"), ("params", {"a": 1}), ("feature_type", "BIGINT"), ("restrictions", "X")]:
        with pytest.raises(TypeError):
            setattr(f, field, bad)
    with pytest.raises(ValueError):
        f.id = "not-a-uuid"
    assert Feature.model_fields[:4] == ["name", "function", "params", "feature_type"]
    c = f.model_copy(update={"function": "SUBTRACT"})
    assert (c.function, f.function) == ("SUBTRACT", "ADD")
    assert c.params is not None and c == c.model_copy()
    assert json.loads(json.dumps(f.to_dict()))["feature_type"] == "ARRAY<BIGINT>"


def test_create_feature_or_raise_refuses_invalid_definitions():
    with pytest.raises(UserException) as err:
        create_feature_or_raise(name="VL.A", function="ADD", params={"a": "X"})
    assert err.value.code == "INVALID-FEATURE-DEFINITION"
    assert err.value.extensions["context"] == "This error occurred while defining feature 'VL.A'"
    with pytest.raises(UserException):
        create_feature_or_raise(name="VL.A", params={})
    f = create_feature_or_raise(
        name="VL.A", function="ALIAS", params={"feature": Expression.Identifier("B")}, properties={"x": 1},
        stylistic_form="LITERAL", declaration_order=3,
    )
    assert (f.properties, f.declaration_order) == ({"x": 1}, 3)


def test_factory_makers():
    t = ScalarType(name="DATE")
    cases = [
        (Expression.Empty(), "EMPTY", None),
        (Expression.Identifier(name="A"), "IDENTIFIER", None),
        (Expression.Literal(value="SELECT 1", type_="QUERY"), "LITERAL", "QUERY"),
        (Expression.LiteralType(t), "LITERAL", "TYPE"),
        (Expression.LiteralVarchar("v"), "LITERAL", "VARCHAR"),
        (Expression.LiteralBigint(4), "LITERAL", "BIGINT"),
        (Expression.LiteralFeature(feature("F")), "LITERAL", "FEATURE"),
        (Expression.LiteralField("f"), "LITERAL", "FIELD"),
        (Expression.LiteralFieldList(["f", "g"]), "ARRAY", None),
    ]
    for expr, kind, type_text in cases:
        assert expr.kind == kind
        assert (expr.type.serialize(LanguageEnum.OLVEX) if expr.type is not None else None) == type_text
    assert Expression.LiteralType(t).get_value_type() == t
    assert Expression.LiteralFeature(feature("F")).get_value_feature_name() == "F"
    names = feature_names_to_expr(["A", "B"])
    assert names.is_array() and names.get_inner_exprs()[1].get_value_identifier() == "B"
    assert expr_to_feature_names(names) == ["A", "B"]
    assert feature_names_to_expr([]).get_inner_exprs() == []


def test_container_mapping_settings_and_union():
    a, b, b2 = feature("A"), feature("B"), feature("B", "VALUE")
    lf = LocalFeatures(features={"A": a, "B": b})
    assert isinstance(lf, Mapping) and len(lf) == 2 and bool(lf) and not LocalFeatures()
    assert lf["A"] is a and lf.get("Z") is None and lf.get("Z", 1) == 1 and "A" in lf and 3 not in lf
    with pytest.raises(KeyError):
        lf["Z"]
    assert list(lf) == lf.keys() == lf.available_features_named() == ["A", "B"]
    assert lf.all_items() == [("A", a), ("B", b)] == lf.items()
    union = lf | LocalFeatures({"B": b2, "C": feature("C")})
    assert union.keys() == ["A", "B", "C"] and union["B"] is b2 and lf["B"] is b
    lf.update({"C": feature("C")})
    lf.update_feature_property("A", "status", "ACTIVE")
    assert a.status is FeatureStatusEnum.ACTIVE
    assert lf.pop("C").name == "C" and lf.pop("C") is None
    lf.set_language(LanguageEnum.DUCKDB)
    assert lf.get_language() is LanguageEnum.DUCKDB
    lf.set_const_values({"K": 1})
    assert lf.get_const_values() == {"K": 1}
    assert not lf._is_refresh_suppressed()
    lf._suppress_refresh = True
    assert lf._is_refresh_suppressed()
    with pytest.raises(TypeError):
        lf["X"] = "not a feature"
    assert "LocalFeatures(" in repr(lf)


def test_clone_and_deepcopy_share_nothing_mutable():
    f = feature("F", "ADD", a=Expression.IdentifierList(["X"]))
    lf = LocalFeatures({"F": f})
    lf.set_final_nodes(["F"])
    for other in (lf.clone(), copy.deepcopy(lf)):
        assert other["F"] == f and other["F"] is not f
        other["F"].params["a"].get_inner_exprs().append(Expression.Identifier("Y"))
        other["F"].params["b"] = Expression.Empty()
        other.final_nodes.append("G")
        assert expr_to_feature_names(f.params["a"]) == ["X"] and list(f.params) == ["a"]
        assert lf.final_nodes == ["F"]


MAP_FIELDS = ("meta", "properties", "computed_properties", "stylistic_details", "dependencies")


def test_map_fields_changed_in_place_stay_apart_from_copies():
    def made():
        f = feature("F", "ADD", a=Expression.Identifier("X"))
        f.meta["position_info"] = (1, 0, 1, 4)
        f.meta["param_positions"] = [(1, 0, 1, 0)]
        f.properties["mode_temporary"] = "TEMPORARY"
        f.dependencies = {"X": 1}
        return f

    def maps(f):
        return {field: f.to_dict()[field] for field in MAP_FIELDS}

    # Changed on the copy, on the original through a view taken before the
    # copy, and on the original through one taken after it.
    for change_copy, view_first in ((True, False), (False, True), (False, False)):
        f = made()
        early = {field: getattr(f, field) for field in MAP_FIELDS} if view_first else None
        lf = LocalFeatures({"F": f})
        clone = lf.clone()["F"]
        changed, kept = (clone, f) if change_copy else (f, clone)
        for field in MAP_FIELDS:
            view = early[field] if early else getattr(changed, field)
            view["ADDED"] = 2
            if field == "meta":
                view["param_positions"].append((9, 9, 9, 9))
        assert maps(kept) == maps(made())
        for field in MAP_FIELDS:
            assert getattr(changed, field)["ADDED"] == 2
        assert changed.meta["param_positions"][-1] == (9, 9, 9, 9)

    # An empty map written on one feature is not another's; two features
    # given one map share it, and so do their copies, apart from the originals.
    a, b = feature("A"), feature("B")
    a.properties["k"] = 1
    assert dict(b.properties) == {} and a.properties == {"k": 1}
    b.stylistic_details = a.stylistic_details
    copies = LocalFeatures({"A": a, "B": b}).clone()
    copies["A"].stylistic_details["s"] = 1
    assert copies["B"].stylistic_details == {"s": 1} and a.stylistic_details == {} == b.stylistic_details
    a.stylistic_details["t"] = 2
    assert b.stylistic_details == {"t": 2} and copies["B"].stylistic_details == {"s": 1}
    # None stays None through a copy.
    b.computed_properties = None
    assert LocalFeatures({"B": b}).clone()["B"].computed_properties is None
    assert copies["A"] == copies["A"].model_copy() and copies["A"].to_dict()["properties"] == {"k": 1}


def test_readable_snapshots_are_json_ready():
    total = feature("TOTAL", "ADD", a=Expression.Identifier("PRICE"), b=Expression.LiteralBigint(1))
    total.feature_type = ScalarType(name="BIGINT")
    before = local_features_to_readable_format(LocalFeatures({"TOTAL": total, "PRICE": feature("PRICE")}))
    assert json.loads(json.dumps(before)) == before
    assert before["TOTAL"] == {
        "function": "ADD",
        "feature_type": "BIGINT",
        "params": {
            "a": {"kind": "IDENTIFIER", "value": "PRICE"},
            "b": {"kind": "LITERAL", "value": 1, "type": "BIGINT"},
        },
    }
    total.params["b"] = Expression.LiteralBigint(2)
    after = local_features_to_readable_format(LocalFeatures({"TOTAL": total, "TAX": feature("TAX")}))
    assert compare_local_features_readable(before, after) == {
        "has_changes": True,
        "added": ["TAX"],
        "removed": ["PRICE"],
        "modified": ["TOTAL"],
    }
    with pytest.raises(TypeError):
        compare_local_features_readable(before, None)


def test_locations_of_definitions_and_other_helpers():
    f = feature("F", "ADD", a=Expression.Identifier("X"))
    f.meta = {"position_info": (2, 1, 2, 9), "param_positions": [(2, 5, 2, 5)]}
    lf = LocalFeatures({"F": f})
    assert feature_name_to_location("F", lf) == [Location(line=2, column=1), Location(line=2, column=9)]
    assert param_name_to_location("F", "a", lf) == [Location(line=2, column=5)]
    loc = Location(line=1, column=0)
    assert (loc.line, loc.column, loc.model_dump()) == (1, 0, {"line": 1, "column": 0})
    assert deserialize_interval("1 DAYS 30 MINUTES") == [0, 0, 1, 0, 30, 0, 0, 0, 0]
    assert deserialize_interval([0, 0, 1]) == [0, 0, 1]
    assert standardize_identifier('"user_id"') == "USER_ID"
    qa = QueryAttributes(select=feature_names_to_expr(["A"]), fields=Expression.Empty())
    assert qa.where.is_empty() and qa.limit.is_empty() and expr_to_feature_names(qa.select) == ["A"]
    assert qa.model_dump()["select"]["kind"] == "ARRAY"
