"""The parse driver and its error listener: start rules, error recovery,
syntax errors and diagnostics as records, hidden tokens and the trace."""
import re

import pytest

from native_syntax_support import native_syntax, parse

TIMING_LABELS = ["Initialization", "Lexer setup and tokenization", "Parser setup", "Parsing", "AST Processing",
                 "Hidden tokens extraction", "Total time"]


def codes(records):
    return [record.code for record in records]


@pytest.mark.parametrize("rule", ["MultiStatement", "singleStatement ", "statement", ""])
def test_unknown_rule_is_one_parse_exception(rule):
    result = parse("SELECT 1 -- c", rule)
    assert result.nodes == []
    assert [(e.code, e.message) for e in result.errors] == [
        ("PARSE_EXCEPTION", "Exception during parsing: Unknown parsing rule: " + rule)]
    error = result.errors[0]
    assert (error.line, error.column, error.start_index, error.stop_index) == (0, 0, -1, -1)
    assert (error.offending_symbol, error.expected_tokens, error.rule_stack) == ("", "", "")
    assert [token.text for token in result.hidden_tokens] == [" ", " ", "-- c"]


def test_unknown_rule_traced_has_only_the_timing():
    lines = parse("SELECT 1", "Expression", trace=True).trace_output.splitlines()
    assert lines[0] == "Timing breakdown (microseconds):"
    assert len(lines) == 8


@pytest.mark.parametrize("text, follows", [
    ("SELECT 1 2", []),  # found while matching the end of input: not reported first
    ("FOO", ["SYNTAX_ERROR"]),  # found by prediction: reported, then the parse ends
])
def test_without_error_recovery_the_first_error_ends_the_parse(text, follows):
    result = parse(text, error_recovery=False)
    assert result.nodes == []
    assert codes(result.errors) == ["PARSE_EXCEPTION"] + follows
    assert result.errors[0].message.startswith("Exception during parsing: ")


def test_with_error_recovery_a_tree_is_built():
    result = parse("SELECT (")
    assert result.nodes and codes(result.errors) == ["SYNTAX_ERROR"]
    assert "Error" in [node.class_name for node in result.nodes]


def test_syntax_error_record():
    [error] = parse("SELECT 1 2").errors
    assert error.code == "SYNTAX_ERROR"
    assert error.message == "extraneous input '2' expecting <EOF>"
    assert (error.line, error.column, error.start_index, error.stop_index) == (1, 9, 9, 9)
    assert error.offending_symbol == "2"
    assert error.expected_tokens == "EOF"
    assert error.rule_stack == "singleStatement"


def test_rule_stack_runs_from_the_start_rule():
    [error] = parse("FOO").errors
    assert error.rule_stack == "singleStatement > statement"
    # Expected tokens in ascending type order, by display name.
    assert error.expected_tokens.startswith("'(', 'BIND_VALUE', ")
    assert error.expected_tokens.endswith("'START', 'USE', 'WITH'")


def test_end_of_input_comes_first_among_expected_tokens():
    [error] = parse("SELECT 1;;SELECT 2", "multiStatement").errors
    assert error.expected_tokens == "EOF, ';'"


@pytest.mark.parametrize("text, rule, errors", [
    ("SELECT 1;", "multiStatement", 0),
    ("SELECT 1; SELECT 2;", "multiStatement", 0),
    ("SELECT 1;;", "multiStatement", 1),
    ("SELECT 1; SELECT 2", "singleStatement", 1),
])
def test_statement_separators(text, rule, errors):
    assert len(parse(text, rule).errors) == errors


def test_expression_rule_stops_after_the_first_expression():
    result = parse("1 /* c */ 2 -- d", "expression")
    assert result.errors == []
    assert [node.value for node in result.nodes if node.class_name == "Terminal"] == ["1"]
    assert [token.text for token in result.hidden_tokens] == [" ", "/* c */", " ", " ", "-- d"]


def test_blank_text_needs_a_statement_and_lists_its_hidden_tokens():
    result = parse("  /* x */ -- c\n", "multiStatement")
    assert "SYNTAX_ERROR" in codes(result.errors)
    tokens = [(t.type, t.text, t.line, t.column, t.start_index, t.stop_index, t.channel) for t in result.hidden_tokens]
    assert tokens == [(419, "  ", 1, 0, 0, 1, 1), (418, "/* x */", 1, 2, 2, 8, 1), (419, " ", 1, 9, 9, 9, 1),
                      (417, "-- c\n", 1, 10, 10, 14, 1)]


def test_positions_count_characters():
    result = parse("SELECT 'é' +\n  X")
    terminals = {node.value: node for node in result.nodes if node.class_name == "Terminal"}
    assert (terminals["'é'"].start_column, terminals["'é'"].stop_column) == (7, 11)  # end: bytes of the text
    assert terminals["+"].start_column == 11
    assert (terminals["X"].start_line, terminals["X"].start_column) == (2, 2)
    assert [(t.start_index, t.stop_index) for t in result.hidden_tokens] == [(6, 6), (10, 10), (12, 14)]


def test_trace_goes_into_the_result(capfd):
    assert parse("SELECT 1").trace_output == ""
    trace = parse("SELECT 1", trace=True).trace_output
    assert capfd.readouterr().out == ""
    lines = trace.splitlines()
    assert lines[0] == "enter   singleStatement, LT(1)=SELECT"
    assert any(line.startswith("consume ") and line.endswith(" rule querySpecification") for line in lines)
    assert lines[-8] == "Timing breakdown (microseconds):"
    for label, line in zip(TIMING_LABELS, lines[-7:]):
        assert re.fullmatch(re.escape(label) + r": \d+", line), line
    assert trace.endswith("\n")


def node_record(node):
    return (node.class_name, node.hash, node.parent, node.children_order, node.attribute_values,
            node.method_values, node.start_line, node.start_column, node.stop_line, node.stop_column, node.value)


# An untraced parse lists a rule node's children its own way, a traced one as
# the runtime does: left-recursive rules, alternatives that replace their
# rule's context, labels and lists, statements under the root.
@pytest.mark.parametrize("text, rule", [
    ("SELECT A + 1 -- c", "singleStatement"),
    ("SELECT CASE WHEN A > 1 THEN B * (C - 2) ELSE -D END AS X FROM T WHERE A IN (1, 2) AND NOT B", "singleStatement"),
    ("WITH V := 7, F0 := (V + 1) * 2, F1 := IF(V > 5, V, 0) SELECT F0, F1; SELECT A + 1;", "multiStatement"),
    ("A * B + C % D - E", "expression"),
])
def test_trace_changes_nothing_else(text, rule):
    plain, traced = parse(text, rule), parse(text, rule, trace=True)
    assert plain.errors == [] and len(plain.nodes) > 20
    assert [node_record(n) for n in plain.nodes] == [node_record(n) for n in traced.nodes]
    assert codes(plain.warnings) == codes(traced.warnings)
    assert [t.text for t in plain.hidden_tokens] == [t.text for t in traced.hidden_tokens]


def test_one_builder_serves_many_parses():
    builder = native_syntax.ASTBuilder()
    first = builder.parse("SELECT 1 2 -- c")
    first_nodes = [node.hash for node in first.nodes]
    second = builder.parse("COMMIT")
    assert [node.class_name for node in second.nodes] == ["SingleStatement", "CommitTransaction", "Terminal",
                                                          "Terminal"]
    assert second.errors == [] and second.hidden_tokens == []
    assert [node.hash for node in first.nodes] == first_nodes
    assert codes(first.errors) == ["SYNTAX_ERROR"]


def test_prediction_diagnostics_are_warnings():
    # A text that parses is parsed without full-context prediction, which
    # alone reports diagnostics; a text with a syntax error is parsed again
    # with it, and reports them.
    assert parse("SELECT A + 1").warnings == []
    result = parse("SELECT A + 1 2")
    assert result.warnings, "the binary operator needs full-context prediction"
    patterns = {
        "AMBIGUITY": r"Grammar ambiguity detected for rule '(\w+)' with input '.*'",
        "FULL_CONTEXT": r"Full context attempt for rule '(\w+)' with input '.*'",
        "CONTEXT_SENSITIVITY": r"Context sensitivity detected in rule '(\w+)' with input '.*', prediction: \d+",
    }
    for warning in result.warnings:
        match = re.fullmatch(patterns[warning.code], warning.message)
        assert match, warning.message
        assert warning.rule_stack == match.group(1)
        assert (warning.line, warning.column, warning.offending_symbol, warning.expected_tokens) == (0, 0, "", "")
        assert 0 <= warning.start_index <= warning.stop_index
    assert codes(result.errors) == ["SYNTAX_ERROR"]
