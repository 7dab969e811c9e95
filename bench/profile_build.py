#!/usr/bin/env python3
"""Runs the build stage of a translation request in a loop, for a profiler
to look at: `get_feature_details_from_antlr_actions(actions, {})`, action
records to the request's local features.

The text is the benchmark's wide(N) or deep(N), parsed once; the whole
stages are run twice first, so that the parser's tables and the thread's
kept ids are warm. Each build's result is dropped outside its timing, as
the benchmark keeps it past the stage. Ends with
os._exit(0), so that the interpreter's teardown stays out of the profile.

    valgrind --tool=callgrind --toggle-collect='velmora::get_feature_details_from_antlr_actions*' \\
        .venv/bin/python bench/profile_build.py wide 1000 2
    taskset -c K .venv/bin/python bench/profile_build.py deep 10000 7 --print

Instructions per build: the difference of two runs of different loop
counts, divided by the difference of the counts. --print shows the best
and the median time per feature.
"""
import argparse
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench_translate as bt  # noqa: E402

from velmora._engine.components.parser import syntax_bridge as sb  # noqa: E402
from velmora._engine.components.parser.antlr.models import ParserOpts  # noqa: E402
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore  # noqa: E402
from velmora._engine.components.translator import antlr  # noqa: E402
from build_report import describe_build


def main():
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shape", choices=["wide", "deep"])
    parser.add_argument("size", type=int)
    parser.add_argument("loops", type=int)
    parser.add_argument("--print", action="store_true", dest="show")
    args = parser.parse_args()
    bt.prepare_process()
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")
    olvex, _, selected = getattr(bt, args.shape)(args.size)
    for _ in range(2):
        bt.in_request(store, lambda: bt.stages(olvex, selected))
    actions = bt.in_request(store, lambda: sb.parse_actions(olvex, ParserOpts(debug=False)).unwrap())
    times = []

    def build():
        start = time.perf_counter()
        details = antlr.get_feature_details_from_antlr_actions(actions, {})
        times.append(time.perf_counter() - start)
        return details

    for _ in range(args.loops):
        bt.in_request(store, build)
    if args.show:
        print(f"{args.shape} {args.size}: best {min(times) / args.size * 1e6:.2f} us/feature, "
              f"median {statistics.median(times) / args.size * 1e6:.2f}")
        sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
