"""The native parser on large, deep and concurrent input: nesting limits,
memory, the interpreter lock, and agreement with the interpreter-side parser
on every rule node's position."""
import json
import subprocess
import sys
import textwrap
import threading

import pytest
from antlr4 import ParserRuleContext

from native_syntax_support import LIBRARY_DIR, native_syntax, parse
from olvex_parse_support import Parse, class_name, load_data


def nested(opening, closing, depth, inner="1"):
    return "SELECT " + opening * depth + inner + closing * depth


def run_child(code):
    """Runs `code` in a fresh interpreter, which prints one JSON line; `peak_mb()`
    there is its peak memory so far (VmHWM: ru_maxrss would keep this
    process's from before the exec), reported at the end as "maxrss_mb"."""
    script = textwrap.dedent(f"""
        import json, sys
        sys.path.insert(0, {str(LIBRARY_DIR)!r})
        import native_syntax
        out = {{}}

        def peak_mb():
            for line in open("/proc/self/status"):
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
    """) + textwrap.dedent(code) + textwrap.dedent("""
        out["maxrss_mb"] = peak_mb()
        print(json.dumps(out))
    """)
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600)
    assert completed.returncode == 0, completed.stderr
    return json.loads(completed.stdout.splitlines()[-1])


# ------------------------------------------------------------- nesting


def test_nested_calls_beyond_the_limit_are_refused_where_they_go_too_deep():
    # 3,000 calls deep (9 KB) crashed the process.
    result = parse(nested("F(", ")", 3000), "multiStatement")
    assert result.nodes == []
    [error] = result.errors
    assert error.code == "SYNTAX_ERROR"
    assert error.message == "input nests too deeply at '(': more than 2000 nested parentheses and brackets"
    # The 2,001st parenthesis, after "SELECT " and 2,000 "F(" and the F.
    assert (error.line, error.column, error.start_index, error.stop_index) == (1, 4008, 4008, 4008)
    assert error.offending_symbol == "("


@pytest.mark.parametrize("opening, closing", [("COUNT(", ")"), ("MAX(SUM(", "))"), ("(SUM(", "))")])
def test_costly_faulty_nesting_reports_one_error_at_the_stray_parenthesis(opening, closing):
    # The full check of these took minutes; the parse stops at its work
    # budget and reports the error where a bounded parse finds it.
    text = nested(opening, closing, 600) + " AS X ) ("
    result = parse(text, "multiStatement")
    [error] = result.errors
    assert error.code == "SYNTAX_ERROR"
    assert error.message.startswith("syntax error at ')'")
    stray = len(text) - 3
    assert (error.line, error.column, error.start_index, error.stop_index) == (1, stray, stray, stray)
    assert error.offending_symbol == ")"
    assert list(result.warnings) == [] and result.nodes == []


@pytest.mark.parametrize("depth", [400, 1000])
def test_nested_parentheses_parse(depth):
    result = parse(nested("(", ")", depth), "multiStatement")
    assert result.errors == []
    kinds = [node.class_name for node in result.nodes]
    assert kinds.count("ParenthesizedExpression") == depth
    leaves = [node.value for node in result.nodes if node.class_name == "Terminal"]
    assert leaves == ["SELECT"] + ["("] * depth + ["1"] + [")"] * depth + ["<EOF>"]


def test_nested_case_parses_in_little_memory():
    # 1,000 levels (21 KB) took 2.4 GB.
    out = run_child("""
        n = 1000
        text = "SELECT " + "CASE WHEN 1 THEN " * n + "1" + " END" * n
        result = native_syntax.ASTBuilder().parse(text, "multiStatement")
        out["errors"] = [e.message for e in result.errors]
        nodes = result.nodes
        out["cases"] = sum(node.class_name == "CaseWhen" for node in nodes)
        out["inner"] = nodes[0].value.count("WHEN")
    """)
    assert out["errors"] == []
    assert out["cases"] == out["inner"] == 1000
    assert out["maxrss_mb"] < 150


def test_many_statements_parse_in_memory_linear_in_the_text():
    # 100,000 statements (0.9 MB) took 2.7 GB.
    out = run_child("""
        result = native_syntax.ASTBuilder().parse("SELECT 1;\\n" * 100000, "multiStatement")
        out["errors"] = len(result.errors)
        out["hidden"] = len(result.hidden_tokens)
        out["maxrss_after_parse_mb"] = peak_mb()
        nodes = result.nodes
        out["statements"] = sum(node.class_name == "Select" for node in nodes)
        out["last_id"] = nodes[-1].hash
    """)
    assert (out["errors"], out["hidden"], out["statements"]) == (0, 200000, 100000)
    assert out["maxrss_after_parse_mb"] < 400
    assert out["last_id"] == hex(1600002)


def test_a_long_statements_tree_leaves_the_process_with_its_parse():
    # A statement's nodes are freed on the parse thread, into memory that
    # nothing after the parse used again: 557 KB of text kept 85 MB.
    out = run_child("""
        import time

        def resident_mb():
            for line in open("/proc/self/status"):
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024

        native_syntax.ASTBuilder().parse("SELECT V + 1, W", "multiStatement")
        text = "SELECT " + ", ".join(f"CASE WHEN V{i} > 1 THEN V{i} + 1 ELSE 2 END AS F{i}" for i in range(10000))
        before = resident_mb()
        result = native_syntax.ASTBuilder().parse(text, "multiStatement")
        out["errors"] = len(result.errors)
        del result
        # The parse thread frees the runtime's objects after the hand-over.
        time.sleep(0.3)
        out["held_mb"] = resident_mb() - before
    """)
    assert out["errors"] == 0
    assert out["held_mb"] < 45


# ------------------------------------------------------- two roads agree


def rule_positions_of_tree(tree):
    positions, stack = [], [tree]
    while stack:
        node = stack.pop()
        if isinstance(node, ParserRuleContext):
            start, stop = node.start, node.stop
            positions.append((class_name(node), start.line if start else 0, start.column if start else 0,
                              stop.line if stop else 0, stop.column if stop else 0))
            stack.extend(reversed(node.children or []))
    return positions


def rule_positions_of_records(result):
    return [(node.class_name, node.start_line, node.start_column, node.stop_line, node.stop_column)
            for node in result.nodes if node.class_name not in ("Terminal", "Error")]


TRAILING = ["SELECT A FROM T   /* c */  ", "SELECT A FROM T;  ", "SELECT 1; -- done\n", "COMMIT\n\n"]


def test_rule_positions_agree_with_the_interpreter_side_parser():
    cases = [(case["text"], case["rule"]) for case in load_data("parser_cases.json") if not case.get("error")]
    cases += [(text, rule) for text in TRAILING for rule in ("singleStatement", "multiStatement")]
    for text, rule in cases:
        reference = Parse(text, rule)
        if reference.errors:
            continue
        assert rule_positions_of_records(parse(text, rule)) == rule_positions_of_tree(reference.tree), (rule, text)


@pytest.mark.parametrize("text, rule, stop_column", [
    ("SELECT A FROM T   /* c */  ", "singleStatement", 14),
    ("SELECT A FROM T;  ", "multiStatement", 15),
])
def test_root_stops_at_the_last_token_before_the_end_of_input(text, rule, stop_column):
    root = parse(text, rule).nodes[0]
    assert (root.stop_line, root.stop_column) == (1, stop_column)
    assert root.input_stream == text.rstrip(" ").removesuffix("/* c */").rstrip(" ")


# ------------------------------------------------------------- threads


def test_a_parse_lets_other_threads_run():
    text = "SELECT A + 1 AS B, F(X, Y) FROM T WHERE C > 2 ORDER BY A LIMIT 10;\n" * 20000
    builder = native_syntax.ASTBuilder()
    builder.parse(text[:1000], "multiStatement")
    counted = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted.append(None)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        before = len(counted)
        result = builder.parse(text, "multiStatement")
        during = len(counted) - before
    finally:
        stop.set()
        counter.join()
    assert result.errors == []
    # With the interpreter lock held throughout, the counter would stand still.
    assert during > 10000


def test_parses_from_several_threads_at_once():
    texts = [nested("(", ")", 50), "SELECT A IS NULL, COALESCE(A, 1) LIMIT 10", "SELECT 1 2", "DESCRIBE A, B",
             "WITH X := (SELECT 1) SELECT X; SELECT 2", "SELECT (1"]

    def summary(result):
        return ([(n.class_name, n.value, n.start_column, n.stop_column) for n in result.nodes],
                [(e.code, e.message, e.column) for e in result.errors])

    expected = [summary(parse(text, "multiStatement")) for text in texts]
    found = {}

    def work(thread):
        builder = native_syntax.ASTBuilder()
        found[thread] = [summary(builder.parse(text, "multiStatement")) for _ in range(20) for text in texts]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for results in found.values():
        assert results == expected * 20


def test_a_short_deep_text_parses_from_a_thread_with_a_small_stack():
    # Short texts are parsed on the calling thread, on a stack of their own:
    # 1,900 levels of calls (under 6 KB) need far more than this thread has.
    text = nested("F(", ")", 1900)
    expected = parse(text, "multiStatement")
    found = {}

    def work():
        found["result"] = native_syntax.ASTBuilder().parse(text, "multiStatement")

    previous = threading.stack_size(256 << 10)
    try:
        thread = threading.Thread(target=work)
        thread.start()
    finally:
        threading.stack_size(previous)
    thread.join()
    result = found["result"]
    assert result.errors == []
    assert len(result.nodes) == len(expected.nodes) > 1900
    assert [(n.class_name, n.start_column, n.stop_column) for n in result.nodes[-50:]] == [
        (n.class_name, n.start_column, n.stop_column) for n in expected.nodes[-50:]]
