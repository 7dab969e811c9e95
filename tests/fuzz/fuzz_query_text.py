"""Longer run of the query-text comparison: the native utilities against their
step-by-step transcription with `re`, on random texts.

    .venv/bin/python tests/fuzz/fuzz_query_text.py [--seeds 1-20] [--count 20000] [--length 80]

A disagreement stops the run with the function, the text and both results.
"""

import argparse
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "parser"))

import query_text_reference as reference  # noqa: E402
from velmora._engine.components.parser import utils  # noqa: E402

FUNCTIONS = ["clean_query", "strip_sql_comments", "remove_unnecessary_parentheses", "remove_enclosing_parentheses"]


def seed_range(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=seed_range, default=seed_range("1-20"), help="a seed or a range such as 1-20")
    parser.add_argument("--count", type=int, default=20000, help="texts per seed")
    parser.add_argument("--length", type=int, default=80, help="most pieces per text")
    args = parser.parse_args()
    for seed in args.seeds:
        started = time.perf_counter()
        for text in reference.random_texts(seed, args.count, args.length):
            for name in FUNCTIONS:
                native, expected = getattr(utils, name)(text), getattr(reference, name)(text)
                if native != expected:
                    sys.exit(f"{name}({text!r}):\n  native   {native!r}\n  expected {expected!r}")
        print(f"seed {seed}: {args.count} texts agree ({time.perf_counter() - started:.1f}s)")


if __name__ == "__main__":
    main()
