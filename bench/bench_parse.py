#!/usr/bin/env python3
"""Parse throughput of the native parser (native_syntax) on generated Olvex.

For corpora of growing size it parses the whole text once from the rule
"multiStatement", as the native parser bridge does, and reports statements per
second and MB of Olvex text per second, for the parse call alone and with
every node record read into the interpreter. One traced parse per size gives
the split between lexing and parsing, node flattening and the hidden tokens.

    .venv/bin/python bench/bench_parse.py [--sizes 10 100 1000] [--repeat 3]
"""
import argparse
import importlib.util
import random
import re
import sys
import time

sys.path.insert(0, importlib.util.find_spec("velmora._engine.libs.antlr").submodule_search_locations[0])
import native_syntax  # noqa: E402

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


def statement(rng):
    # The X keeps generated names clear of keywords.
    names = {key: "X" + "".join(rng.choice("ABCDEFGHIJ") for _ in range(rng.randint(2, 8)))
             for key in ("f", "g", "h", "t", "ns")}
    return rng.choice(TEMPLATES).format(n=rng.randint(0, 10_000), **names)


def corpus(count, seed=7):
    rng = random.Random(seed)
    return ";\n".join(statement(rng) for _ in range(count)) + ";\n"


def read_records(result):
    for node in result.nodes:
        (node.hash, node.class_name, node.value, node.path, node.parent, node.children_order, node.method_values,
         node.attribute_values, node.start_line, node.stop_column, node.input_stream)


def best_of(repeat, action):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return min(times)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[10, 100, 1000, 5000])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args(argv)

    builder = native_syntax.ASTBuilder()
    print(f"native_syntax compiled {native_syntax.__compiled__}")
    start = time.perf_counter()
    builder.parse(corpus(len(TEMPLATES) * 4), "multiStatement")
    print(f"first parse of the process (grammar set-up): {1000 * (time.perf_counter() - start):.1f} ms\n")

    header = (f"{'statements':>10} {'MB':>7} {'nodes':>9} | {'parse stmt/s':>12} {'MB/s':>6} | "
              f"{'+records stmt/s':>15} {'MB/s':>6} | {'lex+parse':>9} {'flatten':>7} {'hidden':>6}")
    print(header)
    print("-" * len(header))
    for size in args.sizes:
        text = corpus(size)
        megabytes = len(text.encode()) / 1e6
        result = builder.parse(text, "multiStatement")
        if result.errors:
            raise SystemExit(f"the generated corpus does not parse: {result.errors[0].message}")
        parse_time = best_of(args.repeat, lambda: builder.parse(text, "multiStatement"))
        records_time = best_of(args.repeat, lambda: read_records(builder.parse(text, "multiStatement")))
        timing = dict(re.findall(r"^([\w ]+): (\d+)$", builder.parse(text, "multiStatement", trace=True).trace_output,
                                 re.MULTILINE))
        total = sum(int(timing[key]) for key in ("Parsing", "AST Processing", "Hidden tokens extraction")) or 1
        share = {key: f"{100 * int(timing[key]) / total:.0f}%"
                 for key in ("Parsing", "AST Processing", "Hidden tokens extraction")}
        print(f"{size:>10} {megabytes:>7.3f} {len(result.nodes):>9} | {size / parse_time:>12.0f} "
              f"{megabytes / parse_time:>6.2f} | {size / records_time:>15.0f} {megabytes / records_time:>6.2f} | "
              f"{share['Parsing']:>9} {share['AST Processing']:>7} {share['Hidden tokens extraction']:>6}")
    print("\nlex+parse, flatten, hidden: shares of one traced parse (tracing itself slows lex+parse).")
    actions_section(args.sizes, args.repeat)


def actions_section(sizes, repeat):
    """Text -> AntlrActions through the native road (parse_actions: clean, parse, tree, walk), with the
    statement listener's walk timed on its own over the same tree, fresh listener state each time."""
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

    builder = native_syntax.ASTBuilder()
    print("\ntext -> AntlrActions (parse_actions), and the listener's walk alone")
    header = (f"{'statements':>10} {'MB':>7} {'actions':>8} | {'actions MB/s':>12} {'stmt/s':>8} | "
              f"{'parse ms':>9} {'walk ms':>8} {'walk MB/s':>9} {'walk/parse':>10}")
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
        parse_time = best_of(repeat, lambda: builder.parse(cleaned, "multiStatement"))
        root = sb.build_tree(builder.parse(cleaned, "multiStatement").nodes)
        walk_time = best_of(repeat, lambda: walk(root))
        print(f"{size:>10} {megabytes:>7.3f} {count:>8} | {megabytes / actions_time:>12.2f} {size / actions_time:>8.0f} | "
              f"{1000 * parse_time:>9.1f} {1000 * walk_time:>8.1f} {megabytes / walk_time:>9.2f} "
              f"{walk_time / parse_time:>10.2f}")
    print("parse: the native parse alone; walk: the statement listener over the parsed tree; "
          "actions: the whole road, cleaning and tree building included.")


if __name__ == "__main__":
    main(sys.argv[1:])
