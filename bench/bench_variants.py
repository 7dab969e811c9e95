#!/usr/bin/env python3
"""Cost of the variant rewrite per feature on generated feature graphs.

A variant replaces the input X by the input Y in a base feature over a graph
of N features; the query selects the base and the variant, so the rewrite
walks the graph twice (plainly and under the variant's context), resolves
the parameters of every copy, writes and hashes the path expressions, merges
equal computations and stores the copies. Shapes:

- tree: N/2 leaves X + i, summed pairwise up to the base (depth log N);
- untouched: the same tree, the variant replacing a feature that the graph
  never reads (every copy merges back into its plain feature).

Only the rewrite is timed (containers are built beforehand). Path
expressions spell each computation out in full: their summed length grows
with N times the depth (log N here), and a graph that reads shared results
again and again makes them grow much faster (the analysis stops with
"VARIANT-PATH-EXPRESSIONS-TOO-LARGE" beyond 64 MiB of them).

    .venv/bin/python bench/bench_variants.py [--sizes 100 1000 10000] [--repeat 3]
"""
import argparse
import importlib
import sys
import time

import velmora._engine.components.translator.functions as catalogue
from velmora._engine.components.translator.rewrites.rewrite_variants import rewrite_variants
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from build_report import describe_build


def feature(name, function, **params):
    return Feature(name=name, function=function, params=params)


def add(name, a, b):
    return feature(name, "ADD", expr1=a, expr2=b)


def ident(name):
    return Expression.Identifier(name)


def inputs():
    bigint = Expression.LiteralType(deserialize_type("BIGINT"))
    return [feature(name, "INPUT", type=bigint) for name in ("X", "Y", "UNUSED")]


def variant(base, replaced):
    return feature("V", "VARIANT", base=ident(base), origin=ArrayExpr(value=[ident(replaced)]),
                   replacement=ArrayExpr(value=[ident("Y")]))


def tree(n):
    leaves = max(2, n // 2)
    features = [add(f"L{i}", ident("X"), Expression.LiteralBigint(i)) for i in range(leaves)]
    level, k = [f.name for f in features], 0
    while len(level) > 1:
        nxt = []
        for i in range(0, len(level) - 1, 2):
            features.append(add(f"N{k}", ident(level[i]), ident(level[i + 1])))
            nxt.append(f"N{k}")
            k += 1
        if len(level) % 2:
            nxt.append(level[-1])
        level = nxt
    return features, level[0], "X"


def untouched(n):
    features, base, _ = tree(n)
    return features, base, "UNUSED"


SHAPES = {"tree": tree, "untouched": untouched}


def build(make, size):
    features, base, replaced = make(size)
    lf = LocalFeatures({f.name: f for f in inputs() + features + [variant(base, replaced)]})
    lf.set_final_nodes([base, "V"])
    return lf, len(features)


def main(argv):
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[100, 1000, 10000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args(argv)
    for module in ("sql.math", "sql.core"):
        importlib.import_module(f"{catalogue.__name__}.{module}")

    header = f"{'shape':<10} {'features':>8} {'after':>7} | {'total ms':>9} {'us/feature':>10} {'vs smallest':>11}"
    print(header)
    print("-" * len(header))
    for shape, make in SHAPES.items():
        smallest = None
        for size in args.sizes:
            times = []
            for _ in range(args.repeat):
                reset_context_state()
                lf, count = build(make, size)
                start = time.perf_counter()
                rewrite_variants(lf)
                times.append(time.perf_counter() - start)
            elapsed = min(times)
            per_feature = elapsed / count
            smallest = smallest or per_feature
            print(f"{shape:<10} {count:>8} {len(lf.keys()):>7} | {1000 * elapsed:>9.2f} {1e6 * per_feature:>10.2f} "
                  f"{per_feature / smallest:>10.2f}x")
    reset_context_state()


if __name__ == "__main__":
    main(sys.argv[1:])
