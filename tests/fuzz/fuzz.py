"""Longer fuzz runs than the suite's, with fixed seeds and as many cases as asked for.

    .venv/bin/python tests/fuzz/fuzz.py types      [--seeds 1-20] [--count 50000]
    .venv/bin/python tests/fuzz/fuzz.py query-text [--seeds 1-20] [--count 20000] [--length 80]

types: per seed, `count` generated type texts (each must read as the type it
stands for) and as many damaged copies (each must read back as an equal type
or be refused with "INVALID-TYPE-TEXT").
query-text: per seed, `count` random texts of up to `length` pieces; the native
query-text utilities must agree with their step-by-step transcription with `re`.

A failing case stops the run with its text.
"""

import argparse
import sys
import time
from pathlib import Path

SUITE = Path(__file__).resolve().parents[1] / "python"
sys.path[:0] = [str(SUITE / "datamodel"), str(SUITE / "parser")]

import query_text_reference  # noqa: E402
import type_text_fuzz  # noqa: E402
from velmora._engine.components.parser import utils  # noqa: E402

QUERY_TEXT_FUNCTIONS = [
    "clean_query", "strip_sql_comments", "remove_unnecessary_parentheses", "remove_enclosing_parentheses",
]


def fuzz_types(seed, args):
    read, refused = type_text_fuzz.run(seed, args.count)
    return f"{args.count} texts read as generated; damaged: {read} read back, {refused} refused"


def fuzz_query_text(seed, args):
    for text in query_text_reference.random_texts(seed, args.count, args.length):
        for name in QUERY_TEXT_FUNCTIONS:
            native, expected = getattr(utils, name)(text), getattr(query_text_reference, name)(text)
            if native != expected:
                sys.exit(f"{name}({text!r}):\n  native   {native!r}\n  expected {expected!r}")
    return f"{args.count} texts agree"


TARGETS = {"types": (fuzz_types, 50000), "query-text": (fuzz_query_text, 20000)}


def seed_range(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("target", choices=TARGETS)
    parser.add_argument("--seeds", type=seed_range, default=seed_range("1-20"), help="a seed or a range such as 1-20")
    parser.add_argument("--count", type=int, help="cases per seed")
    parser.add_argument("--length", type=int, default=80, help="query-text: most pieces per text")
    args = parser.parse_args()
    run, default_count = TARGETS[args.target]
    args.count = args.count or default_count
    for seed in args.seeds:
        started = time.perf_counter()
        print(f"seed {seed}: {run(seed, args)} ({time.perf_counter() - started:.1f}s)", flush=True)


if __name__ == "__main__":
    main()
