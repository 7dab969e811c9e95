"""EXTEND in SQL: its output type, its templates run on DuckDB over fixture
rows made by range(), and whole queries through the fetch driver checked
against SQL written by hand."""

import pytest
import sqlglot

from fetch_support import fetch
from rewrites_support import typed
from sql_support import datafusion_rows, duckdb_rows, parse_sql
# Imported for what it registers: the refusals below aggregate with SUM and COUNT.
from velmora._engine.components.translator.functions.sql import aggregate  # noqa: F401
from velmora._engine.components.translator.query_sql.extend import (
    compute_extend_output_type,
    get_template_extend,
)
from velmora._engine.components.translator.utils import indent, wi_sql_factory
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.jinja import TemplateCompiled

ROWS = ("WITH uid := INPUT(BIGINT#USERS), nm := INPUT(VARCHAR), r := ROW(uid AS user_id, nm AS name), "
        "rs := ARRAY[r, r], k := INPUT(BIGINT#USERS), score := UNSAFE_CAST(k AS BIGINT) * 3 + 1, ")


def olvex(type_):
    return type_.serialize(language=L.OLVEX)


def test_output_type_is_the_base_fields_then_the_added_ones():
    lf, _ = typed(ROWS + "ex := EXTEND(r WITH score, k AS kk), a := EXTEND(rs WITH score AS s) "
                  "SELECT ex[kk] AS x, a AS y")
    assert olvex(lf["EX"].feature_type) == "ROW<user_id BIGINT#USERS, name VARCHAR, score BIGINT, kk BIGINT#USERS>"
    assert olvex(lf["A"].feature_type) == "ARRAY<ROW<user_id BIGINT#USERS, name VARCHAR, s BIGINT>>"
    # Typed on a copy: asking again changes nothing and gives the same type.
    keys = list(lf.keys())
    assert compute_extend_output_type("EX", lf) == lf["EX"].feature_type and list(lf.keys()) == keys
    with pytest.raises(UserException) as error:
        compute_extend_output_type("SCORE", lf)
    assert (error.value.code, error.value.message) == (
        "EXTEND-FUNCTION-ERROR", "Function for feature_final='SCORE' should be EXTEND, not ADD.")


def test_an_extension_computing_from_itself_is_a_coded_error():
    with pytest.raises(UserException) as error:
        typed(ROWS + "ex := EXTEND(r WITH f VIA user_id BIND TO k), f := ex[name] SELECT f AS x")
    assert error.value.code == "EXTEND-RECURSIVE-DEFINITION"
    assert error.value.message == "EXTEND feature EX is needed to compute its own added features: EX -> EX."


# ------------------------------------------------------------------ templates on DuckDB

# CTE_0 as the layer before an EXTEND layer: a carried column N, a row R and
# an array of two rows RS per source row.
FIXTURE = ("WITH CTE_0 AS (SELECT range AS \"N\", {'user_id': range, 'name': 'u' || range} AS \"R\", "
           "[{'user_id': range, 'name': 'a'}, {'user_id': range * 10, 'name': 'b'}] AS \"RS\" FROM range(3))")


def render(step, mode, language=L.DUCKDB, **params):
    wi = wi_sql_factory(language=language)
    return TemplateCompiled(get_template_extend(step, mode, language, {})).render(
        cte_prefix="CTE_", wi=wi, zip=zip, indent=indent, language=language, LanguageEnum=L, **params)


def unpacking(mode, base, language=L.DUCKDB):
    return render("features_overwrite", mode, language, layer=1,
                  features_non_affected=Expression.IdentifierList(["N"]), base=Expression.Identifier(base),
                  fields_base_fields=Expression.IdentifierList(["user_id", "name"]),
                  fields_base_features=Expression.IdentifierList(["K", "NAME"]))


def test_unpacking_spreads_the_base_into_the_bound_columns():
    rows = duckdb_rows(FIXTURE + unpacking("EXTEND_ROW", "R"))
    assert sorted(rows) == duckdb_rows(FIXTURE + " SELECT N, R.user_id, R.name FROM CTE_0 ORDER BY N")
    # An array base: one row per element, numbered within its source row.
    rows = duckdb_rows(FIXTURE + " SELECT * FROM (" + unpacking("EXTEND_ARRAY_OF_ROWS", "RS") + ")")
    by_hand = duckdb_rows(FIXTURE + """ SELECT n.i AS uid, o.pos, N, RS[o.pos].user_id, RS[o.pos].name
        FROM (SELECT ROW_NUMBER() OVER () AS i, * FROM CTE_0) n, (VALUES (1), (2)) o(pos)""")
    assert sorted(r[1:] for r in rows) == sorted(r[1:] for r in by_hand)
    assert len({(r[0], r[2]) for r in rows}) == 3  # one number per source row


# Arrays whose elements are out of key order, one empty and one NULL.
ELEMENT = "STRUCT(user_id BIGINT, name VARCHAR)"
FIXTURE_SPARSE = (f"WITH CTE_0 AS (SELECT * FROM (VALUES (0, [{{'user_id': 5, 'name': 'b'}}, "
                  f"{{'user_id': 2, 'name': 'a'}}]::{ELEMENT}[]), (1, []::{ELEMENT}[]), (2, NULL::{ELEMENT}[])) "
                  "v(\"N\", \"RS\"))")


@pytest.mark.parametrize("language", [L.DUCKDB, L.BIGQUERY])
def test_array_unpacking_numbers_each_arrays_elements_and_keeps_a_row_without_any(language):
    sql = unpacking("EXTEND_ARRAY_OF_ROWS", "RS", language)
    if language == L.BIGQUERY:
        # No BigQuery runs here: its SQL, read by SQLGlot and written for DuckDB.
        sql = sqlglot.transpile(sql, read="bigquery", write="duckdb")[0]
    rows = duckdb_rows(FIXTURE_SPARSE + " SELECT * FROM (" + sql + ")")
    # (N, position, K, NAME): an element at its place in its own array; an
    # empty array at position 0, a NULL one at none.
    assert sorted((r[2:3] + r[1:2] + r[3:] for r in rows), key=repr) == [
        (0, 1, 5, "b"), (0, 2, 2, "a"), (1, 0, None, None), (2, None, None, None)], sql
    assert len({(r[0], r[2]) for r in rows}) == 3


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_array_unpacking_of_other_dialects_parses(language, dialect):
    parse_sql("SELECT * FROM (" + unpacking("EXTEND_ARRAY_OF_ROWS", "RS", language) + ")", dialect)


def packing(mode, external_sql, last=True):
    row = "STRUCT(user_id BIGINT, name VARCHAR, score BIGINT)"
    return render("final", mode, layer=1, last_layer=1 if last else 2, external_sql=external_sql,
                  features_non_affected=Expression.IdentifierList(["N"]), local_features=None,
                  features_external=["K", "NAME", "SCORE"], feature_final="E",
                  feature_final_type_sql=row + ("[]" if mode == "EXTEND_ARRAY_OF_ROWS" else ""))


def test_packing_builds_the_extended_row_or_array():
    carried = '"N"'
    nested = f'SELECT range AS {carried}, range AS "K", \'u\' || range AS "NAME", range * 3 AS "SCORE" FROM range(3)'
    cte = packing("EXTEND_ROW", nested)
    assert cte.endswith(")") and packing("EXTEND_ROW", nested, last=False).endswith("), \n")
    rows = duckdb_rows("WITH " + cte.strip() + " SELECT * FROM CTE_1")
    assert sorted(rows) == [(n, {"user_id": n, "name": f"u{n}", "score": 3 * n}) for n in range(3)]

    # Elements regroup by their source row, in element order.
    nested = (f'SELECT i AS UNIQUE_ID_XXX, p AS ORDINALITY_NUMBER_XXX, i AS {carried}, i * 10 + p AS "K", '
              f'\'e\' || p AS "NAME", p AS "SCORE" FROM range(2) a(i), (VALUES (2), (1)) b(p)')
    rows = duckdb_rows("WITH " + packing("EXTEND_ARRAY_OF_ROWS", nested).strip() + " SELECT * FROM CTE_1")
    assert sorted(rows) == [
        (i, i, [{"user_id": i * 10 + p, "name": f"e{p}", "score": p} for p in (1, 2)]) for i in range(2)]


# The same rows on DataFusion, whose rows name their fields in lower case.
FIXTURE_DF = ("WITH CTE_0 AS (SELECT value AS \"N\", named_struct('user_id', value, 'name', 'u' || value) AS \"R\", "
              "make_array(named_struct('user_id', value, 'name', 'a'), named_struct('user_id', value * 10, 'name', 'b')) "
              "AS \"RS\" FROM range(3))")


def test_datafusion_unpacking_and_packing_give_the_rows_of_duckdb():
    # DataFusion reads R."user_id" as a table's column, casts a ROW(...) to a
    # struct by field name (its fields are c0, c1, ...) and cannot unnest a
    # column of the query it is joined to.
    for mode, base in (("EXTEND_ROW", "R"), ("EXTEND_ARRAY_OF_ROWS", "RS")):
        wanted = duckdb_rows(FIXTURE + " SELECT * FROM (" + unpacking(mode, base) + ")")
        got = datafusion_rows(FIXTURE_DF + " SELECT * FROM (" + unpacking(mode, base, L.DATAFUSION) + ")")
        assert sorted(got) == sorted(wanted), mode

    def packed(mode, nested):
        row = "STRUCT<user_id BIGINT, name VARCHAR, score BIGINT>"
        return render("final", mode, L.DATAFUSION, layer=1, last_layer=1, external_sql=nested,
                      features_non_affected=Expression.IdentifierList(["N"]), local_features=None,
                      features_external=["K", "NAME", "SCORE"], feature_final="E",
                      features_external_named=[("user_id", "K"), ("name", "NAME"), ("score", "SCORE")],
                      feature_final_type_sql=row if mode == "EXTEND_ROW" else f"ARRAY<{row}>")
    nested = 'SELECT value AS "N", value AS "K", \'u\' || value AS "NAME", value * 3 AS "SCORE" FROM range(3)'
    rows = datafusion_rows("WITH " + packed("EXTEND_ROW", nested).strip() + " SELECT * FROM CTE_1")
    assert sorted(rows) == [(n, {"user_id": n, "name": f"u{n}", "score": 3 * n}) for n in range(3)]
    nested = ('SELECT a.value AS "UNIQUE_ID_XXX", b.p AS "ORDINALITY_NUMBER_XXX", a.value AS "N", '
              'a.value * 10 + b.p AS "K", \'e\' || b.p AS "NAME", b.p AS "SCORE" '
              'FROM range(2) a CROSS JOIN (VALUES (2), (1)) b(p)')
    rows = datafusion_rows("WITH " + packed("EXTEND_ARRAY_OF_ROWS", nested).strip() + " SELECT * FROM CTE_1")
    assert sorted(rows) == [
        (i, i, [{"user_id": i * 10 + p, "name": f"e{p}", "score": p} for p in (1, 2)]) for i in range(2)]


def test_templates_by_dialect_and_the_aggregation_join():
    assert get_template_extend("features_overwrite", "EXTEND_ARRAY_OF_ROWS", L.TRINO, {}) != \
        get_template_extend("features_overwrite", "EXTEND_ARRAY_OF_ROWS", L.BIGQUERY, {})
    for language in (L.TRINO, L.BIGQUERY):
        assert get_template_extend("final", "EXTEND_ROW", language, {}) == \
            get_template_extend("final", "EXTEND_ROW", L.DUCKDB, {})
    with pytest.raises(KeyError):
        get_template_extend("final", "EXTEND", L.DUCKDB, {})
    cte = render("final", "EXTEND_ROW_WITH_AGGREGATION", layer=2, last_layer=2, aggregation_query="SELECT 1",
                 features_non_affected=Expression.IdentifierList([]), local_features=None,
                 features_external=["K"], feature_final="E", feature_final_type_sql="ROW(k BIGINT)",
                 base_feature_name="R", binding_field_to_feature=[("user_id", "K"), ("name", "NM")],
                 packed_members=[("user_id", True, "user_id"), ("k", False, "K")])
    assert ('LEFT JOIN base_aggregation ON previous_layer.R."user_id" = base_aggregation."K" AND '
            'previous_layer.R."name" = base_aggregation."NM"\n') in cte
    # The base's fields come from the base, not from the aggregation, which
    # has no row for a key without a group.
    assert 'ROW(\n\tprevious_layer.R."user_id",\n\tbase_aggregation."K")' in cte


# ------------------------------------------------------------------ whole queries

# The carried feature ID passes through the EXTEND layer beside the row.
OVER_RANGE = ("WITH uid := INPUT(BIGINT), r := ROW(uid AS user_id, uid * 10 AS amount), k := INPUT(BIGINT), "
              "score := k * 3 + 1, ex := EXTEND(r WITH score AS s VIA user_id BIND TO k) "
              "SELECT uid + 0 AS id, ex[s] AS s, ex[amount] AS amount "
              "FOR uid := BIND_SQL(SELECT range AS uid FROM range(5))")


def test_extend_over_range_rows_on_duckdb():
    rows = duckdb_rows(fetch(OVER_RANGE, L.DUCKDB).query)
    assert sorted(r[-3:] for r in rows) == duckdb_rows(
        "SELECT range, range * 3 + 1, range * 10 FROM range(5) ORDER BY range")


def test_related_feature_on_duckdb():
    result = fetch("WITH a := INPUT(BIGINT), c := INPUT(BIGINT), doubled := c * 2 "
                   "SELECT a + 0 AS id, RELATED(doubled VIA a) AS d "
                   "FOR a := BIND_SQL(SELECT range AS a FROM range(4))", L.DUCKDB)
    rows = duckdb_rows(result.query)
    assert sorted(r[-2:] for r in rows) == duckdb_rows("SELECT range, range * 2 FROM range(4) ORDER BY range")


@pytest.mark.parametrize("language, dialect", [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")])
def test_extend_queries_of_other_dialects_parse(language, dialect):
    parse_sql(fetch(OVER_RANGE, language).query, dialect)


def test_extend_over_an_array_of_rows_keeps_each_rows_elements_in_order():
    result = fetch("WITH uid := INPUT(BIGINT), r := ROW(uid AS user_id, uid * 10 AS amount), "
                   "r2 := ROW(uid + 100 AS user_id, uid AS amount), rs := ARRAY[r, r2], k := INPUT(BIGINT), "
                   "score := k * 3 + 1, ex := EXTEND(rs WITH score AS s VIA user_id BIND TO k) "
                   "SELECT uid + 0 AS id, ex AS out FOR uid := BIND_SQL(SELECT range AS uid FROM range(3))", L.DUCKDB)
    by_hand = duckdb_rows("""SELECT range, [{'user_id': range, 'amount': range * 10, 's': range * 3 + 1},
                                            {'user_id': range + 100, 'amount': range, 's': (range + 100) * 3 + 1}]
                             FROM range(3) ORDER BY range""")
    assert sorted(r[-2:] for r in duckdb_rows(result.query)) == by_hand


# ------------------------------------------------------------------ refusals

@pytest.mark.parametrize("literal, shown", [
    ("5", "5"), ("'it''s'", "'it''s'"), ("TRUE", "TRUE"), ("DATE '2024-01-31'", "DATE '2024-01-31'")])
def test_a_literal_added_by_extend_is_refused_where_it_stands(literal, shown):
    with pytest.raises(UserException) as error:
        fetch(ROWS + f"ex := EXTEND(r WITH score AS s,\n  {literal} AS c VIA user_id BIND TO k) SELECT ex AS x "
              "FOR uid := BIND_VALUES(ARRAY[1])", L.DUCKDB)
    assert error.value.code == "EXTEND-FEATURE-IS-LITERAL"
    assert error.value.message.endswith(f"not literals: {shown} is a literal.")
    assert (error.value.location[0].line, error.value.location[0].column) == (2, 2)



# rs holds two rows whose field k is bound to k; o is bound beside k.
AGGREGATED = ("WITH rs := INPUT(ARRAY<ROW<k BIGINT, tag VARCHAR>>), k := INPUT(BIGINT), o := INPUT(BIGINT), {}, "
              "ex := EXTEND(rs WITH {} VIA k BIND TO k) SELECT ex AS x "
              "FOR CROSS rs := BIND_VALUES(ARRAY[ARRAY[ROW(5 AS k, 'a' AS tag), ROW(7 AS k, 'b' AS tag)]]), "
              "(k, o) := BIND_VALUES(ARRAY[ROW(5, 1), ROW(5, 2), ROW(7, 1)])")


@pytest.mark.parametrize("features, added, code, says", [
    ("sc := SUM(o)", "sc AS c", "EXTEND-AGGREGATE-WITHOUT-GROUP-BY",
     "EXTEND cannot add SC: it is an aggregation without GROUP BY"),
    ("sc := SUM(o), d := sc * 2", "d AS c", "EXTEND-AGGREGATE-WITHOUT-GROUP-BY",
     "EXTEND cannot add D: it is computed from SC, an aggregation without GROUP BY"),
    # Two aggregates over the same (no) keys are computed together; the
    # refusal names them as the query does.
    ("s1 := SUM(o), s2 := COUNT(o)", "s1 AS a, s2 AS b", "EXTEND-AGGREGATE-WITHOUT-GROUP-BY",
     "EXTEND cannot add S1: it is an aggregation without GROUP BY"),
    # Grouped by k beneath, but the total of those sums is one value.
    ("s1 := SUM(o) GROUP BY k, tot := SUM(s1)", "tot AS c", "EXTEND-AGGREGATE-WITHOUT-GROUP-BY",
     "EXTEND cannot add TOT: it is an aggregation without GROUP BY"),
    ("sc := SUM(o) GROUP BY o % 2", "sc AS c", "EXTEND-AGGREGATE-NOT-GROUPED-BY-BINDING",
     "EXTEND cannot add SC: it is an aggregation not grouped by K, the feature the base field K is bound to"),
])
def test_an_aggregation_extend_cannot_join_on_its_bindings_is_refused(features, added, code, says):
    with pytest.raises(UserException) as error:
        fetch(AGGREGATED.format(features, added), L.DUCKDB)
    assert error.value.code == code
    assert error.value.message.startswith(says), error.value.message


def test_an_aggregation_grouped_by_the_bound_feature_is_joined_on_it():
    query = AGGREGATED.format("sc := SUM(o) GROUP BY k, n := COUNT(o) GROUP BY k", "sc AS c, n AS m")
    assert duckdb_rows(fetch(query, L.DUCKDB).query) == [
        ([{"k": 5, "tag": "a", "c": 3, "m": 2}, {"k": 7, "tag": "b", "c": 1, "m": 1}],)]
