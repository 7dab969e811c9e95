"""Requests on several threads or tasks at once share nothing: eight threads
translating different queries against one registry file give what one
thread gives doing them in turn."""

import asyncio
import contextvars
from concurrent.futures import ThreadPoolExecutor

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.components.translator import antlr
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

STORED = "CREATE FEATURES AS SELECT VL.SHOP.PRICE := 12, VL.SHOP.QTY := 3, VL.SHOP.TOTAL := VL.SHOP.PRICE * VL.SHOP.QTY"


@pytest.fixture
def registry(tmp_path):
    """A registry file holding the shop's features."""
    path = tmp_path / "registry.db"
    store = SQLiteRegistryStore(path)
    with cs.registry_store_scope(store):
        actions = sb.parse_actions(STORED, ParserOpts(debug=False)).unwrap()
        lf = antlr.get_feature_details_from_antlr_actions(actions, {}).local_features
        lf.set_language(L.DUCKDB)
        lf.infer_attributes(list(lf.keys()), follow_feature_literals=False)
        for name in lf.keys():
            lf[name].dependencies = {"VL.SHOP.PRICE": 1, "VL.SHOP.QTY": 1} if name == "VL.SHOP.TOTAL" else {}
        store.persist_features(lf)
        store.commit()
    store.close()
    return path


def queries():
    return [f"WITH bonus := {n} SELECT VL.SHOP.TOTAL + bonus AS total_{n}, VL.SHOP.QTY * {n} AS qty_{n}"
            for n in range(16)]


def translate(path, query, language):
    """One request in a context of its own, with its own store on the shared file."""

    def run():
        cv_user_context.set(IdentityScope(id=f"user-{hash(query) % 97}", project_id="p1"))
        store = SQLiteRegistryStore(path)
        try:
            with cs.registry_store_scope(store):
                level = outputs(request(query, language))
                return level["query_sql"], level["query_outputs"], cs.get_current_reference()
        finally:
            store.close()
            cs.reset_context_state()

    return contextvars.Context().run(run)


@pytest.mark.parametrize("language", [L.DUCKDB, L.TRINO])
def test_eight_threads_give_what_one_thread_gives(registry, language):
    texts = queries()
    in_turn = [translate(registry, q, language) for q in texts]
    with ThreadPoolExecutor(max_workers=8) as pool:
        at_once = list(pool.map(lambda q: translate(registry, q, language), texts))
    assert at_once == in_turn
    for n, (sql, outs, reference) in enumerate(in_turn):
        assert [name for name, _ in outs] == [f"TOTAL_{n}", f"QTY_{n}"] and reference == ""
    if language == L.DUCKDB:
        for n, (sql, _, _) in enumerate(at_once):
            assert duckdb_rows(sql)[0][-2:] == (36 + n, 3 * n)


def test_asyncio_tasks_keep_their_own_levels_and_outputs():
    async def one(name, query):
        cs.set_output_data_stack("outer_" + name)
        await asyncio.sleep(0)  # the other task runs here
        cs.add_output_data("marker", name)
        await asyncio.sleep(0)
        # Straight to the entry: the levels this task opened stay open.
        response = query_vl_helper(query, L.DUCKDB, reference=name)
        return response["reference"], {level: dict(outs) for level, outs in response["data"].items() if level != "metadata"}

    async def both():
        return await asyncio.gather(one("a", "SELECT 1 AS x"), one("b", "SELECT 2 AS y"))

    (ref_a, data_a), (ref_b, data_b) = asyncio.run(both())
    assert (ref_a, ref_b) == ("outer_a.a", "outer_b.b")
    assert set(data_a) == {"outer_a", "outer_a.a", "outer_a.a.a"} and data_a["outer_a"]["marker"] == "a"
    assert set(data_b) == {"outer_b", "outer_b.b", "outer_b.b.b"} and data_b["outer_b"]["marker"] == "b"
    assert data_a["outer_a.a"]["query_outputs"] == [("X", "BIGINT")]
    assert data_b["outer_b.b"]["query_outputs"] == [("Y", "BIGINT")]


def test_requests_in_contexts_copied_from_one_that_ran_a_request_share_no_outputs():
    # A warm-up request leaves the engine's own output map bound in its
    # context, and every context copied from that one (each asyncio task's)
    # inherits it: the TRANSFORM's nested query of the second request was read
    # back from the first one's outputs, in the first one's dialect.
    query = ("WITH items := ARRAY[ROW(1 AS qty, 2 AS price), ROW(3 AS qty, 4 AS price)] SELECT TRANSFORM(items USING"
             " (SELECT qty * price AS amount ORDER BY amount DESC LIMIT 1) METHOD CORRELATED) AS t")

    def answer(language):
        cv_user_context.set(IdentityScope(id="u", project_id="p1"))
        response = query_vl_helper(query, language, reference="default")
        return outputs(response)["query_sql"], sorted(response["data"])

    alone = contextvars.Context().run(answer, L.TRINO)
    parent = contextvars.Context()
    parent.run(answer, L.DUCKDB)

    async def one():
        return answer(L.TRINO)

    async def tasks():
        return await asyncio.gather(one(), one())

    copied = parent.run(lambda: contextvars.copy_context().run(answer, L.TRINO))
    in_tasks = parent.run(lambda: asyncio.run(tasks()))
    assert copied == alone
    assert in_tasks == [alone, alone]
