"""The list transform (TRANSFORM_L): the name lists of its selected fields,
and its CTE embedding the element query translated over the array; the
unnest transform (TRANSFORM_U), whose type and SQL come from a nested
request of the language."""

import re

import pytest

from fetch_support import attributes, base, built
from sql_support import duckdb_rows, parse_sql
from table_rewrite_support import container, ensure_library, feature, ident, lit, names, select
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.query_sql.transform_l import (
    _get_direct_dependencies,
    _has_aggregate_dependencies,
    compute_explicit_fields_transform_l,
    compute_local_fields_with_inferred_attributes_transform_l,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression, Feature, LiteralExpr
from velmora._engine.datamodel.types.Type import ScalarType
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException

ensure_library()
E = Expression.Empty()
ROWS = "ARRAY<ROW<a BIGINT, b VARCHAR>>"


def field(name, function, type_="BIGINT", reads=(), **params):
    f = feature(name, function, type_=type_, **params)
    f.dependencies = {r: 1 for r in reads}
    return LiteralExpr(value=f, type=ScalarType(name="FEATURE"))


def list_transform(fields, select_, aliases, **clauses):
    return feature("T", "TRANSFORM_L", type_=None, **{
        "from": ident("R"), "fields": ArrayExpr(value=fields), "select": names(*select_),
        "select_alias": ArrayExpr(value=[lit(a, "VARCHAR") for a in aliases]), **clauses})


def rows():
    return feature("R", "TR_SQL", type_=ROWS, sql=lit("[{'a': 1, 'b': 'x'}, {'a': 5, 'b': 'y'}]", "VARCHAR"))


def test_selected_fields_are_sorted_for_the_clauses_of_the_element_query():
    doubled = field("D", "MULTIPLY", reads=["a"], expr1=ident("a"), expr2=lit(2))
    total = field("S", "AGG_TR_SUM", reads=["a"], expr=ident("a"), group_by=E, where=E)
    top = field("M", "AGG_TR_MAX", reads=["a"], expr=ident("a"), group_by=E, where=E)
    share = field("SH", "TR_MUL", reads=["S"], a=ident("S"), b=lit(2))
    # After inference "fields" holds the element inputs too.
    element = [field(c, "INPUT_TRANSFORM_L") for c in ("a", "b")]
    # "select_alias" shorter than "select" drops the last item.
    lf = container(rows(), list_transform([*element, doubled, total, top, share], ["D", "S", "SH", "M", "b"],
                                          ["", "", "", ""]))
    got = {k: v.get_value() for k, v in compute_explicit_fields_transform_l("T", lf).items()}
    assert got == {
        "explicit_fields_for_select": [],
        "explicit_fields_for_where_and_groupby": ["D", "S", "M"],
        "explicit_fields_for_having_and_orderby": ["D", "S", "M", "SH"],
        "fields_for_aggregates": ["S", "M"],
        "fields_for_direct_dependencies_of_aggregates": ["a"],
    }
    nothing = container(rows(), list_transform([doubled], [], []))
    assert compute_explicit_fields_transform_l("T", nothing) == {}


def test_element_inputs_come_first_and_the_request_is_left_alone():
    lf = container(rows(), list_transform([field("D", "MULTIPLY", expr1=ident("a"), expr2=lit(2))], ["D"], [""]))
    fields = compute_local_fields_with_inferred_attributes_transform_l("T", lf)
    assert [(n, f.function) for n, f in fields.items()] == [
        ("a", "INPUT_TRANSFORM_L"), ("b", "INPUT_TRANSFORM_L"), ("D", "MULTIPLY")]
    assert list(fields.final_nodes) == ["a", "b", "D"]
    assert "a" not in lf
    with pytest.raises(UserException) as caught:
        compute_local_fields_with_inferred_attributes_transform_l("R", lf)
    assert caught.value.code == "FUNCTION-NOT-TRANSFORM-L"
    assert caught.value.message == "Function for feature_final='R' should be TRANSFORM_L, not TR_SQL."


def translate_list_transform(language=L.TRINO, **clauses):
    keep = field("K", "GREATER_THAN", type_="BOOLEAN", expr1=ident("a"), expr2=lit(1), digits=E)
    doubled = field("D", "MULTIPLY", expr1=ident("a"), expr2=lit(2))
    lf = container(rows(), list_transform([doubled, keep], ["D", "b"], ["", ""], where=ident("K"), **clauses),
                   language=language)
    return select(lf, ["T"], language=language).query


def test_list_transform_cte_embeds_the_element_query_over_the_array():
    sql = translate_list_transform()
    assert re.search(r"source_transform AS \(\s+SELECT\s+R as intermediary_array\s+FROM CTE_\w+_0\s+\)", sql), sql
    assert sql.count("START_OF_QUERY reference:") == 2, sql
    assert re.search(r"feature_transformed AS T\s+FROM transform_queries", sql), sql
    assert 'x."a" * 2' in sql


@pytest.mark.parametrize("clauses, code", [
    ({"select": E}, "TRANSFORM-L-SELECT-EMPTY"),
    ({"order_by": names("D", "b"), "order_by_asc_desc": ArrayExpr(value=[E]), "order_by_nulls": ArrayExpr(value=[E, E])},
     "ORDER-BY-AND-ORDER-BY-ASC-DESC-MISMATCH"),
])
def test_list_transform_refusals(clauses, code):
    with pytest.raises((UserException, ApplicationException)) as caught:
        translate_list_transform(**clauses)
    assert caught.value.code == code


def test_list_transform_sql_parses_for_trino():
    parse_sql(translate_list_transform(), "trino")


def test_list_transform_runs_on_duckdb():
    # a = 1, 5: only a > 1 is kept, D = a * 2.
    sql = translate_list_transform(L.DUCKDB)
    assert [row[-1] for row in duckdb_rows(sql)] == [[{"D": 10, "b": "y"}]], sql


@pytest.mark.parametrize("where, keys", [(E, [{"b": "x"}, {"b": "y"}]), (ident("K"), [{"b": "y"}])])
def test_grouping_list_transform_without_aggregates_gives_the_distinct_keys_of_the_kept_elements(where, keys):
    # Three elements, two keys; filtered by a > 1, only the key of a = 5 is left.
    grouped = feature("R", "TR_SQL", type_=ROWS,
                      sql=lit("[{'a': 1, 'b': 'x'}, {'a': 5, 'b': 'y'}, {'a': 0, 'b': 'x'}]", "VARCHAR"))
    keep = field("K", "GREATER_THAN", type_="BOOLEAN", expr1=ident("a"), expr2=lit(1), digits=E)
    lf = container(grouped, list_transform([keep], ["b"], [""], where=where, group_by=names("b")), language=L.DUCKDB)
    sql = select(lf, ["T"], language=L.DUCKDB).query
    # The distinct keys come in no set order.
    assert [sorted(row[-1], key=str) for row in duckdb_rows(sql)] == [keys], sql


def test_list_transform_is_refused_on_datafusion():
    with pytest.raises(UserException) as caught:
        translate_list_transform(L.DATAFUSION)
    assert caught.value.code == "TRANSFORM-NOT-IMPLEMENTED"


def test_unnest_transform_imports_their_upstream_once_and_refuse_impure_ones():
    from velmora._engine.components.translator.query_sql.transform_u import (
        additional_dependencies_transform_u,
        determine_imports_and_their_dependencies,
        transform_function_for_transform_u_inference,
    )
    items = feature("ITEMS", "TR_SQL", type_="ARRAY<ROW<qty BIGINT, Price DOUBLE, buyer VARCHAR#customers>>",
                    sql=lit("[]", "VARCHAR"))
    d = feature("D", "TR_SQL", sql=lit("1", "VARCHAR"))
    i1, i2 = feature("I1", "TR_MUL", a="D", b=lit(2)), feature("I2", "TR_MUL", a="D", b=lit(3))
    dirty = feature("DIRTY", "TR_SQL", sql=lit("random()", "VARCHAR"))
    dirty.properties["is_impure"] = True
    ext = feature("X", "EXTEND", type_=None, base=ident("D"), features=names("DIRTY"), binding_features=E)
    t = feature("T", "TRANSFORM_U", type_=None, **{"from": ident("ITEMS"), "raw_query": lit("SELECT qty", "VARCHAR"),
                                                  "by": E, "imports": names("I1"), "feature_keys": names("K1", "K2")})
    lf = container(items, d, i1, i2, dirty, ext, t)
    assert list(determine_imports_and_their_dependencies(["I1", "I2"], lf)) == ["I1", "D", "I2"]
    with pytest.raises(UserException) as caught:
        determine_imports_and_their_dependencies(["X"], lf)
    assert caught.value.code == "TRANSFORM-IMPORT-FEATURE-NOT-PURE"
    assert caught.value.message.startswith("Imported feature X is not pure")
    injected = transform_function_for_transform_u_inference("T", L.DUCKDB, lf)
    assert [(n, f.function) for n, f in injected.items()] == [
        ("CUSTOMERS", "ENTITY"), ("QTY", "INPUT"), ("PRICE", "INPUT"), ("BUYER", "INPUT")]
    assert additional_dependencies_transform_u("T", lf) == ["K1", "K2"]
    assert additional_dependencies_transform_u("ITEMS", lf) == []


def correlated(raw_query, type_="ARRAY<ROW<qty BIGINT, price DOUBLE>>"):
    items = feature("ITEMS", "TR_SQL", type_=type_, sql=lit("[]", "VARCHAR"))
    return container(items, feature("T", "TRANSFORM_C", type_=None,
                                     **{"from": ident("ITEMS"), "raw_query": lit(raw_query, "VARCHAR")}))


DECLARED = "\nWITH\nqty := INPUT(BIGINT),\nprice := INPUT(DOUBLE),\n\n(qty, price) := BIND_SQL(\n    "


@pytest.mark.parametrize("language, unnest", [
    (L.DUCKDB, "\nSELECT UNNEST.qty, UNNEST.price FROM UNNEST(ITEMS)\n        "),
    (L.DATAFUSION, "\nSELECT UNNEST.qty, UNNEST.price FROM UNNEST(ITEMS)\n        "),
    (L.TRINO, "\nSELECT u.* FROM UNNEST(ITEMS) AS u(qty, price)\n        "),
    (L.BIGQUERY, "\nSELECT AS STRUCT qty, price FROM UNNEST(ITEMS)\n        "),
])
def test_correlated_mapping_part_declares_the_element_columns_and_binds_them(language, unnest):
    from velmora._engine.components.translator.query_sql.transform_c import (
        compute_transform_c_olvex_mapping_part_in_with as mapping_part,
    )

    assert mapping_part("T", language, correlated("SELECT qty AS q")) == DECLARED + unnest + "\n)\nSELECT qty AS q"
    # Only a leading "WITH " continues the declarations.
    nested = "WITH a := qty SELECT (WITH b := 1 SELECT b) AS c"
    assert mapping_part("T", language, correlated(nested)).endswith(
        unnest + "\n), \na := qty SELECT (WITH b := 1 SELECT b) AS c")
    for unmerged in ("with a := qty SELECT a", "WITH\na := qty SELECT a"):
        assert mapping_part("T", language, correlated(unmerged)).endswith(unnest + "\n)\n" + unmerged)


def test_array_mapping_part_is_a_placeholder():
    from velmora._engine.components.translator.query_sql.transform_a import (
        compute_transform_a_olvex_mapping_part_in_with,
    )

    assert compute_transform_a_olvex_mapping_part_in_with("T", L.TRINO, correlated("SELECT 1")) == "NOT IMPLEMENTED YET"
