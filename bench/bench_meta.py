#!/usr/bin/env python3
"""Time of the metaprogramming step's scans: the texts that made pattern
searches backtrack for seconds (a CONST word followed by long runs of blanks,
thousands of unclosed tokens, "*(" or "/*" markers), and a 1 MB query with
10,000 tokens between quoted texts and comments. Each scan runs once per
text; the evaluation itself (a nested request) is not timed here.

Every adversarial text should take well under 100 ms, and the times should
grow in proportion to the size.

    .venv/bin/python bench/bench_meta.py [--repeat 3]
"""
import argparse
import time

from velmora._engine.components.meta import meta
from velmora._engine.components.parser.utils import clean_query

ADVERSARIAL = {
    "CONST + 1,000 blanks + x": "CONST" + " " * 1000 + "x",
    "CONST + 2,000 line breaks": "CONST\n" + "\n" * 2000,
    "'CONST x ' * 8,000": "CONST x " * 8000,
    "CONST with a 100 KB body": "CONST a := " + "1 + " * 25_000 + "1; SELECT @literal(a) AS x",
    "'@echo(' * 20,000": "@echo(" * 20_000,
    "'*(' * 5,000": "SELECT " + "*(" * 5000,
    "'/* ' * 20,000": "/* " * 20_000,
    "'@bind_keyset(' * 20,000": "@bind_keyset(" * 20_000,
}


def tokens_text(count=10_000, size=1_000_000):
    """A query of `count` tokens, padded with quoted texts and comments
    (which hold look-alikes of every construct) to about `size` bytes."""
    unit = "'CONST @echo(x) *(y) -- ' /* @literal(z) */ "
    filler = unit * max(0, -(-(size // count - 28) // len(unit)))
    items = [f"@literal(c{i} + {i}) AS v{i} {filler}" if i % 2 else f"@echo(c{i}) AS v{i} {filler}"
             for i in range(count)]
    return "CONST c := 1; SELECT " + ", ".join(items)


def evaluated_row(text):
    """A result row for every token of the planned text, as the evaluation
    would give it."""
    row = {}
    for _, _, content, mode in meta.extract_at_tokens(text):
        name = content.strip()
        row[name], row[name + "_TYPE"] = ("x", "VARCHAR") if mode == "echo" else (1, "BIGINT")
    return row


def best_of(repeat, run):
    best = None
    for _ in range(repeat):
        started = time.perf_counter()
        run()
        elapsed = time.perf_counter() - started
        best = elapsed if best is None else min(best, elapsed)
    return best


def scans(text):
    cleaned = clean_query(text)

    def plan():
        try:
            meta.process_const_blocks_and_tokens(cleaned)
        except Exception:  # a refused text (nested tokens) is scanned all the same
            pass

    return {
        "has_metaprogramming": lambda: meta.query_has_metaprogramming(text),
        "contains_echo": lambda: meta.query_contains_echo(text),
        "plan": plan,
        "feature lists": lambda: meta.replace_asterisk_pattern(cleaned, lambda spec: "A"),
        "keyset tokens": lambda: _keysets(cleaned),
        "blank comments": lambda: meta.blank_sql_comments(cleaned),
    }


def _keysets(text):
    try:
        meta.extract_bind_keyset_tokens(text)
    except Exception:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    names = list(scans("").keys())
    print(f"{'text':<28} {'KB':>6} " + " ".join(f"{n:>20}" for n in names) + "   (best of %d, ms)" % args.repeat)
    for label, text in list(ADVERSARIAL.items()) + [("1 MB, 10,000 tokens", tokens_text())]:
        times = [best_of(args.repeat, run) * 1000 for run in scans(text).values()]
        print(f"{label:<28} {len(text) / 1000:>6.0f} " + " ".join(f"{t:>20.1f}" for t in times))

    text = tokens_text()
    processed, query, _ = meta.process_const_blocks_and_tokens(clean_query(text))
    row = evaluated_row(processed)
    substitute = best_of(args.repeat, lambda: meta.replace_at_tokens_with_results(processed, row)) * 1000
    print(f"\n1 MB, 10,000 tokens: substitution of the evaluated values {substitute:.1f} ms; "
          f"evaluation query {len(query) / 1000:.0f} KB")


if __name__ == "__main__":
    main()
