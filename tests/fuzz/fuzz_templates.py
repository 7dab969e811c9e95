"""The long run of the template fuzzer: random templates of the supported
subset, rendered by the engine and by Jinja2, compared seed by seed (output,
or error kind where Jinja2 fails). Prints every mismatching seed with its
template and both results, and exits non-zero when there is one.

    .venv/bin/python tests/fuzz/fuzz_templates.py [--seeds 100000] [--first 0] [--size 40]

A seed reproduces its case anywhere: `template_fuzz.make_case(seed, size)`.
"""

import argparse
import logging
import sys
import time
import warnings
from pathlib import Path

import structlog

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python" / "shared" / "templates"))

import template_fuzz  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seeds", type=int, default=100_000, help="how many seeds to try")
    parser.add_argument("--first", type=int, default=0, help="the first seed")
    parser.add_argument("--size", type=int, default=40, help="the most statements of one template")
    args = parser.parse_args()
    # The engine logs every failed rendering; most generated templates fail.
    structlog.configure(wrapper_class=structlog.make_filtering_bound_logger(logging.CRITICAL))
    warnings.simplefilter("ignore", SyntaxWarning)
    started, mismatches = time.monotonic(), 0
    for done, seed in enumerate(range(args.first, args.first + args.seeds), 1):
        mismatch = template_fuzz.check_seed(seed, args.size)
        if mismatch:
            mismatches += 1
            print(mismatch, flush=True)
        if done % 10_000 == 0:
            print(f"... {done} seeds, {mismatches} mismatches, {time.monotonic() - started:.0f}s", flush=True)
    print(f"{args.seeds} seeds from {args.first} (size {args.size}): {mismatches} mismatches")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
