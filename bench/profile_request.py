#!/usr/bin/env python3
"""Runs one translation request in a loop, for a profiler to look at.

The request is the benchmark's wide(N) text (or deep(N), with a third
argument `deep`) through `query_vl_helper` (DuckDB), made as the benchmark
makes it. The stages are run a few times
first, so that the parser's prediction tables are warm before the first
request. Ends with os._exit(0), so that the interpreter's teardown stays out
of the profile.

    valgrind --tool=callgrind --toggle-collect='velmora::query_vl_helper*' \\
        .venv/bin/python bench/profile_request.py 1 30 [deep]
    perf record --call-graph dwarf .venv/bin/python bench/profile_request.py 10 2000

Instructions per request: the difference of two runs of different loop
counts, divided by the difference of the counts.
"""
import importlib
import os
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench_translate as bt  # noqa: E402

from velmora._engine.components.orchestrator import query_vl_helper  # noqa: E402
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore  # noqa: E402
from velmora._engine.components.translator import functions as catalogue  # noqa: E402
from velmora._engine.components.translator.functions._declared import catalogue_modules  # noqa: E402
from velmora._engine.shared.enums import LanguageEnum  # noqa: E402
from build_report import describe_build


def main():
    print(describe_build())
    size, loops = int(sys.argv[1]), int(sys.argv[2])
    for module in catalogue_modules():
        importlib.import_module(f"{catalogue.__name__}.{module}")
    from velmora.cli import quiet_logs
    quiet_logs(debug=False)
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")
    shape = bt.deep if len(sys.argv) > 3 and sys.argv[3] == "deep" else bt.wide
    olvex, _, selected = shape(size)
    for _ in range(3):
        bt.in_request(store, lambda: bt.stages(olvex, selected))
    for _ in range(loops):
        bt.in_request(store, lambda: query_vl_helper(olvex, LanguageEnum.DUCKDB, reference="default"))
    os._exit(0)


if __name__ == "__main__":
    main()
