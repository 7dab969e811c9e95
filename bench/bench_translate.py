#!/usr/bin/env python3
"""Translation latency per feature, Olvex text to SQL, against a bare SQL
transpile of the same computation.

For each shape and size it writes one SELECT over generated features:
- wide: N features, each a small expression of mixed operators over one
  value feature, all selected;
- deep: a chain, each feature reading the one before with a mixed operator,
  the last one selected.
It times the whole request through `query_vl_helper` (DuckDB), from the call
to its return (the caller's freeing of the response is shown apart), and the same
road stage by stage: parse (text to action records), build (records to the
request's features), the base container (its rewrites and typing), and the fetch (layering,
rewrites, query assembly and SQL writing). As the yardstick it times
`sqlglot.transpile` (DuckDB to Trino) of the equivalent plain SQL: one derived
column per feature. The request and the transpile run in turns, and each
figure is the best of its runs. Targets: the request with its drop at least
2.5x faster than that bare transpile at every size, and time per feature at
10,000 within 1.5x of that at 100.

A second table gives, per shape and size, the peak memory of one request
(the growth of the resident set over what the process held before it) beside
that of the transpile, and the allocations per feature of each. Each figure
comes from a process of its own, started with a counting allocator
(bench/alloc_count.c, built with `cc` into a temporary folder and preloaded)
and warmed by a request holding each operator of the shapes once, so that
neither the other sizes nor the parser's first-use tables weigh on it.

    .venv/bin/python bench/bench_translate.py [--sizes 1 10 100 1000 10000] [--repeat 5] [--no-memory]
"""
import argparse
import ctypes
import importlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import sqlglot

from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.components.translator import antlr
from velmora._engine.components.translator import functions as catalogue
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.functions._declared import catalogue_modules
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared.enums import LanguageEnum
from bench_support import in_request, resident_kib
from build_report import describe_build

OPS = ["{a} + 3", "{a} * 2", "{a} - 1", "({a} + 1) * 2", "IF({a} > 5, {a}, 0)", "CASE WHEN {a} % 2 = 0 THEN {a} ELSE {a} + 1 END"]


def wide(n):
    """Olvex text, plain SQL and selected names: n features over one value."""
    exprs = [OPS[i % len(OPS)].format(a="v") for i in range(n)]
    olvex = "WITH v := 7, " + ", ".join(f"f{i} := {e}" for i, e in enumerate(exprs)) + " SELECT " + ", ".join(
        f"f{i}" for i in range(n))
    sql = "SELECT " + ", ".join(f"{e} AS f{i}" for i, e in enumerate(exprs)) + " FROM (SELECT 7 AS v) AS t"
    return olvex, sql, [f"F{i}" for i in range(n)]


def deep(n):
    """Each feature reads the one before it; the last is selected."""
    exprs = [OPS[i % 4].format(a="v" if i == 0 else f"f{i - 1}") for i in range(n)]
    olvex = "WITH v := 7, " + ", ".join(f"f{i} := {e}" for i, e in enumerate(exprs)) + f" SELECT f{n - 1}"
    # Plain SQL has no column that reads another of the same SELECT: one derived
    # column per feature, each over the table's column, does the same amount of text work.
    sql = "SELECT " + ", ".join(f"{OPS[i % 4].format(a='v')} AS f{i}" for i in range(n)) + " FROM (SELECT 7 AS v) AS t"
    return olvex, sql, [f"F{n - 1}"]


def timed_in_turns(fns, repeat):
    """For each function, the best seconds from the call to its return and
    the best seconds the caller then spends dropping what it returned (a
    request's response holds every step's outputs: freeing them is the
    caller's, after the answer is in). The functions run in turns, one call
    of each per round, so that a slow spell of the machine weighs on all of
    them alike rather than on whichever ran during it."""
    times = [[] for _ in fns]
    drops = [[] for _ in fns]
    for _ in range(repeat):
        for i, fn in enumerate(fns):
            start = time.perf_counter()
            result = fn()
            returned = time.perf_counter()
            del result
            times[i].append(returned - start)
            drops[i].append(time.perf_counter() - returned)
    return [(min(t), min(d)) for t, d in zip(times, drops)]


def stages(olvex, selected):
    """Seconds of parse, build, base container (rewrites and typing) and
    fetch for one text."""
    t0 = time.perf_counter()
    actions = sb.parse_actions(olvex, ParserOpts(debug=False)).unwrap()
    t1 = time.perf_counter()
    details = antlr.get_feature_details_from_antlr_actions(actions, {})
    lf = details.local_features
    t2 = time.perf_counter()
    lf.compute_local_features_base(LanguageEnum.DUCKDB)
    t3 = time.perf_counter()
    fetch_sql_query(QueryAttributes(select=[Expression.Identifier(n) for n in selected]), lf.clone(),
                    language=LanguageEnum.DUCKDB, reference="bench")
    t4 = time.perf_counter()
    return {"parse": t1 - t0, "build": t2 - t1, "base": t3 - t2, "fetch": t4 - t3}


SHAPES = {"wide": wide, "deep": deep}


def prepare_process():
    for module in catalogue_modules():
        importlib.import_module(f"{catalogue.__name__}.{module}")
    # Only warnings, as the command line runs: an info line per request
    # would print the whole query text and time the printing.
    from velmora.cli import quiet_logs
    quiet_logs(debug=False)
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 100000))


def probe(what, shape, n):
    """One request (or transpile) of the shape and size, the response
    dropped after it, in a process warmed by the same work on one feature of
    each operator (the parser builds its tables for a construct the first
    time it meets it): the peak growth of the resident set in bytes and the
    allocations."""
    prepare_process()
    count = ctypes.CDLL(None).velmora_allocations
    count.restype = ctypes.c_uint64
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")

    def work(size):
        olvex, sql, _ = SHAPES[shape](size)
        if what == "request":
            return lambda: in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default"))
        return lambda: sqlglot.transpile(sql, read="duckdb", write="trino")

    work(len(OPS))()
    run = work(n)
    # The peak is counted from here: the resident set's high mark is reset.
    Path("/proc/self/clear_refs").write_text("5")
    start, _ = resident_kib()
    before = count()
    result = run()
    del result
    allocations = count() - before
    _, peak = resident_kib()
    store.close()
    folder.cleanup()
    print(json.dumps({"peak_bytes": (peak - start) * 1024, "allocations": allocations}))


def counting_allocator(folder):
    """The counting allocator built into `folder`, or None without a C compiler."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        return None
    library = Path(folder) / "alloc_count.so"
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(library),
                    str(Path(__file__).resolve().parent / "alloc_count.c")], check=True)
    return library


def memory_table(sizes):
    with tempfile.TemporaryDirectory() as folder:
        library = counting_allocator(folder)
        if library is None:
            print("memory: no C compiler for the counting allocator, not measured")
            return
        env = dict(os.environ, LD_PRELOAD=str(library))

        def measured(what, shape, n):
            out = subprocess.run([sys.executable, __file__, "--probe", what, shape, str(n)], env=env,
                                 capture_output=True, text=True)
            if out.returncode != 0:
                return None
            return json.loads(out.stdout.strip().splitlines()[-1])

        print()
        print(f"{'shape':6} {'N':>6} {'request MB':>11} {'sqlglot MB':>11} {'ratio':>6} {'allocs/feat':>12}")
        for shape in SHAPES:
            for n in sizes:
                request, bare = measured("request", shape, n), measured("sqlglot", shape, n)
                if request is None or bare is None:
                    print(f"{shape:6} {n:>6} not measured (the probe failed)")
                    continue
                mb = request["peak_bytes"] / 1e6
                bare_mb = bare["peak_bytes"] / 1e6
                ratio = f"{mb / bare_mb:>6.2f}" if bare_mb > 0 else f"{'-':>6}"
                print(f"{shape:6} {n:>6} {mb:>11.1f} {bare_mb:>11.1f} {ratio} "
                      f"{request['allocations'] / n:>12.0f}")
        print("MB = peak growth of the resident set over what the process held before one request (or transpile) "
              "and the drop of its response;")
        print("ratio = request / sqlglot (targets: <= 200 MB at wide 10,000, <= 1.5 at 1,000); "
              "allocs/feat = the request's allocator calls per feature")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1, 10, 100, 1000, 10000])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--no-memory", action="store_true", help="leave out the memory and allocation table")
    parser.add_argument("--probe", nargs=3, metavar=("WHAT", "SHAPE", "N"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.probe:
        what, shape, n = args.probe
        return probe(what, shape, int(n))

    print(describe_build())
    prepare_process()
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")

    print(f"{'shape':6} {'N':>6} {'request':>10} {'us/feat':>9} {'sqlglot':>10} {'us/feat':>9} {'ratio':>6} {'drop':>9} {'w/ drop':>7}"
          "   split (parse / build / base / fetch)")
    per_feature = {}
    for shape, make in SHAPES.items():
        for n in args.sizes:
            olvex, sql, selected = make(n)
            try:
                in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default"))
            except Exception as error:  # noqa: BLE001 - a refused size is reported, the run goes on
                print(f"{shape:6} {n:>6} refused: {getattr(error, 'code', type(error).__name__)} "
                      f"{getattr(error, 'message', str(error))[:100]}")
                continue
            (request, drop), (bare, _) = timed_in_turns(
                [lambda: in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default")),
                 lambda: sqlglot.transpile(sql, read="duckdb", write="trino")], args.repeat)
            split = [in_request(store, lambda: stages(olvex, selected)) for _ in range(args.repeat)]
            split = {k: statistics.median(s[k] for s in split) for k in split[0]}
            total = sum(split.values()) or 1.0
            per_feature[(shape, n)] = request / n
            print(f"{shape:6} {n:>6} {request * 1e3:>8.1f}ms {request / n * 1e6:>9.1f} {bare * 1e3:>8.1f}ms "
                  f"{bare / n * 1e6:>9.1f} {bare / request:>6.2f} {drop * 1e3:>7.1f}ms {bare / (request + drop):>7.2f}   "
                  + " / ".join(f"{100 * split[k] / total:.0f}%" for k in ("parse", "build", "base", "fetch")))
    for shape in ("wide", "deep"):
        if (shape, 100) in per_feature and (shape, 10000) in per_feature:
            growth = per_feature[(shape, 10000)] / per_feature[(shape, 100)]
            print(f"{shape}: time per feature at 10,000 is {growth:.2f}x that at 100 (target <= 1.5)")
    print("ratio = sqlglot time / request time; request = from the call to its return;")
    print("drop = the caller's freeing of the response afterwards (every step's outputs); "
          "w/ drop = sqlglot time / (request + drop) (target >= 2.5 at every size)")
    store.close()
    folder.cleanup()
    if not args.no_memory:
        memory_table(args.sizes)


if __name__ == "__main__":
    main()
