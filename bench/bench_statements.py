#!/usr/bin/env python3
"""Cost of one request per statement, and SQL bytes per feature.

First table: one request of N statements (N = 10, 100, 1,000, 2,000), each
size in a process of its own, warmed by a request of one statement, so that
neither the other sizes nor the parser's first-use tables weigh on it. Two
shapes:
- same: N times `SELECT 1`;
- own: statement i defines a feature of its own and selects a feature over it
  (`WITH a_i := i SELECT a_i + 1 AS s_i`).
For each it gives the time of the request per statement, the peak growth of
the resident set per statement, the growth of the resident set once the
response is dropped and the context reset (what the allocator keeps of the
peak for later requests), and, around a second request of the same size (the
first filled the caches the process keeps, each of a bounded size), the bytes
the allocator holds in use before it and after it (as mallinfo2 counts them,
so that pages the allocator keeps for later do not count). Targets: time and peak per statement at 2,000
within 2x of those at 10; the memory in use after the request back at its
level before.

Second table: the SQL of a fan-in chain `f_i := f_{i-1} + f_{i-2} * f_{i-3}`
(three values first, the last feature selected) from 10 to 10,000 features:
SQL bytes per feature, target within 2x of that at 10.

    .venv/bin/python bench/bench_statements.py [--sizes 10 100 1000 2000] [--chain 10 100 1000 10000]
"""
import argparse
import ctypes
import gc
import importlib
import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from bench_support import in_request, resident_kib
from build_report import describe_build


def prepare_process():
    from velmora._engine.components.translator import functions as catalogue
    from velmora._engine.components.translator.functions._declared import catalogue_modules
    for module in catalogue_modules():
        importlib.import_module(f"{catalogue.__name__}.{module}")
    # Only warnings, as the command line runs: an info line per request
    # would print the whole query text and time the printing.
    from velmora.cli import quiet_logs
    quiet_logs(debug=False)
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 100000))


def statements(shape, n):
    if shape == "same":
        return "; ".join(["SELECT 1"] * n)
    return "; ".join(f"WITH a{i} := {i} SELECT a{i} + 1 AS s{i}" for i in range(n))


def fan_in_chain(n):
    """f0..f2 are values; each later feature reads the three before it."""
    defs = [f"f{i} := {i + 1}" for i in range(min(n, 3))]
    defs += [f"f{i} := f{i - 1} + f{i - 2} * f{i - 3}" for i in range(3, n)]
    return "WITH " + ", ".join(defs) + f" SELECT f{n - 1}"


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


def bytes_in_use():
    """Bytes the C allocator has handed out and not got back (glibc), or None."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except AttributeError:
        return None
    mallinfo2.restype = _MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def probe(shape, n):
    """One request of the shape and size in this process: seconds, the peak
    growth of the resident set and its growth afterwards; then the bytes in
    use before and after a second one; as JSON."""
    prepare_process()
    from velmora._engine.components.orchestrator import query_vl_helper
    from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
    from velmora._engine.shared.enums import LanguageEnum

    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")

    def request(text):
        return in_request(store, lambda: query_vl_helper(text, LanguageEnum.DUCKDB, reference="default"))

    warm = statements(shape, 1)
    for _ in range(3):
        request(warm)
    gc.collect()
    text = statements(shape, n)
    # The peak is counted from here: the resident set's high mark is reset.
    Path("/proc/self/clear_refs").write_text("5")
    start, _ = resident_kib()
    started = time.perf_counter()
    response = request(text)
    seconds = time.perf_counter() - started
    sql = sum(1 for name in response["data"]["default"] if name.startswith("query_sql"))
    del response
    _, peak = resident_kib()
    gc.collect()
    resident_after, _ = resident_kib()
    # The bytes in use around a second request of the same size: the first
    # filled the caches the process keeps (each of a bounded size), so what
    # stays in use now is what a request leaves behind.
    before = bytes_in_use()
    request(text)
    gc.collect()
    after = bytes_in_use()
    store.close()
    folder.cleanup()
    print(json.dumps({"seconds": seconds, "peak_bytes": (peak - start) * 1024, "before": before, "after": after,
                      "resident_growth": (resident_after - start) * 1024, "answers": sql}))


def statement_table(sizes):
    print(f"{'shape':5} {'N':>6} {'request':>10} {'ms/stmt':>8} {'peak MB':>8} {'KB/stmt':>8} "
          f"{'in use before':>14} {'after':>8} {'RSS kept':>8}")
    for shape in ("same", "own"):
        smallest = None
        for n in sizes:
            out = subprocess.run([sys.executable, __file__, "--probe", shape, str(n)], capture_output=True, text=True)
            if out.returncode != 0:
                last = (out.stderr.strip().splitlines() or ["?"])[-1]
                print(f"{shape:5} {n:>6} failed: {last[:100]}")
                continue
            r = json.loads(out.stdout.strip().splitlines()[-1])
            if r["answers"] != n:
                print(f"{shape:5} {n:>6} gave {r['answers']} answers, not {n}")
                continue
            per_time, per_peak = r["seconds"] / n, r["peak_bytes"] / n
            smallest = smallest or (per_time, max(per_peak, 1.0))
            in_use = (f"{r['before'] / 1e6:>11.1f} MB {r['after'] / 1e6:>5.1f} MB" if r["before"] is not None
                      else f"{'-':>14} {'-':>8}") + f" {r['resident_growth'] / 1e6:>5.1f} MB"
            print(f"{shape:5} {n:>6} {r['seconds'] * 1e3:>8.1f}ms {per_time * 1e3:>8.3f} {r['peak_bytes'] / 1e6:>8.1f} "
                  f"{per_peak / 1e3:>8.1f} {in_use}   x{per_time / smallest[0]:.2f} time, "
                  f"x{per_peak / smallest[1]:.2f} peak per statement")
    print("ms/stmt, KB/stmt = request time and peak growth of the resident set per statement "
          "(target: at the largest size within 2x of the smallest);")
    print("in use = bytes the allocator holds for the process before a second request of the size and after its "
          "response is dropped and the context reset (target: back at its level);")
    print("RSS kept = growth of the resident set from before the request to after it")


def chain_table(sizes):
    prepare_process()
    from velmora._engine.components.orchestrator import query_vl_helper
    from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
    from velmora._engine.shared.enums import LanguageEnum

    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")
    print()
    print(f"{'chain':6} {'N':>6} {'text KB':>8} {'SQL KB':>9} {'B/feature':>10} {'vs smallest':>11} {'seconds':>8}")
    smallest = None
    for n in sizes:
        text = fan_in_chain(n)
        started = time.perf_counter()
        try:
            response = in_request(store, lambda: query_vl_helper(text, LanguageEnum.DUCKDB, reference="default"))
        except Exception as error:  # noqa: BLE001 - a refused size is reported, the run goes on
            print(f"{'fan-in':6} {n:>6} refused: {getattr(error, 'code', type(error).__name__)}")
            continue
        seconds = time.perf_counter() - started
        sql = response["data"]["default"]["query_sql"]
        del response
        per = len(sql.encode()) / n
        smallest = smallest or per
        print(f"{'fan-in':6} {n:>6} {len(text) / 1e3:>8.1f} {len(sql) / 1e3:>9.1f} {per:>10.0f} "
              f"{per / smallest:>10.2f}x {seconds:>8.2f}")
    print("B/feature = bytes of SQL per feature (target: within 2x of the smallest size)")
    store.close()
    folder.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000, 2000])
    parser.add_argument("--chain", type=int, nargs="+", default=[10, 100, 1000, 10000])
    parser.add_argument("--probe", nargs=2, metavar=("SHAPE", "N"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.probe:
        return probe(args.probe[0], int(args.probe[1]))
    print(describe_build())
    statement_table(args.sizes)
    chain_table(args.chain)


if __name__ == "__main__":
    main()
