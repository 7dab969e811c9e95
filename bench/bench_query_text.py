#!/usr/bin/env python3
"""Time and peak memory of the query-text utilities on long texts, and of the type
operations on the deepest type the model allows.

Each text is one pattern repeated up to the size asked for (string literals,
doubled quotes, nested and empty parentheses, line and block comments, raw-data
calls, feature names, blank lines, plain words); every utility runs once on it.
The times should grow in proportion to the size: 10 MB of any pattern takes
well under a few seconds.

    .venv/bin/python bench/bench_query_text.py [--sizes 1 10] [--only literals parens]
"""
import argparse
import resource
import time

from velmora._engine.components.parser.utils import (
    clean_query,
    remove_enclosing_parentheses,
    remove_unnecessary_parentheses,
    strip_sql_comments,
)
from velmora._engine.datamodel.types.Type import ArrayType, RowField, RowType, ScalarType, deserialize_type
from build_report import describe_build

PATTERNS = {
    "literals": lambda n: "'a' " * (n // 4),
    "doubled quotes": lambda n: "SELECT '" + "it''s " * (n // 7) + "'",
    "placeholder texts": lambda n: "'__PRESERVED__0__' __preserved__1__ " * (n // 36),
    "nested parens": lambda n: "(" * (n // 2) + "x" + ")" * (n // 2),
    "empty pairs": lambda n: "(" * (n // 2) + ")" * (n // 2),
    "line comments": lambda n: "-- c\n" * (n // 5),
    "block comments": lambda n: "/* a */" * (n // 7),
    "unclosed blocks": lambda n: "/*" * (n // 2),
    "unclosed calls": lambda n: "csv(" * (n // 4),
    "closed calls": lambda n: "json(1) " * (n // 8),
    "feature names": lambda n: "ns/a " * (n // 5),
    "blank lines": lambda n: "\n \n" * (n // 3),
    "words": lambda n: "abc " * (n // 4),
}
FUNCTIONS = [clean_query, strip_sql_comments, remove_unnecessary_parentheses, remove_enclosing_parentheses]


def peak_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def bench_texts(sizes, only):
    print(f"{'pattern':<18} {'MB':>4} " + " ".join(f"{f.__name__:>31}" for f in FUNCTIONS) + "  peak MB so far")
    for name, make in PATTERNS.items():
        if only and name not in only:
            continue
        for mb in sizes:
            text = make(mb * 1_000_000)
            times = []
            for f in FUNCTIONS:
                started = time.perf_counter()
                f(text)
                times.append(time.perf_counter() - started)
            print(f"{name:<18} {mb:>4} " + " ".join(f"{t:>30.3f}s" for t in times) + f"  {peak_mb():7.0f}")


def bench_deep_types():
    deepest = ScalarType(name="INT")
    started = time.perf_counter()
    for _ in range(999):
        deepest = ArrayType(element_type=deepest)
    rows = ScalarType(name="INT")
    for _ in range(999):
        rows = RowType(fields=[RowField(name="f", field_type=rows)])
    built = time.perf_counter() - started
    print(f"\nbuild 999 arrays and 999 rows: {built:.3f}s")
    for label, t in (("arrays", deepest), ("rows", rows)):
        steps = {
            "str": lambda: str(t),
            "repr": lambda: repr(t),
            "hash": lambda: hash(t),
            "==": lambda: t == deserialize_type(str(t)),
            "read text": lambda: deserialize_type(str(t)),
        }
        for step, run in steps.items():
            started = time.perf_counter()
            run()
            print(f"1000 levels of {label:<6} {step:<10} {time.perf_counter() - started:.4f}s")


def main():
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[1, 10], help="text sizes in MB")
    parser.add_argument("--only", nargs="+", help="patterns to run (default: all)")
    args = parser.parse_args()
    bench_texts(args.sizes, set(args.only or []))
    bench_deep_types()


if __name__ == "__main__":
    main()
