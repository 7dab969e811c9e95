"""Several statements in one request: each is translated from its own
features (those it defines or selects, what they read, and the bindings of
what they read), so that its SQL, inputs and plan display say nothing of the
other statements, and the memory a request takes is given back after it."""

import ctypes
import gc

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.user_context_state import cv_user_context


def each(level, key):
    """The outputs written under `key` in one level, in the order written
    (a key written again is stored under a suffixed name)."""
    return [value for name, value in level.items() if name == key or name.startswith(key + "_")]


def statements(response):
    """Per SELECT statement: its translated container's names, its inputs
    and its rows on DuckDB."""
    fetched = response["data"]["default.default"]
    level = outputs(response)
    return [(sorted(lf.keys()), inputs, duckdb_rows(sql)) for lf, inputs, sql in
            zip(each(fetched, "local_features fetch_sql_query final"), each(level, "query_inputs"),
                each(level, "query_sql"), strict=True)]


def selected(rows, count=1):
    return sorted(row[-count:] for row in rows)


@pytest.mark.parametrize("query, expected", [
    # Three statements, one feature each.
    ("SELECT 1 AS a; SELECT 2 AS b; SELECT 3 AS c",
     [(["A"], [], [(1,)]), (["B"], [], [(2,)]), (["C"], [], [(3,)])]),
    # A statement reads what an earlier one defines, and nothing else of it.
    ("WITH a := 1, b := a + 1, u := 7 SELECT a, b; SELECT c := b * 10",
     [(["A", "B", "U"], [], [(1, 2)]), (["A", "B", "C"], [], [(20,)])]),
    # A FOR clause binds its feature wherever the request reads it; the
    # statement that reads nothing bound has no inputs.
    ("WITH x := INPUT(BIGINT) SELECT y := x * 10; SELECT z := x + 1 FOR x := BIND_VALUES(ARRAY[1, 2]); "
     "SELECT 5 AS k",
     [("X Y", [[("X", "BIGINT")]], [(10,), (20,)]), ("X Z", [[("X", "BIGINT")]], [(2,), (3,)]),
      (["K"], [], [(5,)])]),
])
def test_each_statement_is_translated_from_its_own_features(query, expected):
    got = statements(request(query))
    assert len(got) == len(expected)
    for (names, inputs, rows), (want_names, want_inputs, want_rows) in zip(got, expected):
        if isinstance(want_names, str):  # the named features, besides the binding's own
            assert [n for n in names if not n.startswith("UNNAMED_")] == want_names.split()
        else:
            assert names == want_names
        assert inputs == want_inputs
        assert selected(rows, len(want_rows[0])) == want_rows


def test_a_statement_alone_is_translated_from_every_feature_of_the_request():
    response = request("WITH a := 1, b := 2 SELECT a")
    (names, inputs, rows), = statements(response)
    assert names == sorted(outputs(response)["local_features_base"].keys()) == ["A", "B"]
    assert selected(rows) == [(1,)]


def test_the_plan_display_of_a_statement_does_not_grow_with_the_others():
    one = each(request("SELECT 1")["data"]["default.default"], "query_plan_to_display")[0]
    displays = each(request("; ".join(["SELECT 1"] * 40))["data"]["default.default"], "query_plan_to_display")
    assert len(displays) == 40
    # A display names its stage and its one feature: the hash-made names
    # differ a little in length, a display of all 40 features would be ~40x.
    assert max(len(d) for d in displays) < 1.2 * len(one)


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


def bytes_in_use():
    mallinfo2 = getattr(ctypes.CDLL(None), "mallinfo2", None)
    if mallinfo2 is None:
        pytest.skip("the C library does not count the bytes it has handed out")
    mallinfo2.restype = _MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def test_the_memory_of_a_request_is_given_back_after_it():
    text = "; ".join(f"WITH a{i} := {i} SELECT a{i} + 1 AS s{i}" for i in range(300))
    caller = cv_user_context.get()

    def one_request():
        response = request(text)
        assert len(each(outputs(response), "query_sql")) == 300
        del response
        reset_context_state()
        cv_user_context.set(caller)
        gc.collect()

    one_request()  # the process's own first-use tables and bounded caches
    before = bytes_in_use()
    one_request()
    # Its containers, outputs and SQL are some 10 MB while it runs.
    assert bytes_in_use() - before < 1_000_000
