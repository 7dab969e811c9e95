"""The features read from outside rows gathered into one table feature and
read back through EXTRACT_FROM_TABLE features; a lone binding as its own
table; the SQL that BIND_COLUMNS and BIND_VALUES bindings get; the refusals."""

import pytest

from fetch_support import attributes, base, built
from sql_support import duckdb_rows
from table_rewrite_support import container, ensure_library, feature, ident, lit, names
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.rewrites.rewrite_features_tables import (
    _jexpr_for_bind_columns_template,
    get_local_input_features_from_feature_names,
    rewrite_features_tables,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash

ensure_library()
TABLE = "EXTERNAL_WITH_BINDINGS_" + alphanum_hash("ONLY_ONE")


def bind_sql(name, *bound):
    return feature(name, "BIND_SQL", type_=None, query=lit("SELECT 1, 'a'", "VARCHAR"), features=names(*bound))


def inputs(**typed):
    return [feature(n, "INPUT", type_=t) for n, t in typed.items()]


def external(query_sql="SELECT 1 AS v"):
    return [feature("Q", "EXTERNAL_SQL_QUERY", type_=None, query=lit(query_sql, "VARCHAR"),
                    on_condition=Expression.Empty()),
            feature("E", "EXTERNAL_SQL_EXTRACT", type_="BIGINT", base=ident("Q"))]


def test_two_bindings_become_one_table_read_back_column_by_column():
    s1, s2 = bind_sql("S1", "X"), bind_sql("S2", "Y", "Z")
    lf = container(*inputs(X="BIGINT", Y="VARCHAR", Z="DOUBLE"), s1, s2, feature("W", "TR_MUL", a="X", b="X"))
    assert rewrite_features_tables(lf, L.DUCKDB) is lf
    assert TABLE not in ("S1", "S2") and "S1" not in lf and "S2" not in lf
    table = lf[TABLE]
    assert table.function == "EXTERNAL_WITH_BINDINGS"
    assert list(table.params) == ["key", "sources", "features", "dependencies", "catalog"]
    assert table.params["key"].get_value() == "ONLY_ONE"
    assert table.params["sources"].get_inner_values() == ["S1", "S2"]
    assert table.params["features"].get_inner_values() == ["X", "Y", "Z"]
    assert table.params["dependencies"].is_empty()
    catalog = [item.get_value() for item in table.params["catalog"].get_inner_exprs()]
    assert [f.name for f in catalog] == ["S1", "X", "S2", "Y", "Z"]
    # The members themselves, not copies: what is written into them shows there.
    assert catalog[0] is s1 or catalog[0] == s1
    for name, type_text in (("X", "BIGINT"), ("Y", "VARCHAR"), ("Z", "DOUBLE")):
        reader = lf[name]
        assert reader.function == "EXTRACT_FROM_TABLE"
        assert list(reader.params) == ["feature", "table", "type", "source"]
        assert reader.params["feature"].get_value() == name
        assert reader.params["table"].get_value() == TABLE
        assert reader.params["type"].get_value_type() == deserialize_type(type_text)
        assert reader.params["source"].get_value().function == "INPUT"
    assert lf["W"].function == "TR_MUL"


def test_split_external_source_joins_the_table_with_a_binding():
    lf = container(*external(), *inputs(X="BIGINT"), bind_sql("S", "X"))
    rewrite_features_tables(lf, L.DUCKDB)
    table = lf[TABLE]
    assert table.params["sources"].get_inner_values() == ["Q", "S"]
    assert table.params["features"].get_inner_values() == ["E", "X"]
    assert "Q" not in lf
    assert lf["E"].function == "EXTRACT_FROM_TABLE"
    assert lf["E"].params["source"].get_value().function == "EXTERNAL_SQL_EXTRACT"


@pytest.mark.parametrize("members", [
    [],
    external()[:1],
    external()[1:],
])
def test_fewer_than_two_non_binding_members_leave_the_container_unchanged(members):
    lf = container(*inputs(X="BIGINT"), *members)
    before = {n: f.function for n, f in lf.items()}
    rewrite_features_tables(lf, L.DUCKDB)
    assert {n: f.function for n, f in lf.items()} == before


@pytest.mark.parametrize("binding", [
    lambda: bind_sql("S", "X", "Y"),
    lambda: feature("S", "BIND_VALUES", type_=None, array=ident("ARR"), features=names("X", "Y")),
    lambda: feature("S", "BIND_COLUMNS", type_=None, columns=ArrayExpr(value=[lit("a", "VARCHAR")]),
                    source_type=lit("TABLE", "VARCHAR"), source_content=lit("t", "VARCHAR"), features=names("X", "Y")),
])
def test_a_lone_binding_is_its_own_table(binding):
    b = binding()
    params_before = list(b.params)
    lf = container(*inputs(X="BIGINT", Y="VARCHAR"), b)
    rewrite_features_tables(lf, L.DUCKDB)
    assert TABLE not in lf and lf["S"] is b or lf["S"] == b
    # No SQL is made for a lone binding: no nested translation, no template.
    assert list(lf["S"].params) == params_before
    assert [lf[n].params["table"].get_value() for n in ("X", "Y")] == ["S", "S"]


def test_external_query_reading_a_computed_feature_is_refused_before_any_change():
    lf = container(*inputs(X="BIGINT"), feature("C", "TR_MUL", a="X", b="X"),
                   *external("SELECT * FROM t WHERE v = %C"), bind_sql("S", "X"))
    before = list(lf.keys())
    with pytest.raises(UserException) as caught:
        rewrite_features_tables(lf, L.DUCKDB)
    assert (caught.value.code, caught.value.message) == (
        "ARGUMENT-SHOULD-BE-LITERAL", "Please use metaprogramming instructions instead of this.")
    assert list(lf.keys()) == before and lf["E"].function == "EXTERNAL_SQL_EXTRACT"
    # Reading an input is accepted.
    lf = container(*inputs(X="BIGINT"), *external("SELECT * FROM t WHERE v = %X"), bind_sql("S", "X"))
    rewrite_features_tables(lf, L.DUCKDB)
    assert TABLE in lf


def test_a_bound_feature_missing_from_the_container_is_refused():
    lf = container(*inputs(X="BIGINT"), bind_sql("S1", "X"), bind_sql("S2", "MISSING"))
    with pytest.raises(UserException) as caught:
        rewrite_features_tables(lf, L.DUCKDB)
    assert caught.value.code == "FEATURE-OVERWRITTEN-BY-TABLE-NOT-FOUND"
    assert caught.value.message == "Feature MISSING overwritten by a table was not found in local_features."


def test_bind_columns_of_a_table_gets_its_subquery_without_the_parentheses():
    columns = ArrayExpr(value=[lit("id", "VARCHAR"), lit("label", "VARCHAR")])
    b = feature("S", "BIND_COLUMNS", type_=None, columns=columns, source_type=lit("TABLE", "VARCHAR"),
                source_content=lit("shop.orders", "VARCHAR"), features=names("X", "Y"))
    lf = container(*inputs(X="BIGINT", Y="VARCHAR", Z="BIGINT"), b, bind_sql("T", "Z"))
    rewrite_features_tables(lf, L.DUCKDB)
    query = lf[TABLE].params["catalog"].get_inner_exprs()[0].get_value().params["query"].get_value()
    assert not query.startswith("(") and not query.endswith(")") and query == query.strip()
    assert query.startswith("SELECT") and '"shop"."orders"' in query
    assert '"id" as "X"' in query and '"label" as "Y"' in query


def test_extract_features_take_given_types_over_their_own():
    lf = container(*inputs(X="BIGINT", Y="VARCHAR"))
    made = get_local_input_features_from_feature_names(
        "TBL", ["X", "Y"], lf, {"X": {"type": "DOUBLE"}, "Y": {"type": deserialize_type("BOOLEAN")}})
    assert [made[n].params["type"].get_value_type() for n in ("X", "Y")] == [
        deserialize_type("DOUBLE"), deserialize_type("BOOLEAN")]
    assert get_local_input_features_from_feature_names("TBL", ["X"], lf)["X"].params["type"].get_value_type() == \
        deserialize_type("BIGINT")
    assert _jexpr_for_bind_columns_template(lit("a.b", "VARCHAR")) == "a.b"
    assert _jexpr_for_bind_columns_template(3) == "3"


BOUND = ("WITH x := INPUT(BIGINT), y := INPUT(VARCHAR) SELECT x, y "
         "FOR x := BIND_VALUES(ARRAY[1, 2]), y := BIND_VALUES(ARRAY['a', 'b'])")


def test_bind_values_bindings_get_the_sql_of_their_rows():
    lf = base(built(BOUND)[0], L.DUCKDB).clone()
    rewrite_features_tables(lf, L.DUCKDB)
    catalog = [item.get_value() for item in lf[TABLE].params["catalog"].get_inner_exprs()]
    queries = [f.params["query"].get_value() for f in catalog if f.function == "BIND_VALUES"]
    # Each binding's rows, translated on their own (a second binding never
    # sends the nested translation back into building a table).
    assert [sorted(duckdb_rows(q)) for q in queries] == [
        duckdb_rows("SELECT UNNEST([1, 2]) ORDER BY 1"), duckdb_rows("SELECT UNNEST(['a', 'b']) ORDER BY 1")]
    assert lf[TABLE].params["features"].get_inner_values() == ["X", "Y"]
    assert lf["X"].function == lf["Y"].function == "EXTRACT_FROM_TABLE"


def test_two_bindings_run_as_one_table_on_duckdb():
    lf = base(built(BOUND)[0], L.DUCKDB).clone()
    result = fetch_sql_query(attributes(["X", "Y"]), lf, language=L.DUCKDB, reference="default")
    assert sorted(duckdb_rows(result.query)) == duckdb_rows(
        "SELECT x, y FROM UNNEST([1, 2]) t(x) CROSS JOIN UNNEST(['a', 'b']) u(y) ORDER BY 1, 2")
