"""Requests in a process short of address space: the parses' stacks are sized
to the parser's depth limits and shared, a long text parses on the caller's
side stack when no thread can be started, and a parse that can have neither
is refused with an engine code. Each case runs in a child process whose
address space is limited with setrlimit."""

import json
import subprocess
import sys
import textwrap

PRELUDE = """
    import contextvars, json, os, resource, sys, threading
    from velmora.cli import load_catalogue
    load_catalogue()
    from velmora._engine.components.orchestrator import query_vl_helper
    from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
    from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
    from velmora._engine.shared.enums import LanguageEnum
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context

    def outcome(text, store=None):
        def inner():
            cv_user_context.set(IdentityScope.local())
            try:
                if store is None:
                    query_vl_helper(text, LanguageEnum.DUCKDB, reference="default")
                else:
                    with registry_store_scope(store):
                        query_vl_helper(text, LanguageEnum.DUCKDB, reference="default")
                return "ok"
            except Exception as error:
                return f"{type(error).__name__} {getattr(error, 'code', '')}".strip()
            finally:
                reset_context_state()
        return contextvars.Context().run(inner)

    def address_space_kb():
        for line in open("/proc/self/status"):
            if line.startswith("VmSize:"):
                return int(line.split()[1])

    def limit_to(extra_mb):
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, ((address_space_kb() << 10) + (extra_mb << 20), hard))

    def unlimited():
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
"""


def run_child(code, tmp_path):
    script = textwrap.dedent(PRELUDE) + textwrap.dedent(code)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600, cwd=tmp_path)
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout.splitlines()[-1])


def test_eight_threads_translate_under_a_3_gb_limit(tmp_path):
    # Each parse reserved a 256 MB stack, per calling thread and per parse
    # thread: under this limit 80 of 160 requests failed with a RuntimeError.
    out = run_child("""
        resource.setrlimit(resource.RLIMIT_AS, (3_000_000 << 10, resource.getrlimit(resource.RLIMIT_AS)[1]))
        results, lock = [], threading.Lock()

        def work(k):
            store = SQLiteRegistryStore(os.path.join(os.getcwd(), f"r{k}.db"))
            for i in range(12):
                got = outcome(f"CREATE OR REPLACE FEATURES IN VL.T{k} AS SELECT A := {i}, B := A + 1", store)
                # A text over 16 KB takes a parse thread rather than a side stack.
                long = f"SELECT {i}" + " " * 20000 + "AS C"
                with lock:
                    results.extend([got, outcome(long)])

        threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
        [t.start() for t in threads]
        [t.join() for t in threads]
        print(json.dumps(sorted(set(results)) + [len(results)]))
    """, tmp_path)
    assert out == ["ok", 192]


def test_a_parse_without_a_thread_runs_on_a_side_stack_and_without_either_is_refused_with_a_code(tmp_path):
    out = run_child("""
        # Over 16 KB, so a parse thread's, yet cheap to parse.
        long = "SELECT 1" + " " * 20000 + "AS A"
        found = {}
        # No stack of 32 MB fits: neither a side stack nor a parse thread. The
        # rest of the request keeps room enough: with less, an allocation of
        # its own failed now and then on a loaded machine.
        limit_to(24)
        found["short, nothing to reuse"] = outcome("SELECT 1 AS A")
        found["long, nothing to reuse"] = outcome(long)
        unlimited()
        found["short, after the limit is lifted"] = outcome("SELECT 1 AS A")
        # That request left a side stack to reuse, which a long text takes
        # when no parse thread can be started.
        limit_to(24)
        found["long, a side stack to reuse"] = outcome(long)
        found["short, a side stack to reuse"] = outcome("SELECT 2 AS B")
        unlimited()
        print(json.dumps(found))
    """, tmp_path)
    assert out == {
        "short, nothing to reuse": "ApplicationException PARSE-THREAD-UNAVAILABLE",
        "long, nothing to reuse": "ApplicationException PARSE-THREAD-UNAVAILABLE",
        "short, after the limit is lifted": "ok",
        "long, a side stack to reuse": "ok",
        "short, a side stack to reuse": "ok",
    }


def test_the_deepest_texts_the_parser_admits_use_a_small_part_of_the_stack(tmp_path):
    # The stacks were sized without a measure: this keeps the margin known.
    out = run_child("""
        import importlib.util, re
        sys.path.insert(0, importlib.util.find_spec("velmora._engine.libs.antlr").submodule_search_locations[0])
        import native_syntax

        def stacks():
            # The mappings of 32 MB (and its guard page) are the parse stacks: {start: resident KB}.
            out, current = {}, None
            for line in open("/proc/self/smaps"):
                m = re.match(r"([0-9a-f]+)-([0-9a-f]+) ", line)
                if m:
                    size = int(m.group(2), 16) - int(m.group(1), 16)
                    current = m.group(1) if (32 << 20) <= size <= (33 << 20) else None
                elif current and line.startswith("Rss:"):
                    out[current] = int(line.split()[1])
            return out

        texts = {
            "parentheses": "SELECT " + "(" * 1997 + "1" + ")" * 1997,
            "NOT": "SELECT " + "NOT " * 9986 + "1",
            "CASE": "SELECT " + "CASE WHEN 1 THEN " * 1426 + "1" + " END" * 1426,
            "types": "SELECT CAST(1 AS " + "ARRAY<" * 9983 + "BIGINT" + ">" * 9983 + ")",
            "subqueries": "SELECT " + "(SELECT " * 907 + "1" + ")" * 907,
            "CASE, faulty": "SELECT " + "CASE WHEN 1 THEN " * 1426 + "1" + " END" * 1425 + " )",
        }
        found, builder = {}, native_syntax.ASTBuilder()
        for name, text in texts.items():
            for padding in ("", " " * 20000):  # on a side stack, then on a parse thread
                result = builder.parse(text + padding, "multiStatement")
                assert not any("nests too deeply" in e.message for e in result.errors), name
        found["stacks"] = len(stacks())
        found["most resident KB"] = max(stacks().values())
        print(json.dumps(found))
    """, tmp_path)
    assert out["stacks"] >= 2
    assert out["most resident KB"] < (32 << 10) // 4
