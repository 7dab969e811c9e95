"""EXTERNAL_COLUMNS made into finished SQL sources, BIND_COLUMNS over inline
rows made into BIND_SQL."""

import pytest

from sources_support import features, params
from sql_support import duckdb_rows
from velmora._engine.components.translator.rewrites.rewrite_external_ml import rewrite_external_ml
from velmora._engine.components.translator.rewrites.rewrite_external_table import (
    _build_on_conditions,
    rewrite_bind_columns,
    rewrite_external_table,
)
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException

COLUMNS = "order_id BIGINT, amount AS total DOUBLE, customer_id VARCHAR BIND TO customer, region VARCHAR BIND TO 'EU'"
# The parser writes column names and table names in upper case.
ITEMS = "ORDER_ID, AMOUNT AS TOTAL, CUSTOMER_ID, REGION"


def rewritten(source, columns=COLUMNS, language=None, extra=""):
    function = "INLINE_COLUMNS" if source.startswith(("CSV", "JSON")) else "EXTERNAL_COLUMNS"
    lf = features(f"WITH customer := INPUT(VARCHAR), {extra}o := {function}({columns} FROM {source}) SELECT o",
                  language)
    rewrite_external_table(lf)
    return lf, lf["O"]


@pytest.mark.parametrize("source, function, query, table", [
    ("TABLE(sales.orders)", "EXTERNAL_SQL", f"SELECT {ITEMS} FROM SALES.ORDERS", "SALES.ORDERS"),
    ("VIEW(orders_view)", "EXTERNAL_VIEW", f"SELECT {ITEMS} FROM %ORDERS_VIEW", "ORDERS_VIEW"),
    ("SQL(SELECT 1 AS order_id)", "EXTERNAL_SQL", f"SELECT {ITEMS} FROM (SELECT 1 AS ORDER_ID) AS _source", None),
])
def test_table_view_and_sql_sources(source, function, query, table):
    lf, o = rewritten(source)
    assert o.function == function and list(o.params) == ["query", "on_condition", "type", "source_table"]
    assert params(o) == {"query": query, "on_condition": "SELF.CUSTOMER_ID=%CUSTOMER AND SELF.REGION='EU'",
                         "type": params(o)["type"], "source_table": table}
    assert [f.name for f in params(o)["type"].get_row_inner_type()] == ["ORDER_ID", "TOTAL", "CUSTOMER_ID", "REGION"]
    assert o.properties["is_impure"] is True


def test_inline_rows_keep_their_purity_and_get_aliases_on_the_cast():
    _, o = rewritten("CSV(order_id,amount,customer_id,region\n1,2.5,c1,EU)")
    assert "is_impure" not in (o.properties or {})
    assert params(o)["query"] == (
        "SELECT CAST(ORDER_ID AS BIGINT) AS ORDER_ID, CAST(AMOUNT AS DOUBLE) AS TOTAL, "
        "CAST(CUSTOMER_ID AS VARCHAR) AS CUSTOMER_ID, CAST(REGION AS VARCHAR) AS REGION "
        "FROM (VALUES ('1', '2.5', 'c1', 'EU')) AS _source(ORDER_ID, AMOUNT, CUSTOMER_ID, REGION)")
    _, bq = rewritten("JSON([{\"order_id\": 1, \"amount\": 2, \"customer_id\": \"c\", \"region\": \"EU\"}])",
                      language=L.BIGQUERY)
    assert params(bq)["query"].startswith("SELECT AS STRUCT ORDER_ID, AMOUNT AS TOTAL, CUSTOMER_ID, REGION FROM UNNEST(")


@pytest.mark.parametrize("language", [L.DUCKDB, L.BIGQUERY])
def test_inline_columns_and_aliases_that_are_no_plain_names_are_quoted(language):
    # A reserved word, a dot, and an alias that holds " AS " and a bracket.
    columns = '"order" BIGINT BIND TO customer, "a.b" AS "x AS y(z)" VARCHAR'
    _, o = rewritten('CSV(order,a.b\n1,u)', columns, language=language)
    query, condition = params(o)["query"], params(o)["on_condition"]
    if language == L.DUCKDB:
        assert query == ('SELECT CAST("ORDER" AS BIGINT) AS "ORDER", CAST("A.B" AS VARCHAR) AS "X AS Y(Z)" '
                         'FROM (VALUES (\'1\', \'u\')) AS _source("ORDER", "A.B")')
        assert duckdb_rows(query) == [(1, "u")]
        assert condition == 'SELF."ORDER"=%CUSTOMER'
    else:
        assert query.startswith("SELECT AS STRUCT `ORDER`, `A__B` AS `X AS Y(Z)` FROM UNNEST(")
        assert condition == "SELF.`ORDER`=%CUSTOMER"


def test_bound_values_become_literals_of_the_dialect_and_constants_are_inlined():
    cols = "id BIGINT BIND TO k, name VARCHAR BIND TO 'it''s \\ -- x'"
    _, duck = rewritten("TABLE(t)", cols, extra="k := 42, ")
    assert params(duck)["on_condition"] == "SELF.ID=42 AND SELF.NAME='it''s \\ -- x'"
    _, bq = rewritten("TABLE(t)", cols, language=L.BIGQUERY, extra="k := 42, ")
    assert params(bq)["on_condition"].endswith("SELF.NAME='it\\'s \\\\ -- x'")


@pytest.mark.parametrize("source, columns, error, code", [
    ("CSV(a\n1)", "id BIGINT", UserException, "EXTERNAL-TABLE-NO-BOUND-COLUMNS"),  # before the content is read
    ("CSV(x\n1)", "id BIGINT BIND TO customer", UserException, "EXTERNAL-COLUMNS-CSV-MISSING-COLUMNS"),
])
def test_refusals(source, columns, error, code):
    with pytest.raises(error) as caught:
        rewritten(source, columns)
    assert caught.value.code == code
    if code == "EXTERNAL-TABLE-NO-BOUND-COLUMNS":
        assert caught.value.message == (
            "At least one bound column is required in the definition of the EXTERNAL_COLUMNS feature O")
        assert caught.value.extensions["feature_name"] == "O" and caught.value.location


def test_a_bound_expression_must_be_a_literal_or_a_reference():
    lf, _ = rewritten("TABLE(t)")
    with pytest.raises(UserException) as caught:
        _build_on_conditions(["c"], [ArrayExpr(value=[])], "O", lf)
    assert (caught.value.code, caught.value.message) == (
        "EXTERNAL-TABLE-UNSUPPORTED-BOUND-EXPRESSION",
        "BIND TO only supports literals or feature references. Got complex expression for column 'c'.")


def test_unknown_source_is_an_engine_error():
    lf = features("WITH customer := INPUT(VARCHAR), o := EXTERNAL_COLUMNS(id BIGINT BIND TO customer FROM TABLE(t)) "
                  "SELECT o")
    lf["O"].params["source_type"] = Expression.LiteralVarchar("PARQUET")
    with pytest.raises(ApplicationException) as caught:
        rewrite_external_table(lf)
    assert caught.value.code == "EXTERNAL-TABLE-UNKNOWN-SOURCE"


def test_a_second_run_and_other_features_are_left_alone():
    lf, o = rewritten("TABLE(t)")
    before = {k: params(f) for k, f in lf.items()}
    rewrite_external_table(lf)
    rewrite_external_ml(lf)
    # The container runs them on itself too.
    assert lf.rewrite_external_table() is None and lf.rewrite_bind_columns() is None and lf.rewrite_external_ml() is None
    assert {k: params(f) for k, f in lf.items()} == before


def test_the_container_runs_the_rewrite_on_itself():
    lf = features("WITH customer := INPUT(VARCHAR), o := EXTERNAL_COLUMNS(id BIGINT BIND TO customer FROM TABLE(t)) "
                  "SELECT o")
    lf.rewrite_external_table()
    assert lf["O"].function == "EXTERNAL_SQL" and params(lf["O"])["on_condition"] == "SELF.ID=%CUSTOMER"


# ------------------------------------------------------------------ bind columns

def bound(source, language=None):
    lf = features(f"WITH k := INPUT(BIGINT), l := INPUT(VARCHAR) SELECT k, l FOR (k, l) := BIND_COLUMNS(id, label "
                  f"FROM {source})", language)
    lf.infer_attributes(list(lf.keys()), follow_feature_literals=False)
    (name,) = [n for n, f in lf.items() if f.function == "BIND_COLUMNS"]
    features_expr = lf[name].params["features"]
    rewrite_bind_columns(lf)
    return lf[name], features_expr


def test_inline_bind_columns_become_bind_sql_typed_by_their_features():
    b, features_expr = bound("CSV(ID,label\n1,a\n2,it's)")
    assert b.function == "BIND_SQL" and list(b.params) == ["query", "features"]
    assert b.params["features"] is features_expr or b.params["features"] == features_expr
    query = b.params["query"].get_value()
    assert query == ('SELECT CAST(ID AS BIGINT) AS "K", CAST(LABEL AS VARCHAR) AS "L" '
                     "FROM (VALUES ('1', 'a'), ('2', 'it''s')) AS _source(ID, LABEL)")
    assert duckdb_rows(query) == [(1, "a"), (2, "it's")]


def test_bind_columns_over_a_table_or_sql_are_left_for_the_source_builder():
    for source in ["TABLE(t)", "SQL(SELECT 1 AS id, 'a' AS label)"]:
        b, _ = bound(source)
        assert b.function == "BIND_COLUMNS"
