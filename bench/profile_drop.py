#!/usr/bin/env python3
"""The caller's drop of a response, for a profiler to look at, and timed.

Runs the benchmark's wide(N) request (or deep(N), with a third argument
`deep`) through `query_vl_helper` (DuckDB) `loops` times, each response
dropped as the benchmark's caller drops it. Under callgrind only the drops
are counted: start it with collection off, and the script turns it on around
each `del` (a toggle built with `cc` from valgrind's header, a no-op outside
valgrind):

    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/tmp/drop.cg \\
        .venv/bin/python bench/profile_drop.py 1000 3 [deep]

"Collected" is then the instructions of `loops` drops. Outside valgrind it
prints the best and median wall time of a drop, and what the response's
outputs are, by type, so that a change to what a response holds shows.

    .venv/bin/python bench/profile_drop.py 10000 5

It ends with the peak growth of the resident set over the timed loop: the
requests run back to back, so a response still being freed while the next
request runs shows there.
"""
import collections
import ctypes
import gc
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench_translate as bt  # noqa: E402

from velmora._engine import _core  # noqa: E402
from velmora._engine.components.orchestrator import query_vl_helper  # noqa: E402
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore  # noqa: E402
from velmora._engine.shared.enums import LanguageEnum  # noqa: E402
from bench_support import resident_kib  # noqa: E402
from build_report import describe_build  # noqa: E402

TOGGLE = """#include <valgrind/callgrind.h>
void velmora_collect_toggle(void) { CALLGRIND_TOGGLE_COLLECT; }
"""


def collect_toggle(folder):
    """callgrind's collection toggle as a function, or a no-op without a C
    compiler or valgrind's header."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None or not Path("/usr/include/valgrind/callgrind.h").exists():
        return lambda: None
    source = Path(folder) / "toggle.c"
    source.write_text(TOGGLE)
    library = Path(folder) / "toggle.so"
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(library), str(source)], check=True)
    return ctypes.CDLL(str(library)).velmora_collect_toggle


def outputs_by_type(response):
    """The outputs of every level of the response, counted by type name."""
    counts = collections.Counter()
    for level in response["data"].values():
        if isinstance(level, dict):
            for value in dict.values(level):
                counts[type(value).__name__] += 1
    return counts


def main():
    print(describe_build())
    size, loops = int(sys.argv[1]), int(sys.argv[2])
    shape = bt.deep if len(sys.argv) > 3 and sys.argv[3] == "deep" else bt.wide
    bt.prepare_process()
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")
    toggle = collect_toggle(folder.name)
    olvex, _, selected = shape(size)
    for _ in range(2):
        bt.in_request(store, lambda: bt.stages(olvex, selected))
    first = bt.in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default"))
    print("outputs:", ", ".join(f"{name} {n}" for name, n in sorted(outputs_by_type(first).items())))
    del first
    # Its freeing, where a build frees elsewhere, is over before the loop starts.
    getattr(_core.shared, "_wait_for_releases", lambda: None)()
    drops = []
    Path("/proc/self/clear_refs").write_text("5")
    start_kib, _ = resident_kib()
    gc.disable()
    for _ in range(loops):
        result = bt.in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default"))
        start = time.perf_counter()
        toggle()
        del result
        toggle()
        drops.append(time.perf_counter() - start)
    gc.enable()
    _, peak_kib = resident_kib()
    print(f"{shape.__name__} {size}: drop best {min(drops) * 1e3:.1f} ms, median {statistics.median(drops) * 1e3:.1f} ms"
          f" over {loops}; peak growth over the loop {(peak_kib - start_kib) / 1024:.0f} MB")
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
