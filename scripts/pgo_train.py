#!/usr/bin/env python3
"""Runs the engine's native modules over a training corpus, so that a build
made with profile counting records where the engine spends its time.

The set-up script runs it once between the counting build and the optimised
build (see scripts/setup.sh). The corpus is what the engine is used for: the
end-to-end cases in every dialect, the benchmark shapes (wide and deep SELECTs,
the parse corpus, the template renderings), statement kinds that change and
read the registry, and texts that are refused. Every answer is thrown away;
a refusal is part of the training, a crash of the process is not.

    .venv/bin/python scripts/pgo_train.py
"""
import contextlib
import importlib
import io
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
sys.setrecursionlimit(max(sys.getrecursionlimit(), 100000))

import bench_parse  # noqa: E402
import bench_templates  # noqa: E402
import bench_translate  # noqa: E402

from velmora._engine.components.orchestrator import query_vl_helper  # noqa: E402
from velmora._engine.components.parser import syntax_bridge  # noqa: E402
from velmora._engine.components.parser.antlr.models import ParserOpts  # noqa: E402
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore  # noqa: E402
from velmora._engine.components.translator import functions as catalogue  # noqa: E402
from velmora._engine.components.translator.functions._declared import catalogue_modules  # noqa: E402
from velmora._engine.shared.enums import LanguageEnum  # noqa: E402

DIALECTS = [LanguageEnum.DUCKDB, LanguageEnum.TRINO, LanguageEnum.BIGQUERY, LanguageEnum.DATAFUSION]

# Statements around the registry and texts the engine refuses: their roads
# are short, but every request meets some of them.
REGISTRY_TEXTS = [
    "CREATE FEATURES AS SELECT price := INPUT(DOUBLE), qty := INPUT(BIGINT), total := price * qty",
    "SELECT total FOR price := BIND_VALUES(ARRAY[1.5, 2.0]), qty := BIND_VALUES(ARRAY[2, 3])",
    "DESCRIBE total",
    "EXPLAIN SELECT total + 1",
    "SHOW FEATURES",
    "DROP FEATURE qty",
    "SELECT",
    "SELECT 1 +",
    "SELECT unknown_feature",
    "WITH a := 1, a := 2 SELECT a",
]


def ask(store, text, dialect, **options):
    try:
        bench_translate.in_request(store, lambda: query_vl_helper(text, dialect, reference="default", **options))
    except Exception:  # noqa: BLE001 - refusals are part of the corpus
        pass


def train_templates(budget=0.02):
    """The template benchmark's renderings, each run for a short while and
    once: the counts, not the figures, are wanted."""
    saved = bench_templates.BUDGET, bench_templates.REPEATS
    bench_templates.BUDGET, bench_templates.REPEATS = budget, 1
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            bench_templates.main()
    finally:
        bench_templates.BUDGET, bench_templates.REPEATS = saved


def main():
    start = time.perf_counter()
    for module in catalogue_modules():
        importlib.import_module(f"{catalogue.__name__}.{module}")
    from velmora.cli import quiet_logs

    quiet_logs(debug=False)
    folder = tempfile.TemporaryDirectory()
    store = SQLiteRegistryStore(Path(folder.name) / "registry.db")

    cases = sorted((ROOT / "tests" / "cases").glob("*.olvex"))
    for _ in range(3):
        for case in cases:
            text = case.read_text()
            for dialect in DIALECTS:
                ask(store, text, dialect)
        for text in REGISTRY_TEXTS:
            ask(store, text, LanguageEnum.DUCKDB)
    for make in (bench_translate.wide, bench_translate.deep):
        for n in (1, 10, 100, 1000):
            olvex = make(n)[0]
            for _ in range(max(2, 200 // n)):
                ask(store, olvex, LanguageEnum.DUCKDB)
            ask(store, olvex, LanguageEnum.TRINO)
    for n in (10, 100, 1000):
        text = bench_parse.corpus(n)
        for _ in range(2):
            syntax_bridge.parse_actions(text, ParserOpts(debug=False))

    train_templates()

    store.close()
    folder.cleanup()
    print(f"[setup] trained the profile in {time.perf_counter() - start:.0f} s")


if __name__ == "__main__":
    main()
