"""Window calls through the engine's entry: the calls type inference refuses
(argument counts, words outside the OVER clause's vocabulary, forms a
dialect has no equivalent for) and the types the calls get by name."""

import contextvars

import pytest

from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()


def answer(text, language):
    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(text, language, reference="default")
        return response["data"][response["reference"]]

    return contextvars.copy_context().run(request)


def over_rows(call):
    return (f"WITH x := INPUT(BIGINT), t := INPUT(BIGINT), s := INPUT(VARCHAR) SELECT r := {call} "
            "FOR (x, t, s) := BIND_VALUES(ARRAY[ROW(1, 1, 'a')])")


EVERY = (L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION)

# call, dialects, code, part of the message
REFUSED = [
    ("LAG(x, 1, 0, 5) OVER (ORDER BY t)", EVERY, "INVALID-ARGUMENT-COUNT",
     "Function LAG() expects 3 arguments but 4 were provided"),
    ("RANK(x) OVER (ORDER BY t)", EVERY, "INVALID-ARGUMENT-COUNT", "Function RANK() expects 0 arguments but 1 was"),
    ("CORR(x) OVER ()", EVERY, "INVALID-ARGUMENT-COUNT", "Function CORR() expects 2 arguments but 1 was"),
    ("NTH_VALUE(x, 2, 3) OVER (ORDER BY t)", EVERY, "INVALID-ARGUMENT-COUNT", "NTH_VALUE() expects 2"),
    # A window entry called by name with words of the caller's own.
    ("WF_SUM(ARRAY[x], ARRAY[t], ARRAY[t], ARRAY['DESC) --'], ARRAY['LAST'])", EVERY, "WINDOW-ORDER-NOT-VALID",
     "SUM() ORDER BY direction 'DESC) --' is not one of ASC, DESC"),
    ("WF_SUM(ARRAY[x], ARRAY[t], ARRAY[t], ARRAY['ASC'], ARRAY['LAST'], "
     "'ROWS) AS r, (SELECT version()) AS leaked, SUM(x) OVER (', 'CURRENT ROW')", EVERY, "WINDOW-FRAME-NOT-VALID",
     "SUM() frame unit 'ROWS) AS r, (SELECT version()) AS leaked, SUM(x) OVER (' is not one of ROWS, RANGE, GROUPS"),
    ("WF_SUM(ARRAY[x], ARRAY[t], ARRAY[t], ARRAY['ASC'], ARRAY['LAST'], 'ROWS', 'PRECEDING')", EVERY,
     "WINDOW-FRAME-NOT-VALID", "frame bound takes an offset with PRECEDING and FOLLOWING only, and needs one there"),
    ("WF_SUM(ARRAY[x], ARRAY[t], ARRAY[t], ARRAY['ASC'], ARRAY['LAST'], 'ROWS', s)", EVERY, "WINDOW-FRAME-NOT-VALID",
     "SUM() frame bound that is no literal word is not one of UNBOUNDED PRECEDING"),
    ("MIN_BY(x, t) OVER (ORDER BY t)", (L.DATAFUSION, L.BIGQUERY), "WINDOW-FUNCTION-NOT-SUPPORTED",
     "MIN_BY() has no window form for LanguageEnum."),
    ("LAG(x) OVER (PARTITION BY t)", (L.BIGQUERY,), "WINDOW-ORDER-BY-REQUIRED",
     "LAG() needs an ORDER BY in its window for LanguageEnum.BIGQUERY"),
    ("SUM(x) OVER (ROWS 1 PRECEDING)", (L.BIGQUERY,), "WINDOW-ORDER-BY-REQUIRED",
     "SUM() needs an ORDER BY for a frame that is not the whole partition"),
    ("COUNT_DISTINCT(x) OVER (ORDER BY t)", (L.BIGQUERY,), "WINDOW-FUNCTION-NOT-SUPPORTED",
     "COUNT_DISTINCT() counts distinct values only over whole partitions"),
    ("SUM(x) OVER (ORDER BY t, x RANGE 1 PRECEDING)", (L.BIGQUERY,), "WINDOW-FRAME-NOT-SUPPORTED",
     "frame RANGE with an offset needs exactly one numeric ORDER BY key"),
    ("SUM(x) OVER (ORDER BY s RANGE 1 PRECEDING)", (L.BIGQUERY,), "WINDOW-FRAME-NOT-SUPPORTED",
     "frame RANGE with an offset needs exactly one numeric ORDER BY key"),
    ("SUM(x) OVER (ORDER BY t RANGE BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)", (L.BIGQUERY,),
     "WINDOW-FRAME-NOT-SUPPORTED", "needs NULLS FIRST for an ascending key, NULLS LAST for a descending one"),
]


@pytest.mark.parametrize("call, dialects, code, message", REFUSED, ids=[r[0][:40] for r in REFUSED])
def test_calls_refused_with_a_located_code(call, dialects, code, message):
    for language in dialects:
        with pytest.raises(UserException) as caught:
            answer(over_rows(call), language)
        assert caught.value.code == code and message in caught.value.message, (language, caught.value.message)
        assert caught.value.location, language


def test_the_forms_refused_elsewhere_translate_where_the_dialect_has_them():
    for call, languages in (("MIN_BY(x, t) OVER (ORDER BY t)", (L.DUCKDB, L.TRINO)),
                            ("SUM(x) OVER (ORDER BY t RANGE BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)",
                             (L.DUCKDB, L.TRINO, L.DATAFUSION)),
                            ("SUM(x) OVER (ORDER BY t NULLS FIRST RANGE BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)",
                             EVERY),
                            ("COUNT_DISTINCT(x) OVER (PARTITION BY t)", EVERY)):
        for language in languages:
            assert "OVER (" in answer(over_rows(call), language)["query_sql"], (call, language)


# call, Olvex type of the result: by the entry's name, from the first argument
TYPES = [("RANK() OVER (ORDER BY t)", "BIGINT"), ("DENSE_RANK() OVER (ORDER BY t)", "BIGINT"),
         ("PERCENT_RANK() OVER (ORDER BY t)", "DOUBLE"), ("AVG(x) OVER ()", "DOUBLE"), ("SUM(x) OVER ()", "BIGINT"),
         ("LAG(s, 1, 'none') OVER (ORDER BY t)", "VARCHAR"), ("ARRAY_AGG(s) OVER ()", "ARRAY<VARCHAR>"),
         ("ARBITRARY(s) OVER ()", "VARCHAR"), ("COUNT_IF(x > 0) OVER ()", "BIGINT"), ("CORR(x, t) OVER ()", "DOUBLE"),
         ("MAX_BY(s, t) OVER ()", "VARCHAR")]


@pytest.mark.parametrize("call, type_", TYPES, ids=[t[0] for t in TYPES])
def test_calls_are_typed_by_the_entry_name(call, type_):
    outputs = dict(answer(over_rows(call), L.DUCKDB)["query_outputs"])
    assert outputs["R"] == type_


def test_sum_of_bigint_values_stays_a_bigint_on_duckdb():
    # DuckDB sums BIGINT values as HUGEINT.
    sql = answer(over_rows("SUM(x) OVER ()"), L.DUCKDB)["query_sql"]
    assert duckdb_rows(f'SELECT typeof("R") FROM ({sql.split(";")[0]}) AS q') == [("BIGINT",)]
