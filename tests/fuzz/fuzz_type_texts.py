"""Longer run of the type-text fuzz test: random type texts, generated and damaged.

    .venv/bin/python tests/fuzz/fuzz_type_texts.py [--seeds 1-20] [--count 50000]

Each seed checks `count` generated texts (each must read as the type it stands
for) and as many damaged copies (each must read back or be refused with
"INVALID-TYPE-TEXT"). A failing case stops the run with its text.
"""

import argparse
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "datamodel"))

import type_text_fuzz  # noqa: E402


def seed_range(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=seed_range, default=seed_range("1-20"), help="a seed or a range such as 1-20")
    parser.add_argument("--count", type=int, default=50000, help="generated texts per seed")
    args = parser.parse_args()
    for seed in args.seeds:
        started = time.perf_counter()
        read, refused = type_text_fuzz.run(seed, args.count)
        print(f"seed {seed}: {read} damaged texts read back, {refused} refused ({time.perf_counter() - started:.1f}s)")


if __name__ == "__main__":
    main()
