import pytest

from velmora._engine.shared import query_mode as qm
from velmora._engine.shared.enums import QueryModeEnum

OLVEX, SQL, JDBC = QueryModeEnum.OLVEX, QueryModeEnum.SQL, QueryModeEnum.JDBC


@pytest.mark.parametrize(
    "query, mode",
    [
        ("-- sql\nSELECT a FROM t", SQL),
        ("\n\n  -- sql please\nSELECT a FROM t", SQL),
        ("--\nSQL\nSELECT a FROM t", SQL),
        ("-- SQLite first\nSELECT a FROM t", SQL),
        ("SELECT a FROM t\n-- sql", OLVEX),
        ("-- OLVEX\nSELECT a FROM t /* SQL */", SQL),
        ("SELECT a FROM t /* sql mode */", OLVEX),
        ("-- olvex\nSELECT * FROM t", OLVEX),
        ("select * from t", SQL),
        ("SELECT a, b FROM t", OLVEX),
        ("SELECT * FROM vl.ns.t", JDBC),
        ("SELECT * FROM `vl`.ns.t", JDBC),
        ('SELECT  *  FROM "vl"."ns"."t"', JDBC),
        ("show tables", JDBC),
        ("SHOW  COLUMNS FROM t", JDBC),
        ("SHOW CATALOGS", JDBC),
        ("SHOW SCHEMAS", JDBC),
        ("SHOW FEATURES", OLVEX),
        ("SHOW FUNCTIONS", OLVEX),
        ("SHOW JDBC COLUMNS FROM t", SQL),
        ("SHOW JDBC COLUMNS FROM vl.ns.t", OLVEX),
        ("SELECT a FROM System.Jdbc.tables", JDBC),
        ("SELECT a FROM cat.information_schema.tables", SQL),
        ("SELECT a FROM information_schema.tables", OLVEX),
        ("SELECT a FROM vl.x JOIN c.information_schema.t", OLVEX),
        ("SELECT a FROM t JOIN\n  vl.x ON 1", OLVEX),
        ("/* SHOW TABLES */ SELECT a, b FROM t", OLVEX),
        ("", OLVEX),
        ("   ", OLVEX),
    ],
)
def test_routing(query, mode):
    assert qm.infer_query_mode(query) is mode


def test_keyword_directives_match_the_keyword_literally():
    assert qm.check_keyword_in_comments("-- NON-STRICT\nx", "NON-STRICT")
    assert qm.check_keyword_in_comments("x /*  non-strict\n */", "NON-STRICT")
    assert not qm.check_keyword_in_comments("-- NONXSTRICT", "NON-STRICT")
    assert not qm.check_keyword_in_comments("-- SQL", "S.L")


@pytest.mark.parametrize(
    "query, command",
    [
        ("  SHOW TABLES FROM 'sch' LIKE 'ab%'  ", {"command": "SHOW TABLES", "schema": "sch", "like_pattern": "ab%"}),
        ("show columns from a in `b`", {"command": "SHOW COLUMNS", "table": "b"}),
        ("SHOW SCHEMAS IN cat", {"command": "SHOW SCHEMAS", "catalog": "cat"}),
        ("SHOW FEATURES FROM x LIKE 'p'", {"command": "SHOW FEATURES", "like_pattern": "p"}),
        ("SHOW TABLES JOIN me", {"command": "SHOW TABLES", "schema": "me"}),
        ("  SELECT 1 ", {"command": "UNKNOWN", "raw_query": "SELECT 1"}),
    ],
)
def test_metadata_command(query, command):
    assert qm._parse_metadata_command(query) == command


def test_small_tests():
    assert qm._remove_all_whitespace("a `b`\t c\u00a0d") == "abcd"
    assert qm._includes_jdbc_references('SELECT * FROM "VL.x"')
    assert not qm._includes_jdbc_references('select * from "VL.x"')
    assert qm._uses_vl_catalog("SELECT a\n FROM\t\tVL.x")
    assert not qm._uses_vl_catalog("SELECT a FROMvl.x")
    with pytest.raises(TypeError):
        qm.infer_query_mode(None)


def test_hybrid_rewriter_numbers_inner_first_and_keeps_state():
    calls = []

    def translate(number, text):
        calls.append((number, text))
        return f"T{number}"

    r = qm.HybridSQLRewriter()
    assert r._count == 0
    with pytest.raises(AttributeError):
        r._translator  # noqa: B018
    query = "SELECT * FROM olvex /* C */ JOIN OLVEX(a OLVEX (b) c) JOIN olvex\n()"
    assert r.is_hybrid(query) and r._count == 4
    assert r.rewrite(query, translate) == "SELECT * FROM (T4) JOIN (T2) JOIN (T3)"
    assert calls == [(1, "b"), (2, "a (T1) c"), (3, ""), (4, "C")]
    assert r._translator is translate

    with pytest.raises(TypeError):
        r.rewrite("OLVEX(x)", lambda n, t: 1)
    with pytest.raises(ZeroDivisionError):
        r.rewrite("OLVEX(x) OLVEX(y)", lambda n, t: "ok" if n == 1 else 1 / 0)
    assert r._count == 2


def test_nested_rewrite_from_the_translator_takes_over_the_rest_of_the_call():
    r = qm.HybridSQLRewriter()

    def outer(number, text):
        if number == 1:
            r.rewrite("OLVEX(z)", lambda n, t: "inner")
        return f"outer{number}"

    assert r.rewrite("OLVEX(a) OLVEX(b)", outer) == "(outer1) (inner)"
