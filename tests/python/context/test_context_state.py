import asyncio
import threading

import pytest
import structlog

from velmora._engine.components.parser import syntax_policy
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.user_context_state import cv_user_context


class Connection:
    def __init__(self, error=None):
        self.error = error
        self.closes = 0

    def close(self):
        self.closes += 1
        if self.error is not None:
            raise self.error


def in_fresh_context(fn):
    import contextvars

    return contextvars.Context().run(fn)


def test_identity_variable_is_shared_with_user_context_module():
    assert cs.cv_user_context is cv_user_context
    assert cv_user_context.name == "cv_user_context"


def test_scopes_nest_restore_on_error_and_enter_once():
    def body():
        a, b = object(), object()
        with cs.registry_store_scope(a) as entered:
            assert entered is None
            with pytest.raises(KeyError, match="boom"):
                with cs.registry_store_scope(b):
                    assert cs.get_registry_store() is b
                    raise KeyError("boom")
            assert cs.get_registry_store() is a
        assert cs.get_registry_store() is None

        session = {"host": "session"}
        scope = cs.registry_sql_session_scope(session)
        with scope:
            # The host's own object comes back, not a copy.
            assert cs.get_registry_sql_session() is session
        with pytest.raises(RuntimeError):
            with scope:
                pass
        assert cs.get_registry_sql_session() is None

    in_fresh_context(body)


def test_scope_left_in_another_task_fails_and_keeps_binding():
    async def main():
        store = object()
        scope = cs.registry_store_scope(store)
        scope.__enter__()

        async def leave():
            with pytest.raises(ValueError):
                scope.__exit__(None, None, None)

        await asyncio.create_task(leave())
        assert cs.get_registry_store() is store

    in_fresh_context(lambda: asyncio.run(main()))


def test_concurrent_tasks_each_see_their_own_bindings():
    async def request(name, gate_in, gate_out, seen):
        with cs.registry_store_scope(name):
            cs.set_output_data_stack(name)
            gate_in.set()
            await gate_out.wait()
            seen[name] = (cs.get_registry_store(), cs.get_current_reference())

    async def main():
        seen = {}
        a_in, b_in, go = asyncio.Event(), asyncio.Event(), asyncio.Event()
        ta = asyncio.create_task(request("a", a_in, go, seen))
        tb = asyncio.create_task(request("b", b_in, go, seen))
        await a_in.wait()
        await b_in.wait()
        go.set()
        await asyncio.gather(ta, tb)
        return seen

    seen = in_fresh_context(lambda: asyncio.run(main()))
    assert seen == {"a": ("a", "a"), "b": ("b", "b")}


def test_threads_start_from_defaults_and_keep_their_own_state():
    def body():
        cs.cv_debug_mode.set(True)
        cs.set_output_data_stack("default")
        seen = {}

        def worker():
            seen["debug"] = cs.cv_debug_mode.get()
            seen["stack"] = cs.get_output_data_stack()
            seen["calls"] = cs.cv_call_stack.get()
            cs.set_output_data_stack("worker")

        t = threading.Thread(target=worker)
        t.start()
        t.join()
        assert seen["debug"] is False and seen["stack"] is None
        # One default call-stack list for the whole process.
        assert seen["calls"] is cs.cv_call_stack.get()
        assert cs.get_current_reference() == "default"

    in_fresh_context(body)


def test_tasks_share_a_non_empty_bases_map_but_not_levels():
    class LocalFeatures:
        pass

    async def child(base):
        cs.set_output_data_stack("child")
        cs.set_local_features_base(base)

    async def main():
        parent = LocalFeatures()
        cs.set_output_data_stack("default")
        cs.set_local_features_base(parent)
        other = LocalFeatures()
        await asyncio.create_task(child(other))
        assert cs.get_current_reference() == "default"
        assert cs.get_local_features_base() is parent
        cs.set_output_data_stack("child")
        assert cs.get_local_features_base() is other

    in_fresh_context(lambda: asyncio.run(main()))


def test_a_bases_map_the_host_binds_is_changed_in_place():
    from velmora._engine.datamodel.expr_and_features.classes import LocalFeatures

    def body():
        base, other = LocalFeatures(), LocalFeatures()
        bound = {"elsewhere": other}
        cs.cv_local_features_bases.set(bound)
        cs.set_output_data_stack("default")
        cs.set_local_features_base(base)
        assert list(bound) == ["elsewhere", "default"] and bound["default"] is base
        assert cs.get_local_features_base() is base and cs.cv_local_features_bases.get() is bound

    in_fresh_context(body)


def test_reset_keeps_store_closes_connection_and_unbinds_the_rest():
    def body():
        store, conn = object(), Connection()
        with cs.registry_store_scope(store):
            cv_user_context.set("someone")
            cs.cv_debug_mode.set(True)
            cs.cv_local_function_registry.set({"f": 1})
            calls = cs.cv_call_stack.get()
            syntax_policy.cv_syntax_policy.set("collector")
            cs.cv_duckdb_connection.set(conn)
            cs.set_output_data_stack("default")
            with structlog.testing.capture_logs() as logs:
                cs.reset_context_state()
            assert logs == []
            assert cs.get_registry_store() is store
            assert conn.closes == 1 and cs.cv_duckdb_connection.get() is None
            assert cs.cv_debug_mode.get() is False
            assert cs.cv_local_function_registry.get() is None
            assert cs.cv_call_stack.get() == [] and cs.cv_call_stack.get() is not calls
            # The host appends to the list that the reset bound.
            cs.cv_call_stack.get().append("frame")
            assert cs.cv_call_stack.get() == ["frame"]
            assert cs.get_output_data_stack() == [] and cs.get_current_reference() == ""
            assert syntax_policy.cv_syntax_policy.get() is None
            with pytest.raises(ApplicationException) as err:
                cs.get_current_identity_required()
            assert (err.value.code, err.value.message) == ("UNAUTHORIZED", "User context is required but not set")

    in_fresh_context(body)


def test_failing_close_is_logged_at_debug_but_an_interrupt_passes():
    def body():
        conn = Connection(OSError("gone"))
        cs.cv_duckdb_connection.set(conn)
        with structlog.testing.capture_logs() as logs:
            cs.reset_context_state()
        assert logs == [{"event": "Failed to close DuckDB connection during context reset", "log_level": "debug"}]
        assert cs.cv_duckdb_connection.get() is None

        cs.cv_duckdb_connection.set(Connection(KeyboardInterrupt()))
        with pytest.raises(KeyboardInterrupt):
            cs.reset_context_state()

    in_fresh_context(body)


def test_reset_looks_up_the_strict_syntax_reset_at_each_call(monkeypatch):
    def body():
        conn = Connection()
        cs.cv_duckdb_connection.set(conn)
        cs.cv_debug_mode.set(True)

        monkeypatch.delattr(syntax_policy, "reset_syntax_policy_collector")
        with pytest.raises(AttributeError):
            cs.reset_context_state()
        assert cs.cv_debug_mode.get() is True  # nothing changed

        def failing():
            raise RuntimeError("collector")

        monkeypatch.setattr(syntax_policy, "reset_syntax_policy_collector", failing, raising=False)
        with pytest.raises(RuntimeError, match="collector"):
            cs.reset_context_state()
        assert cs.cv_debug_mode.get() is False  # earlier steps done
        assert conn.closes == 0 and cs.cv_duckdb_connection.get() is conn

    in_fresh_context(body)


def test_levels_bases_and_type_checks():
    class LocalFeatures:
        pass

    def body():
        cs.set_output_data_stack("default")
        before = cs.get_output_data_stack()
        cs.set_output_data_stack("eval_const_rewrite")
        assert cs.get_current_reference() == "default.eval_const_rewrite"
        cs.pop_output_data_stack()
        assert cs.get_current_reference("eval_const_rewrite") == "default.eval_const_rewrite"
        assert cs.get_output_data_stack() == ["default"] == before
        base = LocalFeatures()
        cs.set_local_features_base(base)
        assert cs.get_local_features_base() is base
        for bad in (lambda: cs.set_output_data_stack(1), lambda: cs.get_current_reference(2)):
            with pytest.raises(TypeError):
                bad()
        cs.cv_output_data_stack.set("not a list")
        with pytest.raises(TypeError):
            cs.get_current_reference()
        cs.cv_output_data_stack.set(None)
        cs.pop_output_data_stack()
        assert cs.get_output_data_stack() is None

    in_fresh_context(body)
