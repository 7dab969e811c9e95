#!/usr/bin/env python3
"""Cost of type inference per feature on generated feature graphs.

For each shape (a chain, a chain of diamonds, a random DAG) and each size it
builds a container of untyped features over one typed input, each a call of
a two-argument function with declared signatures, and times the whole
inference (`compute_local_features_with_inferred_attributes`: dependency
order, checks, handler chain, signature matching, restrictions and argument
types), reporting the time per feature. Typing is linear in the graph: the
time per feature at the largest size should stay within twice the time per
feature at the smallest.

    .venv/bin/python bench/bench_inference.py [--sizes 10 100 1000 10000] [--repeat 3]
"""
import argparse
import random
import sys
import time

from velmora._engine.components.translator.inference import compute_local_features_with_inferred_attributes
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import DataTypeEnum as T
from build_report import describe_build

FUNCTION = "BENCH_INFER_PLUS"


def declare():
    registry = get_global_function_registry()
    if registry.get_function(FUNCTION, none_if_not_found=True) is None:
        registry.register_function(FunctionConfig(
            name=FUNCTION, positions=["expr1", "expr2"],
            signatures={(T.DOUBLE, T.DOUBLE, T.DOUBLE): {}, (T.BIGINT, T.BIGINT, T.BIGINT): {}}))
    if registry.get_function("INPUT", none_if_not_found=True) is None:
        registry.register_function(FunctionConfig(name="INPUT", positions=["type"]))


def call(name, left, right):
    return Feature(name=name, function=FUNCTION,
                   params={"expr1": Expression.Identifier(left), "expr2": Expression.Identifier(right)})


def source():
    return Feature(name="x0", function="INPUT", params={}, feature_type=deserialize_type("BIGINT"))


def chain(n):
    return [source()] + [call(f"x{i}", f"x{i - 1}", f"x{i - 1}") for i in range(1, n)]


def diamonds(n):
    features, top = [source()], "x0"
    for i in range(1, (n - 1) // 3 + 1):
        features += [call(f"l{i}", top, top), call(f"r{i}", top, top), call(f"t{i}", f"l{i}", f"r{i}")]
        top = f"t{i}"
    return features


def random_dag(n, seed=7):
    rng = random.Random(seed)
    features = [source()]
    for i in range(1, n):
        features.append(call(f"x{i}", f"x{i - 1}", f"x{rng.randrange(i)}"))
    return features


SHAPES = {"chain": chain, "diamonds": diamonds, "random DAG": random_dag}


def best_of(repeat, build):
    best = float("inf")
    for _ in range(repeat):
        features = build()
        lf = LocalFeatures({f.name: f for f in features})
        names = [f.name for f in features]
        reset_context_state()
        start = time.perf_counter()
        compute_local_features_with_inferred_attributes(names, lf, True)
        best = min(best, time.perf_counter() - start)
        assert lf[names[-1]].signature == f"{FUNCTION}.BIGINT.BIGINT.BIGINT"
    return best, len(features)


def main():
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000, 10000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    declare()
    worst_ratio = 0.0
    for shape, build in SHAPES.items():
        per_feature = []
        for size in args.sizes:
            seconds, count = best_of(args.repeat, lambda: build(size))
            per_feature.append(seconds / count)
            print(f"{shape:>10} {count:>6} features  {seconds * 1e3:9.2f} ms  {seconds / count * 1e6:8.2f} us/feature")
        ratio = per_feature[-1] / per_feature[0]
        worst_ratio = max(worst_ratio, ratio)
        print(f"{shape:>10} per-feature cost, largest / smallest: {ratio:.2f}")
    return 0 if worst_ratio <= 2.0 else 1


if __name__ == "__main__":
    sys.exit(main())
