"""Every family of formatting functions, through the renderer: each case
builds inline calls whose entries name the function under test and checks the
text at a width (flat when the form fits, broken as the form breaks)."""

import pytest
from format_support import E, F, I, K, N, Q, S, T

from velmora._engine.components.translator.format import helpers as h
from velmora._engine.components.translator.format.precedence import Prec
from velmora._engine.datamodel.types.Type import ArrayType, RowField, RowType, ScalarType
from velmora._engine.shared.enums import ChainingOperatorEnum, StylisticFormEnum

BIGINT = ScalarType(name="BIGINT")
FN = StylisticFormEnum.FUNCTION


def add(f, left, right):
    return f.call(h.binary_op("+", prec=Prec.ADD_SUB), entry="ADD", expr1=left, expr2=right)


def op_or(f, left, right):
    return f.call(h.binary_keyword("OR", prec=Prec.OR), entry="OR", expr1=left, expr2=right)


def op_and(f, left, right):
    return f.call(h.binary_keyword("AND", prec=Prec.AND), entry="AND", expr1=left, expr2=right)


def op_not(f, operand):
    return f.call(h.unary_prefix("NOT", prec=Prec.NOT), entry="NOT", expr1=operand)


def concat_infix(f, left, right):
    return f.call(h.format_concat_fn, entry="CONCAT_FN", details={"concat_style": "INFIX"}, exprs=[left, right])


def wrap(f, node):
    """The node as the argument of a call, inside that call's group."""
    return f.call(None, entry="WRAP", form=FN, x=node)


def array_of(f, *items):
    return f.call(h.format_array_constructor, entry="ARRAY_CONSTRUCTOR", expressions=list(items))


CASES = {
    # --- operators
    "comparison": (lambda f: f.call(h.binary_op("<", has_digits=True, prec=Prec.PREDICATE), expr1="a", expr2="b", digits=None), 80, "a < b"),
    "comparison with decimal places": (lambda f: f.call(h.binary_op("<", has_digits=True, prec=Prec.PREDICATE), expr1="a", expr2="b", digits=2), 80, "a <.2 b"),
    "operator as written": (lambda f: f.call(h.binary_op("!=", has_digits=True, prec=Prec.PREDICATE), details={"original_operator": "<>"}, expr1="a", expr2="b", digits=None), 80, "a <> b"),
    "infix breaks before the operator": (lambda f: add(f, "aaaa", "bbbb"), 6, "aaaa\n+ bbbb"),
    "named operands": (lambda f: f.call(h.binary_op_named("<<", "expr", "n", prec=Prec.BIT_SHIFT), expr="x", n=2), 80, "x << 2"),
    "NOT NOT": (lambda f: op_not(f, op_not(f, "a")), 80, "NOT NOT a"),
    "NOT of AND": (lambda f: op_not(f, op_and(f, "a", "b")), 80, "NOT (a AND b)"),
    "AND of OR on both sides": (lambda f: op_and(f, op_or(f, "a", "b"), op_or(f, "c", "d")), 80, "(a OR b) AND (c OR d)"),
    "bitwise complement of a sum": (lambda f: f.call(h.unary_prefix("~", "expr", prec=Prec.UNARY), entry="BIT_NOT", expr=add(f, "a", "b")), 80, "~ (a + b)"),
    "IS NULL of NOT": (lambda f: f.call(h.postfix_keyword_typed("IS NULL", prec=Prec.PREDICATE), entry="IS_NULL", expr=op_not(f, "a"), type=None), 80, "(NOT a) IS NULL"),
    "IS NULL typed": (lambda f: f.call(h.postfix_keyword_typed("IS NULL", prec=Prec.PREDICATE), expr="x", type=T(ArrayType(element_type=BIGINT))), 80, "x IS NULL::ARRAY<BIGINT>"),
    "postfix keyword": (lambda f: f.call(h.postfix_keyword("IS TRUE"), expr="x"), 80, "x IS TRUE"),
    # --- ranges, lists, casts
    "between": (lambda f: f.call(h.between_like(), entry="BETWEEN", expr="x", lower=1, upper=10, digits=None), 80, "x BETWEEN 1 AND 10"),
    "not between with decimal places": (lambda f: f.call(h.between_like("NOT BETWEEN"), expr="x", lower="a", upper="b", digits=2), 80, "x NOT BETWEEN.2 a AND b"),
    "between broken": (lambda f: f.call(h.between_like(), expr="x", lower="low", upper="high", digits=None), 10, "x\nBETWEEN low\nAND high"),
    "in list": (lambda f: f.call(h.in_list_like(), expr="x", list_of_exprs=[1, 2, 3]), 80, "x IN (1, 2, 3)"),
    "in empty list": (lambda f: f.call(h.in_list_like("NOT IN"), expr="x", list_of_exprs=[]), 80, "x NOT IN ()"),
    "in list broken": (lambda f: f.call(h.in_list_like(), expr="x", list_of_exprs=["aaa", "bbb"]), 8, "x IN (\n    aaa,\n    bbb\n)"),
    "in list of an array feature": (lambda f: f.call(h.in_list_like(), expr="x", list_of_exprs=array_of(f, N(1), N(2))), 80, "x IN (1, 2)"),
    "cast": (lambda f: f.call(h.cast_like("TRY_CAST"), expr="x", as_type=T(ArrayType(element_type=BIGINT, stylistic_details={"type_brackets": "PARENS"}))), 80, "TRY_CAST(x AS ARRAY(BIGINT))"),
    "postgres cast": (lambda f: f.call(h.cast_like("CAST_PG"), expr=add(f, "a", "b"), as_type=T(ArrayType(element_type=BIGINT, stylistic_details={"type_brackets": "SUFFIX"}))), 80, "a + b::BIGINT[]"),
    # --- conditionals, grouping, extraction
    "case": (lambda f: f.call(h.format_case_when, when=["c1", "c2"], then=["r1", "r2", "r3"], **{"else": "e"}), 80, "CASE\n    WHEN c1 THEN r1\n    WHEN c2 THEN r2\n    ELSE e\nEND"),
    "case without else": (lambda f: f.call(h.format_case_when, when=[], then=[], **{"else": None}), 80, "CASE\nEND"),
    "simple case": (lambda f: f.call(h.format_case_when_value, when_base="x", values_to_match=[1], then=["a"], **{"else": None}), 80, "CASE x\n    WHEN 1 THEN a\nEND"),
    "parentheses once": (lambda f: f.call(h.format_parenthesized, entry="PARENTHESIZED", expr=add(f, "a", "b")), 80, "(a + b)"),
    "backtick value": (lambda f: f.call(h.format_backtick_constructor, value=S("it''s")), 80, "`it's`"),
    "extract one field": (lambda f: f.call(h.format_extract, base="r", fields=F("a"), as_fields=None, positions=None), 1, "r[a]"),
    "extract with names": (lambda f: f.call(h.format_extract, base="r", fields=[F("a"), F("b")], as_fields=[F("x"), E()], positions=None), 80, "r[a AS x, b]"),
    "extract empty": (lambda f: f.call(h.format_extract, base="r", fields=[], as_fields=None, positions=None), 80, "r[]"),
    # --- feature-graph functions
    "external sql": (lambda f: f.call(h.format_external_sql, query=S("SELECT 1"), on_condition="c", type=T(BIGINT), source_table=None), 80, "EXTERNAL_SQL('SELECT 1' ON c AS BIGINT)"),
    "external sql bare": (lambda f: f.call(h.format_external_sql, query="q", on_condition=None, type=None, source_table="t"), 80, "EXTERNAL_SQL(q)"),
    "input": (lambda f: f.call(h.format_input, type=T(RowType(fields=[RowField(name="id", field_type=BIGINT)]))), 80, "INPUT(ROW<id BIGINT>)"),
    "eval const": (lambda f: f.call(h.format_eval_const, formula="x", type=T(BIGINT)), 80, "EVAL_CONST(x AS BIGINT)"),
    "related": (lambda f: f.call(h.format_related, add="a", base="b"), 80, "RELATED(a VIA b)"),
    "variant": (lambda f: f.call(h.format_variant, base="f", origin=["a", "b"], replacement=["c"]), 80, "VARIANT(f REPLACING FEATURES a, b WITH c)"),
    "variant of one": (lambda f: f.call(h.format_variant, base="f", origin="a", replacement="c"), 80, "VARIANT(f REPLACING FEATURE a WITH c)"),
    "macro": (lambda f: wrap(f, f.call(h.format_macro, base="m", inputs=["a", "b"])), 80, "WRAP(MACRO(m USING INPUTS a, b))"),
    "macro in a broken group": (lambda f: wrap(f, f.call(h.format_macro, base="m", inputs=["a", "b"])), 20, "WRAP(\n    MACRO(m USING INPUTS a,\n    b)\n)"),
    "extend": (lambda f: f.call(h.format_extend, base="recs", features=["f1", "f2"], as_fields=[F("x"), E()], binding_fields=[F("k")], binding_features=["b1"]), 80, "EXTEND(\n    recs\n    WITH f1 AS x,\n    f2\n    VIA k BIND TO b1\n)"),
    "extend without binding fields": (lambda f: f.call(h.format_extend, base="recs", features=["f1"], as_fields=[F("x")], binding_fields=None, binding_features=["b1"]), 80, "EXTEND(\n    recs\n    WITH f1 AS x\n)"),
    "carry": (lambda f: f.call(h.format_carry, base="recs", add=["a", "b"], as_fields=[F("x"), E()]), 80, "CARRY(a AS x, b INTO recs)"),
    # --- constructors, element access, slices
    "row": (lambda f: f.call(h.format_row_constructor, expressions=["a", "b"], fields=[F("field_1"), F("total")]), 80, "ROW(a, b AS total)"),
    "struct in brackets": (lambda f: f.call(h.format_row_constructor, details={"constructor_keyword": "STRUCT", "constructor_brackets": "BRACKETS"}, expressions=["a"], fields=None), 80, "STRUCT[a]"),
    "array": (lambda f: array_of(f, I("a"), I("b")), 80, "ARRAY[a, b]"),
    "list in parentheses": (lambda f: f.call(h.format_array_constructor, details={"constructor_keyword": "LIST", "constructor_brackets": "PARENS"}, expressions=["a"]), 80, "LIST(a)"),
    "constructor broken": (lambda f: f.call(h.format_row_constructor, expressions=["aaa", "bbb"], fields=None), 6, "ROW(\n    aaa,\n    bbb\n)"),
    "element": (lambda f: f.call(h.format_element_at_pos, list=concat_infix(f, "a", "b"), position=1), 80, "a || b[1]"),
    "elements": (lambda f: wrap(f, f.call(h.format_elements_at_pos, positions=[1, 3], list="x")), 80, "WRAP(x[1, 3])"),
    "slice": (lambda f: f.call(h.format_slice_end, array="a", start=None, end=3, step=2), 80, "a[:3:2]"),
    # --- concatenation and array combination
    "infix concatenation left-nested": (lambda f: concat_infix(f, concat_infix(f, "a", "b"), "c"), 80, "a || b || c"),
    "infix concatenation right-nested": (lambda f: concat_infix(f, "a", concat_infix(f, "b", "c")), 80, "a || (b || c)"),
    "infix concatenation of OR and a sum": (lambda f: concat_infix(f, op_or(f, "x", "y"), add(f, "a", 1)), 80, "(x OR y) || a + 1"),
    "concat call": (lambda f: f.call(h.format_concat_fn, entry="CONCAT_FN", exprs=["a", "b"]), 80, "CONCAT(a, b)"),
    "concat_ws": (lambda f: f.call(h.format_concat_ws_fn, exprs=["a", "b"], delimiter=S("-")), 80, "CONCAT_WS('-', a, b)"),
    "coalesce": (lambda f: f.call(h.format_variadic_op("COALESCE", "values"), values=["a", "b"]), 80, "COALESCE(a, b)"),
    "coalesce of a feature": (lambda f: f.call(h.format_variadic_op("COALESCE", "values"), values="vals"), 80, "COALESCE(vals)"),
    "array concat": (lambda f: f.call(h.format_array_concat_fn, list_of_exprs=["a", "b"], deduplicated_on=[F("id"), F("day")]), 80, "ARRAY_CONCAT(a, b DEDUPLICATE ON id, day)"),
    "zip": (lambda f: f.call(h.format_zip_fn, arrays=["p", "d"], fields=[F("price")]), 80, "ZIP(p AS price, d)"),
    "merge join": (lambda f: f.call(h.format_array_merge_join_fn, expressions=["l", "r"], joined=F("id")), 80, "ARRAY_MERGE(l, r JOIN ON id)"),
    # --- bindings, transform, macro calls
    "bind values": (lambda f: f.call(h.format_bind_values, array=[1, 2], features=["x"]), 80, "BIND_VALUES(ARRAY[1, 2])"),
    "bind value": (lambda f: f.call(h.format_bind_value, value=S("v"), features=["x"]), 1, "BIND_VALUE('v')"),
    "transform": (lambda f: f.call(h.format_transform, **{"from": "recs"}, raw_query=Q("SELECT x"), by="id", method=S("CORRELATED"), imports=["a", "b"]), 80, "TRANSFORM(recs USING (SELECT x) KEY id METHOD CORRELATED IMPORT a, b)"),
    "transform broken": (lambda f: f.call(h.format_transform, **{"from": "recs"}, raw_query=Q("SELECT x"), by=None, method=None, imports=None), 16, "TRANSFORM(\n    recs\n    USING (SELECT x)\n)"),
    "macro call": (lambda f: f.call(h.format_potential_macro, entry="POTENTIAL_MACRO_OR_UDF", form=FN, **{"function": "ns.m"}, position_0="a", position_1="b", position_2=None, position_3="c"), 80, '"ns.m"(a, b)'),
    "chained macro call": (lambda f: f.call(h.format_potential_macro, entry="POTENTIAL_MACRO_OR_UDF", form=StylisticFormEnum.CHAINED_FUNCTION, chaining=ChainingOperatorEnum.PIPE, **{"function": "m"}, position_0="a", position_1="b"), 80, 'a |> "m"(b)'),
    # --- index functions and external sources
    "index": (lambda f: f.call(h.format_index_function("INDEX_UNIQUE"), base=add(f, "a", "b"), key=F("id")), 80, "INDEX_UNIQUE(a + b BY id)"),
    "external columns": (lambda f: f.call(h.format_external_columns, source_columns=[F("name"), F("id")], aliases=[F("n")], types=[T(ScalarType(name="VARCHAR")), T(BIGINT)], bound_columns=[F("name"), S("name")], bound_features=["NAME", "OTHER"], source_type=S("TABLE"), source_content=S("data_table")), 200, "EXTERNAL_COLUMNS(\n    name AS n VARCHAR BIND TO NAME BIND TO OTHER,\n    id BIGINT\n    FROM TABLE(data_table)\n)"),
    "inline columns": (lambda f: f.call(h.format_external_columns, source_columns=[F("a")], aliases=[], types=[], bound_columns=[], bound_features=[], source_type=S("CSV"), source_content=S("a\n1")), 80, "INLINE_COLUMNS(\n    a\n    FROM CSV('a\n1')\n)"),
    "external view": (lambda f: f.call(h.format_external_view, query="q", on_condition=None, type=T(BIGINT)), 80, "EXTERNAL_VIEW(q AS BIGINT)"),
    "external sql query": (lambda f: f.call(h.format_external_sql_query, query="q", on_condition="c", source_table="t"), 80, "EXTERNAL_SQL_QUERY(q ON c)"),
    "external sql extract": (lambda f: f.call(h.format_external_sql_extract, column=F("col"), source="src", type=T(BIGINT)), 80, "EXTERNAL_SQL_EXTRACT(col FROM src AS BIGINT)"),
    "external view extract": (lambda f: f.call(h.format_external_view_extract, column=S("col"), source="src", type=T(BIGINT)), 80, "EXTERNAL_VIEW_EXTRACT('col' FROM src AS BIGINT)"),
    # --- column and SQL bindings
    "bind columns": (lambda f: f.call(h.format_bind_columns, columns=F("id"), source_type=S("TABLE"), source_content=S("users"), features=["x"]), 80, "BIND_COLUMNS(\n    id\n    FROM TABLE(users)\n)"),
    "bind sql": (lambda f: f.call(h.format_bind_sql, query=S("SELECT 1"), features=["x"]), 1, "BIND_SQL('SELECT 1')"),
    "bind sql alternatives": (lambda f: f.call(h.format_bind_sql_or, queries=["q1", "q2", "q3"], tables_per_query=[S(" orders "), S("orders, customers")], features=["x"]), 80, "BIND_SQL_OR(\n    QUERY (q1) FOR TABLE orders,\n    QUERY (q2) FOR TABLES (orders, customers),\n    QUERY (q3)\n)"),
    # --- literals, statements, directives
    "null": (lambda f: f.call(h.format_null, type=None), 80, "NULL"),
    "typed null": (lambda f: f.call(h.format_null, type=T(BIGINT)), 80, "NULL(BIGINT)"),
    "empty": (lambda f: f.call(h.format_empty), 80, "EMPTY"),
    "udf": (lambda f: f.call(h.format_udf, config=S("{}")), 80, "UDF('{}')"),
    "position": (lambda f: f.call(h.format_position, expr="x", search=S("a")), 80, "POSITION('a' IN x)"),
    "at literal": (lambda f: f.call(h.format_at_literal, expr="x"), 80, "@literal(x)"),
    "constant": (lambda f: f.call(h.format_const_definition, name=S("n"), value=42), 80, "n := 42"),
    "keyset": (lambda f: f.call(h.format_bind_keyset, name=S("ALL"), entity="e", extra_args=[1, 2]), 80, "@BIND_KEYSET(ALL, e, 1, 2)"),
    "prepared statement": (lambda f: f.call(h.format_prepared_statement, base="f", inputs=["a", "b", "c"], positions=[2], logging_level=S("DEBUG")), 80, "PREPARED_STATEMENT(f USING INPUTS (a, b), c WITH (LOGGING_LEVEL = 'DEBUG'))"),
    "prepared statement reordered": (lambda f: f.call(h.format_prepared_statement, base="f", inputs=["a", "b"], positions=[2, 1], logging_level=None), 80, "PREPARED_STATEMENT(f USING INPUTS b, a)"),
    # --- aggregation and windows
    "aggregate with optional argument": (lambda f: f.call(h.format_aggregation("MAX", ["expr"], optional_params=["num_values"]), expr="x", num_values=None, where=None, group_by=None), 80, "MAX(x)"),
    "aggregate with clauses": (lambda f: f.call(h.format_aggregation("MAX", ["expr"], optional_params=["num_values"]), expr="x", num_values=3, where="c", group_by=["g1", "g2"]), 80, "MAX(x, 3) FILTER (WHERE c) GROUP BY g1, g2"),
    "aggregate broken keeps its grouping list": (lambda f: f.call(h.format_aggregation("SUM", ["expr"]), expr="x", where=None, group_by=["g1", "g2"]), 10, "SUM(x)\nGROUP BY g1, g2"),
    "array_agg": (lambda f: f.call(h.format_aggregation_array_agg, expr="x", order_by=["a", "b"], order_by_asc_desc=[K("DESC")], order_by_nulls=[K("LAST")], limit=10, offset=5, where="c", group_by="g"), 200, "ARRAY_AGG(x ORDER BY a DESC NULLS LAST, b LIMIT 10) FILTER (WHERE c) GROUP BY g"),
    "window without arguments": (lambda f: f.call(h.format_window_function("ROW_NUMBER"), expressions=None, partition_by=None, order_by=None, order_by_asc_desc=None, order_by_nulls=None, frame_type=None, frame_begin=None, frame_begin_expr=None, frame_end=None, frame_end_expr=None), 80, "ROW_NUMBER() OVER ( )"),
    "window": (lambda f: f.call(h.format_window_function("SUM"), expressions="x", partition_by="g", order_by=["t"], order_by_asc_desc=[K("DESC")], order_by_nulls=None, frame_type=K("ROWS"), frame_begin=K("PRECEDING"), frame_begin_expr=3, frame_end=None, frame_end_expr=None), 80, "SUM(x) OVER ( PARTITION BY g ORDER BY t DESC ROWS 3 PRECEDING )"),
    "window frame between, broken": (lambda f: f.call(h.format_window_function("LEAD"), expressions=["x"], partition_by=["g", "h"], order_by=None, order_by_asc_desc=None, order_by_nulls=None, frame_type=K("ROWS"), frame_begin=K("PRECEDING"), frame_begin_expr=1, frame_end=K("FOLLOWING"), frame_end_expr=2), 30, "LEAD(x) OVER (\n    PARTITION BY g,\n    h\n    ROWS BETWEEN 1 PRECEDING AND 2 FOLLOWING\n)"),
    # --- source connections (the user's own text: printed as written)
    "source without properties": (lambda f: f.call(h.format_source_with_properties("SOURCE_JDBC", "dsn", ["timeout", "tables"]), dsn=S("jdbc:x"), timeout=None, tables=None), 80, "SOURCE_JDBC('jdbc:x')"),
    "source broken": (lambda f: f.call(h.format_source_with_properties("SOURCE_JDBC", "dsn", ["timeout", "tables"]), dsn="dsn", timeout=30, tables="t"), 20, "SOURCE_JDBC(\n    dsn\n    WITH (\n        TIMEOUT = 30,\n        TABLES = t\n    )\n)"),
    "redis read": (lambda f: f.call(h.format_external_redis, key="k", field=None, source="conn"), 80, "EXTERNAL_REDIS(KEY k FROM conn)"),
    "http read": (lambda f: f.call(h.format_external_http, source="conn", method=S("GET"), path=None, headers=None, query_params=None, body=None, timeout=5), 80, "EXTERNAL_HTTP(FROM conn WITH (METHOD = 'GET', TIMEOUT = 5))"),
}


@pytest.mark.parametrize("name", CASES)
def test_family_layouts(features, name):
    build, width, expected = CASES[name]
    node = build(features)
    assert features.text(node, width, mask_credentials=False) == expected


def test_operator_forms_need_a_formatting_function(features):
    node = features.call(None, entry="NO_FORMATTER", expr1="a")
    with pytest.raises(ValueError, match="^Function 'NO_FORMATTER' has stylistic_form=OPERATOR but no formatting_function \u2014 add one"):
        features.text(node)


def test_a_missing_parameter_ends_the_formatting(features):
    node = features.call(h.format_related, add="a")
    with pytest.raises(Exception) as caught:
        features.text(node)
    assert getattr(caught.value, "code", None) == "PARAM-NOT-FOUND"


def test_a_call_form_ignores_the_entry_formatting_function(features):
    node = features.call(h.binary_op("+", prec=Prec.ADD_SUB), entry="ADD", form=FN, details={"original_function_name": "plus"}, expr1="a", expr2="b")
    assert features.text(node) == "plus(a, b)"


# Forms the grammar has no text for (they come from rewrites or from
# hand-built features), and cases whose operands are made up for the layout.
NOT_STATEMENT_TEXT = {
    "postfix keyword": "no catalogue entry prints a bare postfix keyword",
    "in empty list": "a parsed list is never empty",
    "case without else": "a parsed CASE has a branch",
    "extract empty": "a parsed extraction names a field",
    "eval const": "EVAL_CONST comes from the constant rewrite",
    "external columns": "a parsed column binds one feature",
    "inline columns": "a parsed column has a type",
    "external view extract": "a parsed column is a name",
    "slice": "a parsed slice has a start",
    "constant": "a constant definition stands in a CONST clause",
    "keyset": "@BIND_KEYSET is expanded before parsing",
    "http read": "METHOD is a keyword, not a property name, in the grammar",
}


@pytest.mark.parametrize("name", [n for n in CASES if n not in NOT_STATEMENT_TEXT])
def test_family_texts_parse_as_olvex(features, name):
    """What a family prints must read back: as the definition of a feature."""
    from velmora._engine.components.parser.antlr.models import ParserOpts
    from velmora._engine.components.parser.syntax_bridge import parse_actions

    build, width, _ = CASES[name]
    text = features.text(build(features), width, mask_credentials=False)
    parse_actions(f"SELECT defined := {text}", ParserOpts()).unwrap()
