"""Feature lists written as a SHOW specification, "*(...)" where a select
item starts, are replaced by what their listing gives; nothing else that
holds "*(" is one."""

import pytest

from meta_support import local_registry, request
from sql_support import duckdb_rows
from velmora._engine.components.meta import meta
from velmora._engine.shared.exceptions import UserException


def expanded(text):
    asked = []

    def listing(specification):
        asked.append(specification)
        return f"<{len(asked)}>"

    return meta.replace_asterisk_pattern(text, listing), asked


@pytest.mark.parametrize("text, replaced, asked", [
    ("SELECT *(FEATURES LIKE 'A%'), x", "SELECT <1>, x", ["FEATURES LIKE 'A%'"]),
    ("SELECT a, *(FEATURES IN VL.S WHERE f(1) = ')') FOR x := 1", "SELECT a, <1> FOR x := 1",
     ["FEATURES IN VL.S WHERE f(1) = ')'"]),
    ("SELECT *(A), *(B *(C))", "SELECT <1>, <2>", ["A", "B *(C)"]),
    ("SELECT *()", "SELECT <1>", [""]),
    # A product, a star and a parenthesis apart, quoted texts, comments and an unclosed pattern.
    ("SELECT price*(1 + tax), a * (b), 2 *(3)", "SELECT price*(1 + tax), a * (b), 2 *(3)", []),
    ("SELECT 'it''s *(A)', `*(B)`, \"*(C)\" -- see *(FEATURES)\n/* *(D) */", None, []),
    ("SELECT *(FEATURES", None, []),
])
def test_feature_lists(text, replaced, asked):
    assert expanded(text) == (text if replaced is None else replaced, asked)


@pytest.fixture
def listed(tmp_path):
    with local_registry(tmp_path / "registry.db") as store:
        request('CREATE FEATURES IN VL.T AS SELECT A := 1, AB := 2, B := 3, "A#1" := 4')
        yield store


def test_a_feature_list_is_replaced_by_the_names_its_listing_gives(listed):
    level = request("SELECT *(FEATURES LIKE 'VL.T.A%' IN VL.T ORDER BY NAME), 5 AS x")
    # Each name as the language reads it back.
    assert level["query_meta_transformation"]["query_after_asterisk"] == 'SELECT VL.T.A, "VL.T.A#1", VL.T.AB, 5 AS X'
    assert duckdb_rows(level["query_sql"]) == [(1, 4, 2, 5)]
    # A listing of nothing leaves nothing in its place.
    assert duckdb_rows(request("SELECT 5 AS x, *(FEATURES LIKE 'VL.T.Z%')")["query_sql"]) == [(5,)]


def test_a_listing_longer_than_a_feature_list_holds_is_refused(listed):
    request("CREATE FEATURES IN VL.U AS SELECT " + ", ".join(f"F{n} := {n}" for n in range(1001)))
    with pytest.raises(UserException) as refused:
        request("SELECT *(FEATURES IN VL.U)")
    assert refused.value.code == "META-FEATURE-LIST-TOO-LONG"
    # With a LIMIT of its own the list is what the user asked for.
    level = request("SELECT *(FEATURES IN VL.U ORDER BY NAME LIMIT 2)")
    assert level["query_meta_transformation"]["query_after_asterisk"] == "SELECT VL.U.F0, VL.U.F1"
