#!/usr/bin/env python3
"""Parse throughput of the native parser (native_syntax) on generated Olvex.

Five reports:

- throughput: for corpora of growing size, the whole text parsed once from
  the rule "multiStatement", as the native parser bridge does: statements per
  second and MB of Olvex text per second for the parse call alone, with every
  node record read into the interpreter, and, once the native parser bridge
  is built, from the text to the action records (its parse_actions);
- nesting: the parse time of one expression nested ever deeper, for
  parentheses, calls, COALESCE (a keyword that also names a call), SUM (an
  aggregate keyword that also names a call), both also faulty, CASE and
  queries in parentheses, first parse of the process (prediction caches cold)
  and best of the repeats; past the parser's limits the text is refused,
  which the table says;
- memory: the peak memory of a fresh interpreter that parses a corpus;
- split: one traced parse's shares of lexing and parsing, flattening and
  listing the hidden tokens;
- unclosed: the parse time of a text of block-comment openers that no close
  follows, alone and after the start of a statement, for texts of growing
  size: refused, in time that grows with the text, not with its square.

    .venv/bin/python bench/bench_parse.py [--sizes 10 100 1000] [--repeat 3]
"""
import argparse
import importlib
import importlib.util
import json
import random
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

LIBRARY_DIR = Path(importlib.util.find_spec("velmora._engine.libs.antlr").submodule_search_locations[0])
sys.path.insert(0, str(LIBRARY_DIR))
import native_syntax  # noqa: E402
from build_report import describe_build

TEMPLATES = [
    "SELECT {f} + {n} AS {g}, {f} * 2 AS {h} FROM {t} WHERE {f} > {n} ORDER BY {f} DESC LIMIT 10",
    "CREATE OR REPLACE FEATURE {ns}.{g} AS CASE WHEN {f} > {n} THEN 'HIGH' ELSE 'LOW' END",
    "SELECT SUM({f}) OVER (PARTITION BY {g} ORDER BY {h} ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS {g}",
    "SELECT COALESCE({f}, {g}, {n}), CAST({f} AS VARCHAR), {f} IS NOT NULL, {f} IN (1, 2, 3) -- note\n",
    "WITH Q ({g}, {h}) AS (SELECT {f}, {n}) SELECT Q.{g}, ARRAY[{n}, {n}, {n}][1] /* inline */",
    "CREATE FEATURES IN {ns} AS SELECT {g} := {f} * {n}, {h} := EXTRACT(YEAR FROM {f})",
    "SHOW FEATURES LIKE '{g}%' IN {ns} WHERE {f} > {n} ORDER BY {g} LIMIT 5",
    "DESCRIBE {ns}.{f}, {ns}.{g}",
]

NESTING = {
    "parentheses": ("(", ")", "1"),
    "calls": ("F(", ")", "1"),
    # A keyword with a construct of its own that is also a function name.
    "COALESCE": ("COALESCE(", ")", "1"),
    # The same closed once too often: the second pass, with the runtime's
    # full-context prediction, reports the error.
    "COALESCE )": ("COALESCE(", ")", "1", " AS X ) ("),
    # An aggregate keyword, also a function name, begins the aggregate, the
    # window call and the generic call; the same closed once too often, where
    # the second pass stops at its work budget.
    "SUM": ("SUM(", ")", "1"),
    "SUM )": ("SUM(", ")", "1", " AS X ) ("),
    "CASE": ("CASE WHEN 1 THEN ", " END", "1"),
    "queries": ("(", ")", "SELECT 1"),
}


def statement(rng):
    # The X keeps generated names clear of keywords.
    names = {key: "X" + "".join(rng.choice("ABCDEFGHIJ") for _ in range(rng.randint(2, 8)))
             for key in ("f", "g", "h", "t", "ns")}
    return rng.choice(TEMPLATES).format(n=rng.randint(0, 10_000), **names)


def corpus(count, seed=7):
    rng = random.Random(seed)
    return ";\n".join(statement(rng) for _ in range(count)) + ";\n"


def nested(kind, depth):
    opening, closing, inner, *tail = NESTING[kind]
    return "SELECT " + opening * depth + inner + closing * depth + "".join(tail)


def read_records(result):
    for node in result.nodes:
        (node.hash, node.class_name, node.value, node.path, node.parent, node.children_order, node.method_values,
         node.attribute_values, node.start_line, node.stop_column, node.input_stream)


def best_of(repeat, action, clock=time.perf_counter):
    times = []
    for _ in range(repeat):
        start = clock()
        action()
        times.append(clock() - start)
    return min(times)


def action_parser():
    """parse_actions of the native parser bridge and its options, or None
    while the bridge is not built. The engine's log messages about the
    generated features are left out of the report."""
    try:
        import logging

        import structlog

        structlog.configure(wrapper_class=structlog.make_filtering_bound_logger(logging.ERROR))
        bridge = importlib.import_module("velmora._engine.components.parser.syntax_bridge")
        models = importlib.import_module("velmora._engine.components.parser.antlr.models")
        opts = models.ParserOpts()
        return lambda text: bridge.parse_actions(text, opts)
    except (ImportError, AttributeError):
        return None


def report_throughput(builder, sizes, repeat):
    to_actions = action_parser()
    header = (f"{'statements':>10} {'MB':>7} {'nodes':>9} | {'parse stmt/s':>12} {'MB/s':>6} {'MB/cpu-s':>8} | "
              f"{'+records stmt/s':>15} {'MB/s':>6} | {'actions stmt/s':>14} {'MB/s':>6}")
    print(header)
    print("-" * len(header))
    for size in sizes:
        text = corpus(size)
        megabytes = len(text.encode()) / 1e6
        result = builder.parse(text, "multiStatement")
        if result.errors:
            raise SystemExit(f"the generated corpus does not parse: {result.errors[0].message}")
        parse_time = best_of(repeat, lambda: builder.parse(text, "multiStatement"))
        # The parse runs on a thread of its own; process time counts every thread.
        cpu_time = best_of(repeat, lambda: builder.parse(text, "multiStatement"), time.process_time) or 1e-9
        records_time = best_of(repeat, lambda: read_records(builder.parse(text, "multiStatement")))
        actions = "-"
        if to_actions is not None:
            actions_time = best_of(repeat, lambda: to_actions(text))
            actions = f"{size / actions_time:>14.0f} {megabytes / actions_time:>6.2f}"
        print(f"{size:>10} {megabytes:>7.3f} {len(result.nodes):>9} | {size / parse_time:>12.0f} "
              f"{megabytes / parse_time:>6.2f} {megabytes / cpu_time:>8.2f} | {size / records_time:>15.0f} "
              f"{megabytes / records_time:>6.2f} | {actions:>21}")
    if to_actions is None:
        print("actions: the native parser bridge (syntax_bridge.parse_actions) is not built yet.")


def report_nesting(builder, depths, repeat):
    print(f"{'depth':>6} | " + " | ".join(f"{kind + ' ms (first/best)':>28}" for kind in NESTING))
    for depth in depths:
        cells = []
        for kind in NESTING:
            text = nested(kind, depth)
            start = time.perf_counter()
            result = builder.parse(text, "multiStatement")
            first = time.perf_counter() - start
            best = best_of(repeat, lambda: builder.parse(text, "multiStatement"))
            note = " refused" if any("nests too deeply" in error.message for error in result.errors) else ""
            cells.append(f"{1000 * first:>9.1f} /{1000 * best:>8.1f}{note:>8}")
        print(f"{depth:>6} | " + " | ".join(f"{cell:>28}" for cell in cells))


# The peak is the process's own high-water mark (VmHWM): ru_maxrss would keep
# the parent's from before the exec.
MEMORY_CHILD = """
import json, sys, time
sys.path.insert(0, {library!r})
import native_syntax

def status(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) // 1024

text = open({path!r}, encoding="utf-8").read()
before = status("VmRSS")
start = time.perf_counter()
result = native_syntax.ASTBuilder().parse(text, "multiStatement")
elapsed = time.perf_counter() - start
print(json.dumps({{"mb": len(text.encode()) / 1e6, "seconds": elapsed, "errors": len(result.errors),
                  "before": before, "peak": status("VmHWM")}}))
"""


def report_memory(sizes):
    print(f"{'statements':>10} {'MB':>7} {'seconds':>8} | {'MB before':>9} {'peak MB':>8} {'growth per text byte':>20}")
    with tempfile.TemporaryDirectory() as folder:
        for size in sizes:
            path = Path(folder) / "corpus.olvex"
            path.write_text(corpus(size), encoding="utf-8")
            code = MEMORY_CHILD.format(library=str(LIBRARY_DIR), path=str(path))
            completed = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
            out = json.loads(completed.stdout.splitlines()[-1])
            grown = out["peak"] - out["before"]
            print(f"{size:>10} {out['mb']:>7.2f} {out['seconds']:>8.2f} | {out['before']:>9} {out['peak']:>8} "
                  f"{grown / out['mb']:>19.0f}x")


def report_split(builder, size):
    timing = dict(re.findall(r"^([\w ]+): (\d+)$",
                             builder.parse(corpus(size), "multiStatement", trace=True).trace_output, re.MULTILINE))
    keys = ("Parsing", "AST Processing", "Hidden tokens extraction")
    total = sum(int(timing[key]) for key in keys) or 1
    shares = ", ".join(f"{key.lower()} {100 * int(timing[key]) / total:.0f}%" for key in keys)
    print(f"one traced parse of {size} statements: {shares} (tracing itself slows parsing)")


def report_unclosed(builder, kilobytes, repeat):
    # The bare openers fail at the first slash; after "SELECT 2 /" the error
    # is the first star, and the second pass reports every later one, within
    # its work budget, which grows with the text.
    prefixes = {"bare": "", "after SELECT 2": "SELECT 2 "}
    print(f"{'KB':>6} | " + " | ".join(f"{kind + ' ms':>18} {'us/KB':>7} {'error at':>9}" for kind in prefixes))
    for size in kilobytes:
        cells = []
        for prefix in prefixes.values():
            text = prefix + "/* " * (size * 1000 // 3)
            result = builder.parse(text, "multiStatement")
            best = best_of(repeat, lambda: builder.parse(text, "multiStatement"))
            where = f"{result.errors[0].line}:{result.errors[0].column}" if result.errors else "accepted"
            cells.append(f"{1000 * best:>18.1f} {1e6 * best / size:>7.0f} {where:>9}")
        print(f"{size:>6} | " + " | ".join(cells))


def main(argv):
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000, 5000])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--depths", type=int, nargs="+", default=[10, 100, 500, 1000, 1900, 2100])
    parser.add_argument("--memory-sizes", type=int, nargs="+", default=[1000, 10000, 100000])
    parser.add_argument("--unclosed-kb", type=int, nargs="+", default=[10, 20, 40, 80])
    parser.add_argument("--only-unclosed", action="store_true", help="run the unclosed report alone")
    args = parser.parse_args(argv)

    builder = native_syntax.ASTBuilder()
    print(f"native_syntax compiled {native_syntax.__compiled__}")
    start = time.perf_counter()
    builder.parse(corpus(len(TEMPLATES) * 4), "multiStatement")
    print(f"first parse of the process (grammar set-up): {1000 * (time.perf_counter() - start):.1f} ms\n")

    if args.only_unclosed:
        report_unclosed(builder, args.unclosed_kb, args.repeat)
        return
    report_throughput(builder, args.sizes, args.repeat)
    print()
    report_nesting(builder, args.depths, args.repeat)
    print()
    report_memory(args.memory_sizes)
    print()
    report_split(builder, args.sizes[-1])
    print()
    report_unclosed(builder, args.unclosed_kb, args.repeat)
    print()
    actions_section(args.sizes, args.repeat)


def actions_section(sizes, repeat):
    """Text -> AntlrActions through the native road (parse_actions: clean, parse, tree, walk), with the
    statement listener's walk timed on its own over the same tree, fresh listener state each time.

    The walk's time stops when the walk returns its state; freeing that state is timed apart. The road
    frees the state of a long text on a parse thread while the request goes on (as the parse frees its
    runtime objects), so only a short text's request pays for it, and there it is small."""
    from velmora._engine.components.parser import syntax_bridge as sb
    from velmora._engine.components.parser.antlr.CustomOlvexListener import CustomOlvexListener
    from velmora._engine.components.parser.antlr.models import ParserOpts
    from velmora._engine.components.parser.antlr.state import GlobalListenerState
    from velmora._engine.components.parser.debugger import get_antlr_debugger
    from velmora._engine.components.parser.parse_scopes import CppContexts
    from velmora._engine.components.parser.utils import clean_query

    def walk(root):
        state = GlobalListenerState(parser_rule_contexts=CppContexts())
        listener = CustomOlvexListener(global_state=state, antlr_debugger=get_antlr_debugger(None), antlr_trace=[],
                                       parser_rule_contexts=CppContexts())
        sb.ParseTreeWalkerCpp().walk(listener, root)
        return state

    def timed_walk(root, clock):
        """Seconds of the walk and of freeing the state it made."""
        start = clock()
        state = walk(root)
        walked = clock()
        del state
        return walked - start, clock() - walked

    # The parse and the walk are compared with each other: timed in turns, so that a busy spell of the
    # machine falls on both alike instead of on one of them, and over more rounds than the other columns,
    # whose best of a few is steady enough on its own.
    rounds = 2 * repeat + 1

    def parse_and_walk(cleaned, root, clock):
        """Best seconds of the parse, of the walk and of freeing the walk's state, timed in turns."""
        parses, walks, frees = [], [], []
        for _ in range(rounds):
            start = clock()
            builder.parse(cleaned, "multiStatement")
            parses.append(clock() - start)
            walked, freed = timed_walk(root, clock)
            walks.append(walked)
            frees.append(freed)
        return min(parses), min(walks), min(frees)

    builder = native_syntax.ASTBuilder()
    print("\ntext -> AntlrActions (parse_actions), and the listener's walk alone; wall clock, then CPU time "
          "(every thread of the process: steadier on a busy machine)")
    header = (f"{'statements':>10} {'MB':>7} {'actions':>8} | {'actions MB/s':>12} {'stmt/s':>8} | "
              f"{'parse ms':>9} {'walk ms':>8} {'walk MB/s':>9} {'walk/parse':>10} {'free ms':>8} | "
              f"{'cpu: actions MB/s':>17} {'parse ms':>9} {'walk ms':>8} {'walk/parse':>10}")
    print(header)
    print("-" * len(header))
    for size in sizes:
        text = corpus(size)
        megabytes = len(text.encode()) / 1e6
        result = sb.parse_actions(text, ParserOpts(debug=False))
        if not hasattr(result, "unwrap"):
            raise SystemExit(f"parse_actions refused the generated corpus: {result}")
        count = len(result.unwrap().actions)
        actions_time = best_of(repeat, lambda: sb.parse_actions(text, ParserOpts(debug=False)))
        cleaned = clean_query(text)
        root = sb.build_tree(builder.parse(cleaned, "multiStatement").nodes)
        parse_time, walk_time, free_time = parse_and_walk(cleaned, root, time.perf_counter)
        cpu = time.process_time
        actions_cpu = best_of(repeat, lambda: sb.parse_actions(text, ParserOpts(debug=False)), cpu) or 1e-9
        parse_cpu, walk_cpu, _ = parse_and_walk(cleaned, root, cpu)
        parse_cpu = parse_cpu or 1e-9
        print(f"{size:>10} {megabytes:>7.3f} {count:>8} | {megabytes / actions_time:>12.2f} {size / actions_time:>8.0f} | "
              f"{1000 * parse_time:>9.1f} {1000 * walk_time:>8.1f} {megabytes / walk_time:>9.2f} "
              f"{walk_time / parse_time:>10.2f} {1000 * free_time:>8.1f} | {megabytes / actions_cpu:>17.2f} {1000 * parse_cpu:>9.1f} "
              f"{1000 * walk_cpu:>8.1f} {walk_cpu / parse_cpu:>10.2f}")
    print("parse: the native parse alone; walk: the statement listener over the parsed tree; free: freeing the "
          "walk's state, which the road does on a parse thread for a long text; actions: the whole road, cleaning "
          "and tree building included.")


if __name__ == "__main__":
    main(sys.argv[1:])
