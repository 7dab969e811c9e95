"""FORMAT: the SELECT statements of a query laid out again from what the
parse and the feature builder made, returned as one literal row."""

import pytest

from actions_support import fresh_level, outputs, request
from sql_support import duckdb_rows
from velmora._engine.components.actions import format_features as ff
from velmora._engine.components.parser.antlr.models import AntlrActions
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import OlvexActionType as T
from velmora._engine.shared.enums import QueryClauseEnum as C
from velmora._engine.shared.exceptions import UserException


def answer(query, options=None):
    """The one text the FORMAT answer's query returns."""
    fresh_level()
    actions, det = request(query, skip_namespace_resolution=True)
    ff.format_features(actions, L.DUCKDB, det, query, options)
    out = outputs()
    assert out["query_outputs"] == [("OUTPUT", "VARCHAR")]
    (text,), = duckdb_rows(out["query_sql"])
    return text


def test_a_select_comes_back_laid_out():
    text = answer("FORMAT SELECT   b:=a*3   FOR a:=INPUT(BIGINT)")
    assert text == "SELECT B := A * 3\nFOR\n    A := INPUT(BIGINT);"


@pytest.fixture
def subscripts_as_calls():
    """ELEMENT_AT_POS printed as a call instead of a subscript for the length
    of a test, so that x[1][1]... (a form that the parser lets nest 5,000
    levels deep) is laid out as nested calls; the catalogue's entry comes
    back afterwards."""
    from velmora._engine.components.translator.format import doc as d
    from velmora._engine.components.translator.functions.sql import array
    from velmora._engine.datamodel.functions.function import FunctionConfig, register_function

    def as_call(recurse, p, ne, local_features, stylistic_form, chaining_operator):
        arguments = d.join_with_comma_line([recurse(p("list")), recurse(p("position"))])
        return d.group(d.concat(d.text("ELEMENT_AT_POS("), d.indent(d.concat(d.softline(), arguments)), d.softline(),
                                d.text(")")))

    register_function()(lambda: FunctionConfig(name="ELEMENT_AT_POS", positions=["list", "position"],
                                               has_operator_form=True, formatting_function=as_call))
    yield
    register_function()(array.element_at_pos_function)


def test_deep_nesting_is_laid_out_in_space_linear_in_its_depth(subscripts_as_calls):
    # Nested calls indent once per level when they break; past a hundred
    # levels the indentation stops growing, or 5,000 levels would take 150 MB.
    depth = 5000
    text = answer("FORMAT SELECT y := x" + "[1]" * depth + " FOR x := INPUT(ARRAY<BIGINT>)")
    indents = [len(line) - len(line.lstrip(" ")) for line in text.split("\n")]
    assert max(indents) == 400 and indents.count(400) > depth
    assert len(text) < 3 * depth * (400 + 20)
    assert text.count("1") == depth


def test_every_select_statement_is_written_and_escaping_keeps_the_separator():
    query = "FORMAT (WIDTH(12)); SELECT x := 1 + 2, y := 3 + 4; SELECT z := 5 + 6"
    plain = answer(query)
    first, second = plain.split(";\n")
    assert "\n" in first and second.startswith("SELECT") and plain.endswith(";")
    escaped = answer(query.replace("WIDTH(12)", "WIDTH(12), ESCAPED"))
    assert escaped == first.replace("\n", "\\n") + ";\n" + second.replace("\n", "\\n")


def test_the_last_format_statement_gives_the_options():
    narrow, wide = "FORMAT; FORMAT (WIDTH(12)); SELECT x := 1 + 2, y := 3 + 4", "FORMAT (WIDTH(12)); FORMAT; SELECT x := 1 + 2, y := 3 + 4"
    assert answer(narrow) == "SELECT\n    X := 1\n    + 2,\n    Y := 3\n    + 4;"
    assert answer(wide) == "SELECT\n    X := 1 + 2,\n    Y := 3 + 4;"


def test_each_statement_carries_the_namespaces_of_the_last_use():
    text = answer("FORMAT; USE old; USE ns1 AS n, ns2; SELECT x := 1; SELECT y := 2")
    statements = text.split("\n")
    assert [s for s in statements if s.startswith("USE")] == ["USE NS1 AS N, NS2;", "USE NS1 AS N, NS2;"]
    assert "OLD" not in text


@pytest.mark.parametrize("query, reason", [
    ("FORMAT DESCRIBE A", "only SELECT queries can be formatted"),
    ("FORMAT; CREATE FEATURES AS SELECT a := 1; SELECT b := 2", "multi-statement queries are not supported"),
])
def test_a_query_that_cannot_be_formatted_is_quoted_back(query, reason):
    assert answer(query) == f"/* Formatting is not supported for this query: {reason} */\n{query}"


def test_unsupported_reasons_in_their_order():
    def reason(*kinds):
        return ff._formatting_unsupported_reason(AntlrActions.from_dict_list([{"action_type": k} for k in kinds]))

    assert reason(T.SELECT_FEATURES, T.SELECT_FEATURES) is None
    assert reason(T.SELECT_FEATURES, T.DROP_FEATURE, T.CREATE_FEATURES) == "multi-statement queries are not supported"
    assert reason(T.FORMAT, T.DESCRIBE) == "only SELECT queries can be formatted"


def test_one_empty_select_list_means_nothing_to_format():
    actions, det = request("FORMAT; SELECT x := 1; SELECT y := 2", skip_namespace_resolution=True)
    actions.where_type(T.SELECT_FEATURES).actions[1].data["features"] = []
    assert ff.get_formatted_query(actions, det) is None
    with pytest.raises(UserException) as caught:
        ff.format_features(actions, L.DUCKDB, det)
    assert (caught.value.code, caught.value.message) == ("FORMAT-FEATURES-NO-FEATURES", "No features to format")
    assert "query_sql" not in outputs()


@pytest.mark.parametrize("query, code, message", [
    # The layout wrote the last definition in place of each: SELECT A := 2, A := 2.
    ("FORMAT SELECT a := 1, a := 2", "DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: A"),
    ("FORMAT WITH a := 1 SELECT a FOR a := INPUT(BIGINT)", "DUPLICATE_FEATURE_DEFINITION",
     "Duplicate feature definition: A"),
    # Refused as a query refuses it, not by the lookup the layout makes.
    ("FORMAT SELECT a := 1, _ := 2", "FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: _"),
])
def test_a_name_the_resolver_refuses_is_refused(query, code, message):
    with pytest.raises(UserException) as caught:
        answer(query)
    assert (caught.value.code, caught.value.message) == (code, message)


def test_a_nested_query_may_define_a_name_of_the_outer_one():
    text = answer("FORMAT SELECT t := TRANSFORM(r USING (SELECT a FOR a := INPUT(BIGINT)) METHOD UNNEST)"
                  " FOR a := INPUT(BIGINT), r := INPUT(ARRAY<ROW<a BIGINT>>)")
    assert text.count("A := INPUT(BIGINT)") == 2


def test_a_star_lists_the_inputs_only_with_transform_u():
    query = "FORMAT SELECT * FOR a := INPUT(BIGINT), b := INPUT(VARCHAR)"
    assert answer(query).startswith("SELECT *\n")
    assert answer(query, ["transform_u"]).startswith("SELECT\n    A,\n    B\nFOR")


def test_fix_moves_a_binding_from_with_to_for():
    actions, det = request("FORMAT (FIX) WITH x := BIND_VALUES(ARRAY[1, 2]) SELECT y := x + 1",
                           skip_namespace_resolution=True)
    lf = det.local_features
    bind = next(name for name, f in lf.items() if f.function == "BIND_VALUES")
    assert lf[bind].query_clause == C.WITH
    assert ff.get_formatted_query(actions, det) == "WITH\n    X := BIND_VALUES(ARRAY[1, 2])\nSELECT Y := X + 1;"
    fixed = ff.get_formatted_query(actions, det, fix_strict=True)
    assert fixed == "SELECT Y := X + 1\nFOR\n    X := BIND_VALUES(ARRAY(1, 2));"  # strict form too
    assert lf[bind].query_clause == C.FOR


def feature(name, function="ADD", clause=C.WITH, order=None):
    return Feature(name=name, function=function, params={}, query_clause=clause, declaration_order=order)


def test_clause_lists_place_and_order_the_features():
    lf = LocalFeatures({f.name: f for f in [
        feature("K", clause=C.CONST, order=1),
        feature("W2", order=3), feature("W1", order=3), feature("W0"), feature("WFIRST", order=0),
        feature("UNNAMED_FEATURE_1", function="BIND_VALUES", clause=C.SELECT, order=2),
        feature("UNNAMED_FEATURE_2", clause=C.SELECT), feature("UNNAMED_3", clause=C.WITH),
        feature("ANONYMOUS_4", clause=C.FOR), feature("UNNAMED_FIELD_5", function="BIND_SQL", clause=None, order=7),
        feature("S", clause=C.SELECT), feature("F", clause=C.FOR, order=5), feature("W", clause=C.WHERE),
        feature("AL", function="ALIAS", clause=None),
    ]})
    assert ff._build_clause_lists(lf) == (
        ["K"], ["WFIRST", "UNNAMED_FEATURE_1", "W1", "W2", "UNNAMED_FIELD_5", "W0"], ["F"])

    lf["LOST"] = feature("LOST", function="MULTIPLY", clause=None)
    with pytest.raises(UserException) as caught:
        ff._build_clause_lists(lf)
    assert caught.value.code == "FORMAT-MISSING-QUERY-CLAUSE"
    assert caught.value.message == (
        "Feature 'LOST' has no query_clause assigned. This is a parser bug \u2014 the feature was not assigned to "
        "WITH, SELECT, or FOR. Function: MULTIPLY, declaration_order: 999999")


def test_query_attributes_keep_unknown_ids_and_drop_empty_order_by():
    record = {"action_type": T.SELECT_FEATURES, "features": ["i1", "RAW"],
              "properties": {"query_properties_qs": {"where": "i2"},
                             "query_properties_qnw": {"order_by": [], "order_by_asc_desc": ["k1", "DESC"],
                                                      "limit": "k2", "offset": 7}}}
    names = {"i1": "A", "i2": "COND"}
    exprs = {"k1": Expression.Literal("ASC", "VARCHAR"), "k2": Expression.Literal(10, "BIGINT")}
    qa = ff._build_query_attributes_for_action(record, names, exprs)
    assert [e.get_value() for e in qa.select.value] == ["A", "RAW"]
    assert qa.where.get_value_identifier() == "COND" and qa.order_by.is_empty()
    assert [e.get_value() for e in qa.order_by_asc_desc.value] == ["ASC", "DESC"]
    assert (qa.limit.get_value(), qa.offset.get_value()) == (10, 7)
    assert qa.order_by_nulls.is_empty()


def test_the_tables_of_an_alternative_query_are_written_as_a_list():
    # The parse keeps a query's tables joined by a bare comma; the text
    # writes them as a list, whatever the spacing written.
    text = answer("FORMAT SELECT f FOR f := BIND_SQL_OR(QUERY (SELECT 1 AS f) FOR TABLES (t1,t2 ,  ns.t3),"
                  " QUERY (SELECT 2 AS f) FOR TABLE t4)")
    assert "QUERY (SELECT 1 AS F) FOR TABLES (T1, T2, NS.T3),\n" in text
    assert "QUERY (SELECT 2 AS F) FOR TABLE T4\n" in text
