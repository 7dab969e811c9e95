"""The external call rewrite over real queries: an EXTERNAL_SQL or
EXTERNAL_VIEW feature N becomes the query feature N_QUERY, whose SQL adds a
"final_row" column packing the fields the request reads, and an extract
feature under N reading that column."""

import pytest

from fetch_support import built
from rewrites_support import params, typed
from sql_support import duckdb_rows, parse_sql
from velmora._engine.components.translator.rewrites.external_call_rewrite import external_call_rewrite
from velmora._engine.datamodel.types.Type import RowField, RowType, ScalarType
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException

SOURCE = ("WITH id := INPUT(BIGINT), "
          "src := EXTERNAL_SQL('SELECT * FROM (VALUES (1, ''p'', 0.5), (2, ''q'', 1.5)) t(a, b, c)' ON id = 1 "
          "AS ROW(a BIGINT, B VARCHAR, c DOUBLE)) ")


def rewritten(query, language=L.DUCKDB, final_nodes=None):
    lf, selected = typed(query, language)
    lf.set_final_nodes(final_nodes or selected)
    external_call_rewrite(lf)
    return lf


def row(*fields):
    return RowType(fields=[RowField(name=n, field_type=ScalarType(name=t)) for n, t in fields])


def test_the_fields_read_are_packed_once_in_first_read_order():
    lf = rewritten(SOURCE + "SELECT src[b] AS x, src[a] AS y, src[B] AS z")
    assert lf["SRC"].function == "EXTERNAL_SQL_EXTRACT"
    assert params(lf, "SRC") == {"source": "SRC_QUERY", "column": "final_row",
                                 "type": row(("b", "VARCHAR"), ("a", "BIGINT"))}
    query = params(lf, "SRC_QUERY")
    # The join condition is carried as the query wrote it (an unnamed ID = 1).
    assert lf["SRC_QUERY"].function == "EXTERNAL_SQL_QUERY" and query["source_table"] is None
    assert lf[query["on_condition"]].function == "EQUALS"
    assert query["query"].strip().startswith("SELECT *, ROW(b,a) AS final_row FROM (SELECT * FROM (VALUES")
    # The wrapped query runs: every source row carries the packed fields.
    assert sorted(r[-1] for r in duckdb_rows(query["query"])) == [("p", 1), ("q", 2)]


def test_a_selected_source_packs_every_declared_field():
    lf = rewritten(SOURCE + "SELECT src[b] AS x", final_nodes=["SRC", "X"])
    assert params(lf, "SRC")["type"] == row(("a", "BIGINT"), ("b", "VARCHAR"), ("c", "DOUBLE"))


def test_bigquery_packs_a_struct_and_a_source_read_by_nothing_packs_nothing():
    lf = rewritten(SOURCE + "SELECT id + 1 AS x", L.BIGQUERY)
    text = params(lf, "SRC_QUERY")["query"]
    assert text.startswith("\n" + " " * 16 + "SELECT AS STRUCT *, STRUCT() AS final_row FROM (")
    assert text.endswith(")\n" + " " * 12)
    assert params(lf, "SRC")["type"] == RowType(fields=[])


def test_views_split_into_their_own_pair_and_impurity_is_carried():
    lf, selected = typed("WITH id := INPUT(BIGINT), v := EXTERNAL_VIEW('my_view' ON id = 1 AS ROW(a BIGINT)) "
                         "SELECT v[a] AS x")
    lf["V"].properties = {"is_impure": True, "other": 1}
    lf.set_final_nodes(selected)
    external_call_rewrite(lf)
    assert (lf["V"].function, lf["V_QUERY"].function) == ("EXTERNAL_VIEW_EXTRACT", "EXTERNAL_VIEW_QUERY")
    assert lf["V"].properties == lf["V_QUERY"].properties == {"is_impure": True}
    parse_sql(params(lf, "V_QUERY")["query"].replace("my_view", "SELECT 1 AS a"), "trino")


@pytest.mark.parametrize("query, code, message", [
    (SOURCE + "SELECT src[d] AS x", "FIELD-NOT-FOUND",
     "Field d not found in type_param. Please choose among dict_keys(['a', 'b', 'c'])"),
    ("WITH id := INPUT(BIGINT), s := EXTERNAL_SQL('SELECT 1' ON id = 1 AS BIGINT) SELECT id + 1 AS x",
     "EXTERNAL-INVALID-TYPE", "The type returned by EXTERNAL functions must be ROW, not BIGINT."),
])
def test_refusals_name_the_feature(query, code, message):
    # Untyped: the type inference would refuse these before the rewrite.
    lf, selected = built(query)
    lf.set_final_nodes(selected)
    name = "SRC" if code == "FIELD-NOT-FOUND" else "S"
    with pytest.raises(UserException) as error:
        external_call_rewrite(lf)
    assert (error.value.code, error.value.message) == (code, message)
    assert error.value.extensions["feature_name"] == name and error.value.location
    assert lf[name].function == "EXTERNAL_SQL"  # the failing feature stays as it was


def test_without_external_calls_the_container_is_untouched():
    lf, _ = typed("WITH a := INPUT(BIGINT), b := a + 1 SELECT b AS y")
    before = [(name, f.function, params(lf, name)) for name, f in lf.items()]
    external_call_rewrite(lf)
    assert [(name, f.function, params(lf, name)) for name, f in lf.items()] == before
