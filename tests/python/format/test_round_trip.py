"""Formatting is the inverse of parsing: for every statement of the corpus,
format(parse(text)) parses back to the same features, and formatting the
formatted text changes nothing.

Each statement must be valid Olvex. The round trip needs, per statement,
the catalogue entries that statement calls; the whole catalogue is loaded,
and a statement whose entries are not in it yet is skipped, saying which.
"""

import pytest

from velmora.cli import load_catalogue

from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.parser.syntax_bridge import parse_actions
from velmora._engine.components.translator.antlr import get_feature_details_from_antlr_actions
from velmora._engine.components.translator.format import helpers
from velmora._engine.components.translator.format.query_layout import format_olvex
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_function_registry, get_local_function_registry
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import OlvexActionType, QueryClauseEnum

load_catalogue()

# Statement text -> the catalogue entries its features call.
CORPUS = {
    "operators and precedence": (
        "SELECT x := (a + b) * c - d / 2, y := NOT (p AND q) OR r, z := ~ (a & b) << 2\n"
        "FOR a := INPUT(BIGINT), b := INPUT(BIGINT), c := INPUT(BIGINT), d := INPUT(BIGINT),"
        " p := INPUT(BOOLEAN), q := INPUT(BOOLEAN), r := INPUT(BOOLEAN)",
        ["ADD", "SUBTRACT", "MULTIPLY", "DIVIDE", "NOT", "AND", "OR", "BIT_NOT", "BIT_AND", "BIT_SHIFT_LEFT",
         "PARENTHESIZED", "INPUT"],
    ),
    "predicates": (
        "SELECT t1 := a <> b, t2 := a <.2 b, t3 := a BETWEEN 1 AND 10, t4 := a NOT IN (1, 2, 3),"
        " t5 := s LIKE 'x%', t6 := s IS NULL, t7 := s IS NOT NULL::VARCHAR, t8 := s NOT LIKE 'x!%' ESCAPE '!'\n"
        "FOR a := INPUT(DOUBLE), b := INPUT(DOUBLE), s := INPUT(VARCHAR)",
        ["NOT_EQUALS", "LESS_THAN", "BETWEEN", "NOT_IN_LIST", "LIKE", "NOT_LIKE", "IS_NULL", "IS_NOT_NULL", "INPUT"],
    ),
    "casts and literals": (
        "SELECT c1 := CAST(a AS VARCHAR), c2 := a::ARRAY(BIGINT)[], c3 := TRY_CAST(s AS DECIMAL(10, 2)),"
        " c4 := DATE '2024-01-01', c5 := `back''tick`, c6 := NULL(BIGINT), c7 := 1.5, c8 := 'it''s'\n"
        "FOR a := INPUT(BIGINT), s := INPUT(VARCHAR)",
        ["CAST", "CAST_PG", "TRY_CAST", "NULL", "BACKTICK_CONSTRUCTOR", "INPUT"],
    ),
    "conditionals": (
        "SELECT k := CASE WHEN a > 1 THEN 'big' WHEN a > 0 THEN 'small' ELSE 'none' END,"
        " v := CASE a WHEN 1 THEN 'one' END\nFOR a := INPUT(BIGINT)",
        ["CASE_WHEN", "CASE_WHEN_VALUE", "GREATER_THAN", "INPUT"],
    ),
    "constructors and access": (
        "SELECT r := ROW(a, b AS total), s := STRUCT[a], l := LIST(a, b), arr := ARRAY[a, b],"
        " e := arr[1], es := arr[1, 2], sl := arr[1:2], f := r[total]\n"
        "FOR a := INPUT(BIGINT), b := INPUT(BIGINT)",
        ["ROW_CONSTRUCTOR", "ARRAY_CONSTRUCTOR", "ELEMENT_AT_POS", "ELEMENTS_AT_POS", "SLICE_END", "EXTRACT",
         "INPUT"],
    ),
    "concatenation and variadic calls": (
        "SELECT c1 := s || t || u, c2 := s || (t || u), c3 := CONCAT(s, t), c4 := CONCAT_WS('-', s, t),"
        " c5 := COALESCE(s, t), c6 := GREATEST(a, 1), c7 := ARRAY_CONCAT(x, y DEDUPLICATE ON id),"
        " c8 := ZIP(x AS p, y AS q), c9 := ARRAY_MERGE(x, y JOIN ON id), c10 := ALL(x)\n"
        "FOR s := INPUT(VARCHAR), t := INPUT(VARCHAR), u := INPUT(VARCHAR), a := INPUT(BIGINT),"
        " x := INPUT(ARRAY<ROW<id BIGINT>>), y := INPUT(ARRAY<ROW<id BIGINT>>)",
        ["CONCAT_FN", "CONCAT_WS_FN", "COALESCE_FN", "GREATEST_FN", "ARRAY_CONCAT_FN", "ZIP_FN",
         "ARRAY_MERGE_JOIN_FN", "ALL_FN", "INPUT", "PARENTHESIZED"],
    ),
    "calls in every written form": (
        "SELECT f1 := UPPER(s), f2 := s.UPPER(), f3 := s -> SUBSTR(1, 2), f4 := s |> my_macro(1)\n"
        "FOR s := INPUT(VARCHAR)",
        ["UPPER", "SUBSTR", "POTENTIAL_MACRO_OR_UDF", "INPUT"],
    ),
    "feature graph": (
        "WITH base := a + 1, v := VARIANT(base REPLACING FEATURE a WITH b),"
        " m := MACRO(base USING INPUTS a), rel := RELATED(a VIA recs),"
        " ext := EXTEND(recs WITH base AS total, a VIA id BIND TO a),"
        " car := CARRY(a AS x, b INTO recs),"
        " ix := INDEX_UNIQUE(recs BY id)\n"
        "SELECT v, m, rel, ext, car, ix\n"
        "FOR a := INPUT(BIGINT), b := INPUT(BIGINT), recs := INPUT(ARRAY<ROW<id BIGINT>>)",
        ["ADD", "VARIANT", "MACRO", "RELATED", "EXTEND", "CARRY", "INDEX_UNIQUE", "INPUT"],
    ),
    "transform": (
        "SELECT t := TRANSFORM(recs USING (SELECT id FOR id := INPUT(BIGINT)) METHOD UNNEST KEY id IMPORT a)\n"
        "FOR a := INPUT(BIGINT), recs := INPUT(ARRAY<ROW<id BIGINT>>)",
        ["TRANSFORM", "INPUT"],
    ),
    "external sources": (
        "WITH cols := EXTERNAL_COLUMNS(name AS n VARCHAR BIND TO who, id BIGINT FROM TABLE(users)),"
        " inl := INLINE_COLUMNS(a BIGINT FROM CSV(a\n1\n2)),"
        " q := EXTERNAL_SQL_QUERY('SELECT 1' ON who = 1), v := EXTERNAL_VIEW('SELECT 1' AS BIGINT),"
        " x := EXTERNAL_SQL_EXTRACT(col FROM q AS BIGINT)\n"
        "SELECT cols, inl, q, v, x\nFOR who := INPUT(VARCHAR)",
        ["EXTERNAL_COLUMNS", "EXTERNAL_SQL_QUERY", "EXTERNAL_VIEW", "EXTERNAL_SQL_EXTRACT", "EQUALS", "INPUT"],
    ),
    "bindings": (
        "SELECT total := a + b\n"
        "FOR CROSS a := BIND_VALUES(ARRAY[1, 2, 3]), b := BIND_VALUE(5),"
        " (c, d) := BIND_COLUMNS(c, d FROM TABLE(t)), h := BIND_SQL(SELECT 1 AS h),"
        " f := BIND_SQL_OR(QUERY (SELECT 1 AS f) FOR TABLE t1, QUERY (SELECT 2 AS f) FOR TABLES (t1, t2))",
        ["ADD", "BIND_VALUES", "BIND_VALUE", "BIND_COLUMNS", "BIND_SQL", "BIND_SQL_OR", "ARRAY_CONSTRUCTOR"],
    ),
    "aggregation and windows": (
        "SELECT l := ARRAY_AGG(a ORDER BY a DESC NULLS LAST LIMIT 10),"
        " w := SUM(a) OVER (PARTITION BY g ORDER BY a ROWS BETWEEN 1 PRECEDING AND CURRENT ROW),"
        " n := ROW_NUMBER() OVER ( ), m := MAX(a, 3) FILTER (WHERE a > 0) GROUP BY g\n"
        "FOR a := INPUT(BIGINT), g := INPUT(VARCHAR)",
        ["AGG_MAX", "AGG_ARRAY_AGG", "WF_SUM", "WF_ROW_NUMBER", "GREATER_THAN", "INPUT"],
    ),
    "sources and online reads": (
        "WITH src := SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', TIMEOUT = 5)),"
        " web := SOURCE_HTTP('https://api.example' WITH (TIMEOUT = 3)),"
        " k := EXTERNAL_REDIS(KEY who FIELD 'f' FROM src), h := EXTERNAL_HTTP(FROM web WITH (PATH = '/x'))\n"
        "SELECT k, h\nFOR who := INPUT(VARCHAR)",
        ["SOURCE_REDIS", "SOURCE_HTTP", "EXTERNAL_REDIS", "EXTERNAL_HTTP", "INPUT"],
    ),
    "statement clauses and comments": (
        "-- what the statement is for\n\n"
        "USE ns AS n;\n"
        "CONST k := 2\n"
        "WITH doubled := a * k -- twice\n"
        "SELECT TRACE doubled, position := POSITION('x' IN s)\n"
        "FROM t AS _t\n"
        "FOR a := INPUT(BIGINT), s := INPUT(VARCHAR)\n"
        "WHERE a > 1\nORDER BY doubled DESC NULLS FIRST, a\nLIMIT 10 OFFSET 5",
        ["MULTIPLY", "POSITION", "GREATER_THAN", "CONST_DEFINITION", "INPUT"],
    ),
    "reserved names in clauses": (
        'WITH "select" := a > 1, "order" := a * 2\nSELECT a\nFOR a := INPUT(BIGINT)\nWHERE "select"\nORDER BY "order" DESC',
        ["GREATER_THAN", "MULTIPLY", "INPUT"],
    ),
    "stars": ("SELECT *, ns.*, one := 1\nFROM t, u", []),
    "positional parameters": ("SELECT p := $1 + 1, l := ARRAY[$2, $12], q := $03", ["ADD", "ARRAY_CONSTRUCTOR"]),
    "prepared statements and udfs": (
        "SELECT p := PREPARED_STATEMENT(total USING INPUTS (a, b), c WITH (LOGGING_LEVEL = 'DEBUG')),"
        " u := UDF('{}')\nFOR a := INPUT(BIGINT), b := INPUT(BIGINT), c := INPUT(BIGINT)",
        ["PREPARED_STATEMENT", "UDF", "INPUT"],
    ),
}


@pytest.mark.parametrize("name", CORPUS)
def test_the_corpus_is_valid_olvex(name):
    parse_actions(CORPUS[name][0], ParserOpts()).unwrap()  # raises the parse error of an invalid statement


# ------------------------------------------------------------------ the round trip

_UNNAMED = ("UNNAMED_FEATURE_", "UNNAMED_FIELD_", "UNNAMED_", "ANONYMOUS_")
_BIND = ("BIND_VALUES", "BIND_VALUE", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS", "BIND_KEYSET")


def _clause_lists(local_features):
    """The CONST, WITH and FOR names of a parsed statement, by declaration
    order: what the FORMAT action hands the layout."""
    lists = {QueryClauseEnum.CONST: [], QueryClauseEnum.WITH: [], QueryClauseEnum.FOR: []}
    for name, feature in local_features.items():
        unnamed, bind = name.startswith(_UNNAMED), feature.function in _BIND
        clause = feature.query_clause
        key = (feature.declaration_order if feature.declaration_order is not None else 999999, name)
        if clause == QueryClauseEnum.CONST:
            if not unnamed or feature.function == "CONST_DEFINITION":
                lists[clause].append(key)
        elif clause in (QueryClauseEnum.WITH, QueryClauseEnum.FOR) and (not unnamed or bind):
            lists[clause].append(key)
        elif clause in (QueryClauseEnum.SELECT, None) and unnamed and bind:
            lists[QueryClauseEnum.WITH].append(key)
    return [[name for _, name in sorted(lists[c])] for c in (QueryClauseEnum.CONST, QueryClauseEnum.WITH, QueryClauseEnum.FOR)]


def _query_attributes(record, ids_to_names, ids_to_exprs):
    qs = record.get("properties", {}).get("query_properties_qs", {}) or {}
    qnw = record.get("properties", {}).get("query_properties_qnw", {}) or {}
    name = lambda i: ids_to_names.get(i, i)  # noqa: E731
    exprs = lambda ids: ArrayExpr(value=[ids_to_exprs.get(i, i) for i in ids]) if ids else None  # noqa: E731
    return QueryAttributes(
        where=Expression.Identifier(name(qs["where"])) if "where" in qs else None,
        order_by=ArrayExpr(value=[Expression.Identifier(name(i)) for i in qnw["order_by"]]) if qnw.get("order_by") else None,
        order_by_asc_desc=exprs(qnw.get("order_by_asc_desc")),
        order_by_nulls=exprs(qnw.get("order_by_nulls")),
        limit=ids_to_exprs.get(qnw["limit"], qnw["limit"]) if "limit" in qnw else None,
        offset=ids_to_exprs.get(qnw["offset"], qnw["offset"]) if "offset" in qnw else None,
    )


def _parse(text, build):
    actions = parse_actions(text, ParserOpts()).unwrap()
    return actions, build(actions, {}, True)


def _format(text, build):
    """The text of the query's SELECT statements laid out again."""
    try:
        from velmora._engine.components.actions.format_features import get_formatted_query

        actions, details = _parse(text, build)
        return get_formatted_query(actions, details)
    except ImportError:
        pass
    actions, details = _parse(text, build)
    lf = details.local_features
    const_features, with_features, for_features = _clause_lists(lf)
    uses = list(actions.where_type(OlvexActionType.USE_GLOBAL_PROPERTIES))
    namespaces = uses[-1].get("properties", {}).get("namespace_used_multiple", []) if uses else []
    out = []
    for action in actions.where_type(OlvexActionType.SELECT_FEATURES):
        record = action.data
        qs = record.get("properties", {}).get("query_properties_qs", {}) or {}
        out.append(
            format_olvex(
                _query_attributes(record, details.ids_to_feature_names, details.ids_to_exprs),
                lf,
                const_features=const_features,
                with_features=with_features,
                select_features=[details.ids_to_feature_names.get(i, i) for i in record.get("features", [])],
                for_features=for_features,
                has_trace=qs.get("trace", False),
                has_for_cross=qs.get("for_cross", False),
                comment_tokens=actions.comment_tokens,
                from_tables=qs.get("tables") or [],
                from_aliases=qs.get("aliases") or [],
                use_namespaces=namespaces,
            )
        )
    return "\n".join(out)


def _canonical(value, lf, depth=0):
    """An expression with the features written inline spelled out, positions
    and generated names left out: what "the same features" compares."""
    if isinstance(value, list):
        return [_canonical(v, lf, depth) for v in value]
    if not hasattr(value, "is_identifier"):
        return value
    if value.is_identifier():
        name = value.get_value_identifier()
        if name.startswith(_UNNAMED) and name in lf:
            return _canonical_feature(lf[name], lf, depth + 1)
        return ("id", name)
    if value.is_array():
        return ("array", [_canonical(v, lf, depth) for v in value.value])
    if value.is_empty():
        return ("empty",)
    return ("literal", repr(value.get_value()), str(value.type))


def _canonical_feature(feature, lf, depth=0):
    assert depth < 200, "inline features nest deeper than any corpus statement"
    params = {k: _canonical(v, lf, depth) for k, v in feature.params.items()}
    return (feature.function, feature.stylistic_form, feature.chaining_operator, params)


def _features(text, build):
    _, details = _parse(text, build)
    lf = details.local_features
    return {name: _canonical_feature(f, lf) for name, f in lf.items() if not name.startswith(_UNNAMED)}


def _round_trip(text, entries=()):
    """Formats `text`, checks that the result parses back to the same
    features and formats to itself, and returns it. `entries` are
    (name, positions, formatting function) the request registers first."""
    build = get_feature_details_from_antlr_actions
    reset_context_state()
    try:
        for name, positions, formatter in entries:
            get_local_function_registry().add_function(
                FunctionConfig(name=name, positions=positions, formatting_function=formatter,
                               has_operator_form=formatter is not None))
        formatted = _format(text, build)
        assert _features(formatted, build) == _features(text, build)
        assert _format(formatted, build) == formatted
        return formatted
    finally:
        reset_context_state()


@pytest.mark.parametrize("name", CORPUS)
def test_format_parses_back_to_the_same_features_and_is_idempotent(name):
    text, entries = CORPUS[name]
    missing = [e for e in entries if get_function_registry().get_function(e) is None]
    if missing:
        pytest.skip(f"the catalogue lacks {', '.join(missing)}")
    _round_trip(text)


# Calls in function form need only their entries' positions; the literals
# are the formatter's own work.
LITERALS = (
    "SELECT f1 := UPPER(s), f2 := SUBSTR(s, 1, 2), f3 := s.UPPER(), d := DATE '2024-01-01',"
    " ts := TIMESTAMP '2024-01-01 10:00:00', j := JSON '{\"k\": 1}', x := 1.5, y := 2.5e0, q := 'txt',"
    " b := TRUE, big := 12345678901234567890123, i := INTERVAL '2 hours 30 minutes', n := INT '5',"
    " fl := FEATURE 'a', t := TYPE 'ARRAY<BIGINT>'\n"
    "FOR s := INPUT(VARCHAR), a := INPUT(BIGINT)"
)
LITERAL_ENTRIES = [
    ("UPPER", ["x"], None),
    ("SUBSTR", ["x", "start", "length"], None),
    ("INPUT", ["type"], helpers.format_input),
]


def test_calls_and_literals_of_every_kind_survive_the_round_trip():
    formatted = _round_trip(LITERALS, LITERAL_ENTRIES)
    for written in ("S.UPPER()", "DATE '2024-01-01'", "JSON '{\"k\": 1}'", "12345678901234567890123", "FEATURE 'a'"):
        assert written in formatted, written


def test_a_quote_inside_a_text_literal_survives_the_round_trip():
    _round_trip("SELECT q := 'it''s', j := JSON '{\"k\": \"it''s\"}'\nFOR s := INPUT(VARCHAR)", LITERAL_ENTRIES)


# A block of SQL is written back as the user wrote it, comments included:
# its comments belong to the block, not to the features around it.
SQL_BLOCK_COMMENTS = {
    "bind sql": "x := BIND_SQL(SELECT 1 AS x /* inner */ UNION ALL SELECT 2)",
    "bind sql alternatives": "x := BIND_SQL_OR(QUERY (SELECT 1 AS x /* inner */) FOR TABLE t)",
    "bound columns from sql": "x := BIND_COLUMNS(x FROM SQL(SELECT 1 AS x -- inner\n))",
    "transform's query": "t := TRANSFORM(r USING (SELECT id /* inner */ FOR id := INPUT(BIGINT))),"
                         " r := INPUT(ARRAY<ROW<id BIGINT>>)",
}


@pytest.mark.parametrize("name", SQL_BLOCK_COMMENTS)
def test_a_comment_inside_a_block_of_sql_is_written_once(name):
    formatted = _round_trip(f"WITH x := INPUT(BIGINT) -- the input\nSELECT x\nFOR {SQL_BLOCK_COMMENTS[name]}")
    inner = "/* INNER */" if "/*" in SQL_BLOCK_COMMENTS[name] else "-- INNER"
    assert formatted.count(inner) == 1 and formatted.count("-- THE INPUT") == 1, formatted


def test_a_binding_with_ordinality_keeps_it():
    formatted = _round_trip("WITH v := INPUT(BIGINT), n := INPUT(BIGINT)\nSELECT v, n\n"
                            "FOR (v, n) := BIND_VALUES(ARRAY[10, 20]) WITH ORDINALITY")
    assert formatted.count("WITH ORDINALITY") == 1, formatted


def test_a_constant_computed_from_operations_is_defined_once():
    formatted = _round_trip("CONST c := 1 + 2 * 3, d := ARRAY[c, 2]\nSELECT x := c, y := d")
    definitions = formatted.split("\nSELECT")[0].splitlines()[1:]
    assert [line.split(" := ")[0].strip() for line in definitions] == ["C", "D"], formatted


def test_names_that_are_reserved_words_are_written_quoted():
    formatted = _round_trip(
        "WITH \"from\" := 1, \"order\" := 'x', count := 2, \"date\" := 3,"
        " r := ROW(1 AS \"select\", 2 AS count), i := INPUT(ROW<\"from\" BIGINT, amount BIGINT>)\n"
        "SELECT \"from\", count, total := \"order\", \"where\" := 4, s := r[\"select\"]"
    )
    for written in ('"FROM" := 1', '"ORDER" := ', '"WHERE" := 4', "COUNT := 2", "DATE := 3",
                    '1 AS "SELECT"', "2 AS COUNT", 'R["SELECT"]', 'ROW<"from" BIGINT, amount BIGINT>'):
        assert written in formatted, formatted
    # A qualified name keeps any quotes of its parts in its text: it is
    # written as it stands.
    assert "VL.SHOP.TOT:L" in _round_trip("SELECT VL.SHOP.TOT:L, VL.SHOP.QTY")
    # Unless a part reads as no identifier bare: A::B would read as a cast.
    for name in ("VL.SHOP.A::B", "VL.SHOP.A:SELECT", "VL.SHOP.A//B"):
        assert f'"{name}"' in _round_trip(f'SELECT "{name}", VL.SHOP.QTY'), name


def test_quoted_relations_and_namespaces_are_written_back_quoted():
    formatted = _round_trip('USE "vl"."ns" AS n;\nSELECT a\nFROM "vl"."ns"."t", "vl".ns."u" AS _u, "w", x."y"')
    for written in ('USE "VL"."NS" AS N;', '"VL"."NS"."T",', '"VL".NS."U" AS _U,', "W,", 'X."Y"'):
        assert written in formatted, formatted


def test_field_names_that_are_no_plain_identifiers_are_written_quoted():
    formatted = _round_trip(
        'WITH r := ROW(1 AS "user.id", 2 AS "a/b"), base := ARRAY[ROW(1 AS "k.y")]\n'
        'SELECT x := r["user.id"], c := CARRY(x AS "c.v" INTO base),'
        ' m := ARRAY_MERGE(base, ARRAY[ROW(1 AS "k.y", 2 AS z)] JOIN ON "k.y")')
    for written in ('1 AS "USER.ID"', '2 AS "A/B"', 'R["USER.ID"]', 'X AS "C.V"', 'JOIN ON "K.Y"', "2 AS Z"):
        assert written in formatted, formatted
    # Index keys and the columns that sources and bindings read are field
    # names too.
    formatted = _round_trip(
        'WITH l := ARRAY[ROW(1 AS "k.y")], i := INDEX_UNIQUE(l BY "k.y"), m := INDEX_MULTI(l BY "order"),'
        " q := EXTERNAL_SQL_QUERY('SELECT 1'), x := EXTERNAL_SQL_EXTRACT(\"from\" FROM q AS BIGINT),"
        ' cols := EXTERNAL_COLUMNS("a.b" AS n VARCHAR BIND TO who, id BIGINT FROM TABLE(users))\n'
        "SELECT i, m, x, cols, c\nFOR who := INPUT(VARCHAR), (c, d) := BIND_COLUMNS(\"c.x\", \"order\" FROM TABLE(t))")
    for written in ('(L BY "K.Y")', '(L BY "ORDER")', 'EXTERNAL_SQL_EXTRACT("FROM" FROM Q', '"A.B" AS N VARCHAR',
                    "ID BIGINT", '"C.X",\n', '"ORDER"\n'):
        assert written in formatted, formatted


def test_a_literal_condition_or_sort_key_is_written_back_as_written():
    # No feature stands behind them, so the formatter has no name to write.
    formatted = _round_trip("SELECT a\nFOR a := INPUT(BIGINT)\nWHERE TRUE\nORDER BY 1 DESC, a, 'x'")
    assert "WHERE TRUE" in formatted and "1 DESC" in formatted and "'x'" in formatted, formatted
    assert "UNNAMED" not in formatted, formatted
