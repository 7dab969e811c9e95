"""Whole statements: the clause builders, the two layouts of format_olvex,
the comments beside their features, the strict patches and where
credentials are masked."""

import re

import pytest
from format_support import E, I, K, N, S, T

from velmora._engine.components.translator.format import doc as d
from velmora._engine.components.translator.format import helpers as h
from velmora._engine.components.translator.format import query_layout as q
from velmora._engine.components.translator.format.jexpr_format import jexpr_format_factory
from velmora._engine.components.translator.format.precedence import Prec
from velmora._engine.components.translator.format.strict_patch import apply_strict_patches, fix_bind_positions
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.datamodel.types.Type import ScalarType
from velmora._engine.shared.enums import OlvexActionType
from velmora._engine.shared.enums import QueryClauseEnum as QC
from velmora._engine.shared.enums import StylisticFormEnum as SF

OP = SF.OPERATOR


@pytest.fixture
def stmt(features):
    """Entries for the definitions the statements below hold."""
    f = features
    f.entry("ADD", h.binary_op("+", prec=Prec.ADD_SUB), ["expr1", "expr2"])
    f.entry("BIND_VALUES", h.format_bind_values, ["array", "features"])
    f.entry("INPUT", h.format_input, ["type"])
    f.entry("CONST_DEFINITION", h.format_const_definition, ["name", "value"])
    f.entry("SOURCE_REDIS", h.format_source_with_properties("SOURCE_REDIS", "uri", ["username", "password", "timeout"]), [])
    f.entry("SOURCE_HTTP", h.format_source_with_properties("SOURCE_HTTP", "uri", ["method", "headers", "timeout"]), [])
    return f


def define(f, feature_name, function="ADD", /, *, clause=None, order=None, position=None, **params):
    params = params or {"expr1": "x", "expr2": 1}
    meta = {"position_info": position} if position else {}
    return f.feature(feature_name, function, params, stylistic_form=OP, query_clause=clause, declaration_order=order, meta=meta)


def layout(f, qa=None, **kwargs):
    return q.format_olvex(qa or QueryAttributes(), f.lf, **kwargs)


# ------------------------------------------------------------------ clauses


def test_feature_list_clauses(stmt):
    f = stmt
    define(f, "A")
    define(f, "B", expr1="y", expr2=2)
    define(f, "C", "CONST_DEFINITION", name=S("n"), value=42)
    define(f, "D", "CONST_DEFINITION", name=S("m"), value=S("v"))
    f.feature("BIND", "BIND_VALUES", {"array": [1, 2], "features": ArrayExpr(value=[S("Y"), S("Z")])}, stylistic_form=OP)
    f.feature("ONE", "BIND_VALUES", {"array": [3], "features": ArrayExpr(value=[S("W")])}, stylistic_form=OP)
    define(f, "UNNAMED_FEATURE_9", expr1="u", expr2=3)
    define(f, "unnamed_feature_lower", expr1="v", expr2=4)
    fn = jexpr_format_factory(f.lf)
    text = lambda doc: d.pretty_print(doc, 80)  # noqa: E731

    assert text(q._build_with_clause(["A", "B"], f.lf, fn)) == "WITH\n    A := x + 1,\n    B := y + 2"
    comments = {"A": q.FeatureComments(leading=["-- c1"], trailing=["-- c2", "/* c3 */"])}
    assert text(q._build_with_clause(["A", "B"], f.lf, fn, comments)) == (
        "WITH\n    -- c1\n    A := x + 1, -- c2\n    /* c3 */\n    B := y + 2"
    )
    assert text(q._build_select_clause(["A"], f.lf, fn)) == "SELECT A := x + 1"
    assert text(q._build_select_clause(["A"], f.lf, fn, keyword="SELECT TRACE", ref_only={"A"})) == "SELECT TRACE A"
    assert text(q._build_select_clause(["A"], f.lf, fn, ref_only={"A"}, feature_comments=comments)) == "SELECT\n    -- c1\n    A -- c2\n    /* c3 */"
    assert text(q._build_select_clause(["A"], f.lf, fn, feature_comments={"B": q.FeatureComments(leading=["-- x"])})) == (
        "SELECT\n    A := x + 1"
    ), "a non-empty comment map takes the block form"
    assert text(q._build_select_clause(["not_local"], f.lf, fn)) == "SELECT not_local"
    assert text(q._build_const_clause(["C"], f.lf, fn)) == "CONST n := 42"
    assert text(q._build_const_clause(["C", "D"], f.lf, fn)) == "CONST\n    n := 42,\n    m := 'v'"
    assert text(q._build_for_clause(["BIND", "ONE"], f.lf, fn, is_cross=True)) == (
        "FOR CROSS\n    (Y, Z) := BIND_VALUES(ARRAY[1, 2]),\n    W := BIND_VALUES(ARRAY[3])"
    )
    assert text(q._build_feature_def("UNNAMED_FEATURE_9", f.lf, fn)) == "u + 3"
    assert text(q._build_feature_def("unnamed_feature_lower", f.lf, fn)) == "unnamed_feature_lower := v + 4"
    for build in (q._build_with_clause, q._build_for_clause):
        assert text(build([], f.lf, fn)) == build.__name__.split("_")[2].upper()


def test_other_clauses(stmt):
    f = stmt
    fn = jexpr_format_factory(f.lf)
    text = lambda doc: d.pretty_print(doc, 20)  # noqa: E731
    assert text(q._build_use_clause([{"namespace": "N1"}, {"namespace": "N2", "alias": "A2"}, {"namespace": "N3", "alias": ""}])) == (
        "USE N1, N2 AS A2, N3;"
    )
    assert text(q._build_from_clause(["a_very_long_table_name"], ["alias"])) == "FROM a_very_long_table_name AS alias"
    assert text(q._build_from_clause(["t1", "t2"], ["a1"])) == "FROM\n    t1 AS a1,\n    t2"
    assert text(q._build_from_clause([])) == "FROM"
    qa = QueryAttributes(
        where=I("x"),
        order_by=ArrayExpr(value=[I("A"), I("B"), I("C")]),
        order_by_asc_desc=ArrayExpr(value=[K("asc"), K("desc")]),
        order_by_nulls=ArrayExpr(value=[K("first")]),
        limit=N(10),
        offset=I("off"),
    )
    parts = []
    q._append_tail_clauses(parts, qa, f.lf, fn)
    assert d.pretty_print(d.concat(*parts), 80) == (
        "\nWHERE x\nORDER BY\n    A NULLS FIRST,\n    B DESC,\n    C\nLIMIT 10\nOFFSET off"
    )
    one = QueryAttributes(order_by=ArrayExpr(value=[I("A")]), limit=ArrayExpr(value=[]))
    parts = []
    q._append_tail_clauses(parts, one, f.lf, fn)
    assert d.pretty_print(d.concat(*parts), 80) == "\nORDER BY A\nLIMIT "
    assert [q._expr_to_str(e) for e in (N(3), S("t"), I("n"), E())] == ["3", "t", "n", ""]


# ------------------------------------------------------------------ the statement


def test_statement_lines_and_their_order(stmt):
    f = stmt
    define(f, "W", clause=QC.WITH, order=1, position=(3, 4, 3, 14))
    define(f, "S", clause=QC.SELECT, order=2, expr1="W", expr2=2, position=(4, 7, 4, 15))
    f.feature("B", "BIND_VALUES", {"array": [1], "features": ArrayExpr(value=[S("x")])}, stylistic_form=OP, meta={"position_info": (5, 4, 5, 20)})
    define(f, "C", "CONST_DEFINITION", name=S("n"), value=1, position=(2, 6, 2, 11))
    tokens = [
        {"type": "line", "text": "-- about the statement", "line": 0, "column": 0},
        {"type": "line", "text": "-- the sum", "line": 4, "column": 20},
        {"type": "line", "text": "-- the binding", "line": 5, "column": 25},
    ]
    out = layout(
        f,
        QueryAttributes(limit=N(5)),
        const_features=["C"],
        with_features=["W"],
        select_features=["S", "W"],
        for_features=["B"],
        has_trace=True,
        comment_tokens=tokens,
        from_tables=["t"],
        use_namespaces=[{"namespace": "NS"}],
    )
    assert out == (
        "USE NS;\n"
        "-- about the statement\n"
        "\n"  # right above "CONST n := 1" it would read back as the constant's, which no clause prints
        "CONST n := 1\n"
        "WITH\n"
        "    W := x + 1\n"
        "SELECT TRACE\n"
        "    S := W + 2, -- the sum\n"
        "    W\n"
        "FROM t\n"
        "FOR\n"
        "    x := BIND_VALUES(ARRAY[1]) -- the binding\n"
        "LIMIT 5;"
    )


@pytest.mark.parametrize("comment, tail, ending", [
    ("-- the sum", None, "    S := W + 2 -- the sum\n;"),
    ("/* the sum */", None, "    S := W + 2 /* the sum */;"),
    ("-- the sum", N(5), "    S := W + 2 -- the sum\nLIMIT 5;"),
])
def test_a_line_comment_at_the_end_leaves_the_terminator_outside(stmt, comment, tail, ending):
    # After a line comment the ";" would be part of the comment, and the next
    # statement would read as the rest of this one.
    f = stmt
    define(f, "W", clause=QC.WITH, order=1, position=(1, 4, 1, 14))
    define(f, "S", clause=QC.SELECT, order=2, expr1="W", expr2=2, position=(2, 7, 2, 15))
    tokens = [{"type": "line" if comment.startswith("--") else "block", "text": comment, "line": 2, "column": 20}]
    out = layout(f, QueryAttributes(limit=tail) if tail else None, with_features=["W"], select_features=["S"],
                 comment_tokens=tokens)
    assert out.endswith("SELECT\n" + ending), out


def test_formatted_statements_with_trailing_line_comments_parse_back_and_format_alike():
    from velmora._engine.components.actions.format_features import get_formatted_query
    from velmora._engine.components.parser.antlr.models import ParserOpts
    from velmora._engine.components.parser.syntax_bridge import parse_actions
    from velmora._engine.components.translator.antlr import get_feature_details_from_antlr_actions

    def formatted(text):
        actions = parse_actions(text, ParserOpts()).unwrap()
        return get_formatted_query(actions, get_feature_details_from_antlr_actions(actions, {}, True))

    once = formatted("SELECT 1 AS a -- one\n; SELECT 2 AS b -- two")
    statements = parse_actions(once, ParserOpts()).unwrap().where_type(OlvexActionType.SELECT_FEATURES)
    assert [s.data["features"] for s in statements] == [["A"], ["B"]], once
    # Each statement is laid out with every comment of the text, so only a
    # single statement comes back unchanged.
    single = formatted("SELECT 1 AS a,\n    2 AS b -- two")
    assert single.endswith("-- TWO\n;") and formatted(single) == single


# Read back, a comment two or more lines above a statement's first definition
# is the statement's and one right above it leads that definition: each
# layout below put a comment where a second formatting read it otherwise
# (moved it, dropped it, or, after a line comment, left half of it as text).
@pytest.mark.parametrize("text, comments", [
    ("-- head\n\nSELECT x := 1", ["-- HEAD"]),
    ("-- head\n\nCONST k := 2\nSELECT x := k", ["-- HEAD"]),
    ("WITH /* a */ /* b */\nx := 1\nSELECT x", ["/* A */", "/* B */"]),
    ("WITH /* a\nb */ x := 1\nSELECT x", ["/* A\nB */"]),
    ("SELECT x := 1 -- a\n/* b\nc */", ["-- A", "/* B\nC */"]),
])
def test_formatted_comments_read_back_where_they_are_written(text, comments):
    from velmora._engine.components.actions.format_features import get_formatted_query
    from velmora._engine.components.parser.antlr.models import ParserOpts
    from velmora._engine.components.parser.syntax_bridge import parse_actions
    from velmora._engine.components.translator.antlr import get_feature_details_from_antlr_actions

    def formatted(text):
        actions = parse_actions(text, ParserOpts()).unwrap()
        return get_formatted_query(actions, get_feature_details_from_antlr_actions(actions, {}, True))

    once = formatted(text)
    read_back = [c["text"] for c in parse_actions(once, ParserOpts()).unwrap().comment_tokens]
    assert sorted(read_back) == sorted(comments), once
    assert formatted(once) == once


def _request_sql(text):
    import contextvars

    from velmora._engine.components.orchestrator import query_vl_helper
    from velmora._engine.shared.enums import LanguageEnum
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context
    from velmora.cli import load_catalogue

    load_catalogue()

    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(text, LanguageEnum.DUCKDB, reference="default")
        return response["data"][response["reference"]]["query_sql"]

    return contextvars.copy_context().run(request)


def _with_cte_names_in_order(sql):
    # Each translation draws new CTE names.
    names = {}
    return re.sub(r"CTE_[0-9A-Z]+_", lambda m: names.setdefault(m.group(0), f"CTE_{len(names)}_"), sql)


# A line comment ends its line, so a comment that came after it in the text
# goes on a line of its own: written after it on the same line, it would read
# back as part of the line comment.
@pytest.mark.parametrize("text, expected", [
    ("SELECT 1 AS a, -- one\n2 AS b", "SELECT\n    A := 1, -- ONE\n    B := 2;"),
    ("SELECT 1 AS a -- one\n-- two\n", "SELECT\n    A := 1 -- ONE\n    -- TWO\n;"),
    ("SELECT 1 AS a, -- one\n-- two\n-- three\n2 AS b",
     "SELECT\n    A := 1, -- ONE\n    -- TWO\n    -- THREE\n    B := 2;"),
    ("SELECT 1 AS a -- one\n-- two\nFROM t", "SELECT\n    A := 1 -- ONE\n    -- TWO\nFROM T;"),
    ("SELECT 1 AS a -- one\n/* two */\nWHERE 1 > 0", "SELECT\n    A := 1 -- ONE\n    /* TWO */\nWHERE 1 > 0;"),
    ("SELECT 1 AS a /* one */ -- two\n-- three\n", "SELECT\n    A := 1 /* ONE */ -- TWO\n    -- THREE\n;"),
    ("WITH a := INPUT(BIGINT)\nSELECT a + 1 AS b -- one\n-- two\nFOR a := BIND_VALUES(ARRAY[1, 2]) -- three\n"
     "-- four\nWHERE a > 1",
     "WITH\n    A := INPUT(BIGINT)\nSELECT\n    B := A + 1 -- ONE\nFOR\n    -- TWO\n"
     "    A := BIND_VALUES(ARRAY[1, 2]) -- THREE\n    -- FOUR\nWHERE A > 1;"),
])
def test_each_line_comment_keeps_a_line_of_its_own(text, expected):
    from sql_support import duckdb_rows

    (formatted,), = duckdb_rows(_request_sql("FORMAT " + text))
    assert formatted == expected
    (again,), = duckdb_rows(_request_sql("FORMAT " + formatted))
    assert again == formatted
    assert _with_cte_names_in_order(_request_sql(formatted)) == _with_cte_names_in_order(_request_sql(text))


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        ({"const_features": ["C"]}, ";"),
        ({"select_features": []}, ";"),
        ({"is_create": True}, "CREATE FEATURES AS\n;"),
        ({"with_features": ["W"]}, "WITH\n    W := x + 1\n;"),
        ({"with_features": ["W"], "for_features": ["W"]}, "WITH\n    W := x + 1\n\nFOR\n    W := x + 1;"),
        ({"select_features": ["W"], "from_tables": [], "from_aliases": ["a"], "use_namespaces": []}, "SELECT W := x + 1;"),
    ],
)
def test_statement_edges(stmt, kwargs, expected):
    define(stmt, "W")
    define(stmt, "C", "CONST_DEFINITION", name=S("n"), value=1)
    assert layout(stmt, **kwargs) == expected


def test_flat_list_orders_by_clause_declaration_and_name(stmt):
    f = stmt
    define(f, "c", clause=QC.SELECT, order=1)
    define(f, "a", clause=QC.SELECT, order=2)
    define(f, "b", clause=QC.SELECT, order=2)
    define(f, "late", order=None)
    define(f, "later", clause=QC.SELECT, order=1000000)
    define(f, "w", clause=QC.WITH, order=9)
    define(f, "k", "CONST_DEFINITION", clause=QC.CONST, order=0, name=S("n"), value=1)
    define(f, "i", "INPUT", clause=QC.FOR, order=3, type=T(ScalarType(name="BIGINT")))
    out = layout(f, features_to_format=["later", "late", "b", "a", "c", "i", "w", "k", "c"], is_create=True, has_for_cross=True)
    assert out == (
        "CREATE FEATURES AS\n"
        "WITH\n    w := x + 1\n"
        "SELECT\n    c := x + 1,\n    c := x + 1,\n    a := x + 1,\n    b := x + 1,\n    late := x + 1,\n    later := x + 1\n"
        "FOR CROSS\n    i := INPUT(BIGINT);"
    )
    assert q._legacy_format_sort_key(f.lf, "late") == (1, 999999, "late")
    assert [q._query_clause_order(c) for c in (None, QC.WITH, QC.OFFSET, QC.CONST)] == [1, 0, 7, 99]


def test_long_definitions_break_inside_their_expression(stmt):
    f = stmt
    define(f, "W", expr1="a_rather_long_operand_name", expr2="another_long_operand_name")
    assert layout(f, select_features=["W"], width=40) == "SELECT W := a_rather_long_operand_name\n+ another_long_operand_name;"
    assert layout(f, select_features=["W"], width=120) == "SELECT W := a_rather_long_operand_name + another_long_operand_name;"


# ------------------------------------------------------------------ comments


POSITIONS = {"a": (5, 4, 5, 12), "b": (5, 16, 5, 24), "c": (7, 4, 9, 8), "d": (11, 4, 11, 10)}


@pytest.mark.parametrize(
    "line, column, where",
    [
        (3, 0, ("pre",)),
        (4, 0, ("leading", "a")),
        (4, 7, ("leading", "a")),
        (5, 30, ("trailing", "a")),
        (5, 14, ("trailing", "a")),
        (5, 2, ("leading", "c")),
        (8, 0, ("leading", "d")),
        (11, 0, ("leading", None)),
        (20, 0, ("trailing", "d")),
    ],
)
def test_comment_placement(features, line, column, where):
    for name, position in POSITIONS.items():
        features.feature(name, "X", {}, meta={"position_info": position})
    association = q._associate_comments_with_features(
        [{"type": "line", "text": "-- c", "line": line, "column": column}], ["a", "b", "c", "d"], features.lf
    )
    if where == ("pre",):
        assert association == q.CommentAssociation(pre_query=["-- c"])
        return
    kind, name = where
    if name is None:  # before d on d's own line, with nothing after it: it trails the last feature
        name, kind = "d", "trailing"
    assert association.feature_comments == {name: q.FeatureComments(**{kind: ["-- c"]})}


def test_comment_association_takes_each_feature_once_and_keeps_token_order(features):
    features.feature("a", "X", {}, meta={"position_info": (2, 0, 2, 0)})
    features.feature("b", "X", {}, meta={"position_info": (2, 0, 2, 5)})
    features.feature("nowhere", "X", {})
    tokens = [{"text": "/* 1 */", "line": 2}, {"text": "-- 2", "line": 2, "column": 9}, {"text": "-- 3", "line": 9}]
    association = q._associate_comments_with_features(tokens, ["a", "nowhere", "b", "a", "missing"], features.lf)
    assert association.feature_comments == {"a": q.FeatureComments(trailing=["/* 1 */", "-- 2"]), "b": q.FeatureComments(trailing=["-- 3"])}
    assert q._associate_comments_with_features(tokens, ["nowhere"], features.lf) == q.CommentAssociation()
    with pytest.raises(TypeError):
        q.FeatureComments(leading="-- not a list")
    with pytest.raises(AttributeError):
        del association.pre_query


def test_comment_tokens_of_a_parsed_query_take_their_places(features):
    """The seam with the parse: the tokens that AntlrActions carries, placed
    by the positions that the feature builder records on features."""
    from velmora._engine.components.parser.antlr.models import ParserOpts
    from velmora._engine.components.parser.syntax_bridge import parse_actions

    text = "-- header\n\nSELECT a := x + 1, -- after a\n  /* before b */\n  b := y\n-- trailing the query"
    tokens = parse_actions(text, ParserOpts()).unwrap().comment_tokens
    assert [(t["type"], t["line"]) for t in tokens] == [("line", 1), ("line", 3), ("block", 4), ("line", 6)]
    features.feature("a", "X", {}, meta={"position_info": (3, 7, 3, 16)})
    features.feature("b", "X", {}, meta={"position_info": (5, 2, 5, 7)})
    association = q._associate_comments_with_features(tokens, ["a", "b"], features.lf)
    assert association.pre_query == [tokens[0]["text"]]
    assert association.feature_comments == {
        "a": q.FeatureComments(trailing=[tokens[1]["text"]]),
        "b": q.FeatureComments(leading=[tokens[2]["text"]], trailing=[tokens[3]["text"]]),
    }


# ------------------------------------------------------------------ strict patches


def test_strict_patches(features):
    f = features
    row = f.feature("R", "ROW_CONSTRUCTOR", {}, stylistic_details={"constructor_keyword": "STRUCT", "constructor_brackets": "BRACKETS"})
    arr = f.feature("A", "ARRAY_CONSTRUCTOR", {}, stylistic_details={"other": 1})
    f.feature("L", "ARRAY_CONSTRUCTOR", {}, stylistic_details={"constructor_keyword": "LIST"})
    f.feature("P", "ARRAY_CONSTRUCTOR", {})
    f.feature("N", "X", {}, stylistic_details={"original_function_name": "alias"})
    apply_strict_patches(f.lf)
    apply_strict_patches(f.lf)
    details = {name: f.lf[name].stylistic_details for name in ("R", "A", "L", "P", "N")}
    assert details == {
        "R": {"constructor_keyword": "ROW", "constructor_brackets": "PARENS"},
        "A": {"other": 1, "constructor_brackets": "PARENS"},
        "L": {"constructor_keyword": "ARRAY", "constructor_brackets": "PARENS"},
        "P": {},
        "N": {},
    }
    assert (row, arr) is not None


def test_binding_features_move_to_for(features):
    f = features
    f.feature("A", "BIND_VALUES", {}, declaration_order=2, query_clause=QC.WITH)
    f.feature("B", "ADD", {}, declaration_order=3, query_clause=QC.WITH)
    f.feature("C", "INPUT", {}, declaration_order=5, query_clause=QC.FOR)
    f.feature("D", "BIND_SQL", {}, query_clause=QC.WITH)
    consts, selects = ["K"], []
    out = fix_bind_positions(consts, ["A", "B", "D"], selects, ["C"], f.lf)
    assert out == (consts, ["B"], selects, ["A", "C", "D"])
    assert out[0] is consts and out[2] is selects
    assert f.lf["A"].query_clause == QC.FOR and f.lf["B"].query_clause == QC.WITH


# ------------------------------------------------------------------ credentials


def test_credentials_are_masked_wherever_a_definition_is_printed_for_someone_else(stmt):
    f = stmt
    f.feature(
        "REDIS", "SOURCE_REDIS",
        {"uri": S("redis://app:s3cret@cache:6379/0?token=abc123"), "username": S("app"), "password": S("s3cret"), "timeout": 5},
        stylistic_form=SF.SPECIAL, query_clause=QC.WITH, declaration_order=1,
    )
    f.feature(
        "API", "SOURCE_HTTP",
        {"uri": S("https://api.example"), "method": S("GET"), "headers": S('{"Authorization": "Bearer eyJhbGci.abc", "Accept": "json"}'), "timeout": None},
        stylistic_form=SF.SPECIAL, query_clause=QC.WITH, declaration_order=2,
    )
    users_text = layout(f, with_features=["REDIS", "API"], select_features=["REDIS"], width=200)
    assert "s3cret" in users_text and "abc123" in users_text and "eyJhbGci" in users_text

    stored_text = layout(f, features_to_format=["REDIS", "API"], is_create=True, width=200)
    for secret in ("s3cret", "abc123", "eyJhbGci"):
        assert secret not in stored_text
    assert "redis://app:********@cache:6379/0?token=********" in stored_text
    assert "PASSWORD = '********'" in stored_text and "USERNAME = 'app'" in stored_text
    assert '"Authorization": "********"' in stored_text and '"Accept": "json"' in stored_text

    renderer_text = d.pretty_print(jexpr_format_factory(f.lf)(I("REDIS"), top_level=True), 200)
    assert "s3cret" not in renderer_text, "the renderer of inference messages and formulas masks by default"
    assert "s3cret" in layout(f, features_to_format=["REDIS"], mask_credentials=False)
