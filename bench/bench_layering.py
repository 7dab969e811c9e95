#!/usr/bin/env python3
"""Cost of the layering planner per feature on generated feature graphs.

For each shape (a chain, a wide fan-in, a chain of diamonds, a random DAG)
and each size it builds a container of typed features and times the whole
per-layer computation (`compute_features_per_layer`: upstream walk, direct
dependencies, reduction to the explicit nodes, layer bounds with isolation,
plan, validation and audit), and reports the time per feature. The planner
has no quadratic step: the time per feature at the largest size should stay
within twice the time per feature at the smallest.

    .venv/bin/python bench/bench_layering.py [--sizes 100 1000 10000] [--repeat 3]
"""
import argparse
import random
import sys
import time

from velmora._engine.components.translator.core import compute_features_per_layer
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from build_report import describe_build

BIGINT = deserialize_type("BIGINT")


def feature(name, function, reads):
    return Feature(name=name, function=function, feature_type=BIGINT,
                   params={f"p{i}": Expression.Identifier(r) for i, r in enumerate(reads)})


def chain(n):
    """f0 is an input; each next feature reads the one before; the last is selected."""
    features = [feature("f0", "INPUT", [])] + [feature(f"f{i}", "ADD", [f"f{i - 1}"]) for i in range(1, n)]
    return features, [f"f{n - 1}"], [], []


def fan_in(n):
    """n - 1 inputs read by one selected feature."""
    inputs = [feature(f"i{i}", "INPUT", []) for i in range(n - 1)]
    return inputs + [feature("total", "ADD", [f.name for f in inputs])], ["total"], [], []


def diamonds(n):
    """A chain of diamonds: each top reads a left and a right that both read the top before."""
    features, top = [feature("t0", "INPUT", [])], "t0"
    for i in range(1, (n - 1) // 3 + 1):
        features += [feature(f"l{i}", "ADD", [top]), feature(f"r{i}", "ADD", [top]),
                     feature(f"t{i}", "ADD", [f"l{i}", f"r{i}"])]
        top = f"t{i}"
    return features, [top], [], []


def random_dag(n, seed=11, stage=20):
    """Random stages of 20 features: each feature reads the one before it and
    up to two more, at random, of its stage and the stage's entry (the last
    feature of the stage before, a materialised intermediary; four inputs
    feed the first stage). Three intermediaries are isolated; the last
    feature is selected. Each feature is read within its stage, as in a
    query whose materialised features bound what is written inline."""
    rng = random.Random(seed)
    features = [feature(f"n{i}", "INPUT", []) for i in range(4)]
    intermediary, entry = [], ["n0", "n1", "n2", "n3"]
    for i in range(4, n):
        first = 4 + (i - 4) // stage * stage
        candidates = entry + [f"n{j}" for j in range(first, i)]
        reads = {f"n{i - 1}"} | {rng.choice(candidates) for _ in range(rng.randint(0, 2))}
        features.append(feature(f"n{i}", "ADD", sorted(reads)))
        if i == first + stage - 1 and i < n - 1:
            intermediary.append(f"n{i}")
            entry = [f"n{i}"]
    return features, [f"n{n - 1}"], intermediary, intermediary[:3]


SHAPES = {"chain": chain, "fan-in": fan_in, "diamonds": diamonds, "random DAG": random_dag}


def best_of(repeat, build, finals, intermediary, isolated):
    times = []
    for _ in range(repeat):
        reset_context_state()
        lf = LocalFeatures({f.name: f for f in build()})
        start = time.perf_counter()
        out = compute_features_per_layer(finals, lf, intermediary_nodes=intermediary, isolated_features=isolated,
                                         follow_feature_literals=False)
        times.append(time.perf_counter() - start)
    return min(times), out


def main(argv):
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[100, 1000, 10000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args(argv)

    registry = get_global_function_registry()
    for name in ("INPUT", "ADD"):
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name))

    header = f"{'shape':<11} {'features':>8} {'explicit':>8} {'layers':>6} | {'total ms':>9} {'us/feature':>10} {'vs smallest':>11}"
    print(header)
    print("-" * len(header))
    for shape, make in SHAPES.items():
        smallest = None
        for size in args.sizes:
            features, finals, intermediary, isolated = make(size)
            elapsed, out = best_of(args.repeat, lambda: make(size)[0], finals, intermediary, isolated)
            per_feature = elapsed / len(features)
            smallest = smallest or per_feature
            print(f"{shape:<11} {len(features):>8} {len(out.explicit_nodes):>8} "
                  f"{len(out.features_per_layer_with_report):>6} | {1000 * elapsed:>9.2f} {1e6 * per_feature:>10.2f} "
                  f"{per_feature / smallest:>10.2f}x")
    reset_context_state()


if __name__ == "__main__":
    main(sys.argv[1:])
