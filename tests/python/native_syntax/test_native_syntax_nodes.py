"""Node records of the flattened tree: their links and positions, and the
label and accessor values that name child nodes by id."""
import json

import pytest

from native_syntax_support import by_hash, first, parse
from olvex_parse_support import load_data

# One text per statement form that the grammar can produce. DROP and ALTER of
# one feature come out as the plural forms, which win.
STATEMENTS = [
    ("Select", "SELECT A + 1 AS B, F(X) COMMENT 'c' FROM T AS U WHERE C > 2 ORDER BY A DESC LIMIT 10"),
    ("Select", "WITH Q (A, B) AS (SELECT 1, 2) SELECT Q.A, NULL(INT), A IS NOT NULL, A >> 2, X.F()"),
    ("Select", "SELECT CASE WHEN A THEN 1 ELSE 2 END, CAST(X AS INT), SUM(X) OVER (PARTITION BY Y ORDER BY Z "
               "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)"),
    ("UseNamespaceAsAlias", "USE A.B AS X, C"),
    ("CreateFeatures", "CREATE FEATURES IN NS AS SELECT 1 AS A"),
    ("CreateFeature", "CREATE FEATURE F IN NS AS 1 FROM T1, T2"),
    ("DropFeatures", "DROP FEATURE A"),
    ("AlterFeatures", "ALTER FEATURES IN NS SET P = 2"),
    ("ExplainStatement", "EXPLAIN (FORMAT JSON, VERBOSE) SELECT 1"),
    ("ExplainMultiStatements", "EXPLAIN"),
    ("FormatStatement", "FORMAT SELECT 1"),
    ("FormatMultiStatements", "FORMAT"),
    ("ShowCreateFeatures", "SHOW CREATE FEATURES A, B"),
    ("DescribeFeatures", "DESCRIBE A, B"),
    ("ShowEntities", "SHOW FEATURES LIKE 'P%' IN NS"),
    ("StartTransaction", "START TRANSACTION"),
    ("CommitTransaction", "COMMIT"),
]

LEAVES = {"Terminal", "Error"}


def ids(value):
    parsed = json.loads(value)
    assert isinstance(parsed, list) and all(isinstance(item, str) for item in parsed)
    return parsed


def check_tree(result):
    """The invariants that every consumer of the records relies on."""
    nodes = result.nodes
    index = {node.hash: i for i, node in enumerate(nodes)}
    assert len(index) == len(nodes), "ids are unique"
    root = nodes[0]
    assert root.class_name not in LEAVES and root.parent == "" and root.path == [root.hash]
    assert [n.hash for n in nodes if n.class_name not in LEAVES and n.parent == ""] == [root.hash]
    for i, node in enumerate(nodes):
        assert node.path[-1] == node.hash
        if node is not root:
            parent = nodes[index[node.path[-2]]]
            assert parent.path == node.path[:-1]
            assert index[parent.hash] < i, "pre-order: a node follows its parent"
            assert node.hash in parent.children_order
        if node.class_name in LEAVES:
            assert node.parent == "" and node.children_order == []
            continue
        if node is not root:
            assert node.parent == node.path[-2]
        children = [n.hash for n in nodes if n.path[:-1] == node.path]
        assert node.children_order == children
        assert node.child_count == len(children)
        assert node.value == "".join(nodes[index[child]].value for child in children)
        # Labels and accessors name children of the node, by kind.
        assert set(node.attribute_values) == set(node.attribute_is_vector) == set(node.attribute_is_terminal)
        assert set(node.method_values) <= set(node.method_is_vector) == set(node.method_is_terminal)
        for values, is_vector, is_terminal in [
            (node.attribute_values, node.attribute_is_vector, node.attribute_is_terminal),
            (node.method_values, node.method_is_vector, node.method_is_terminal),
        ]:
            for name, value in values.items():
                named = ids(value)
                assert set(named) <= set(children), (node.class_name, name)
                assert is_vector[name] or len(named) <= 1
                for child in named:
                    assert (nodes[index[child]].class_name in LEAVES) == is_terminal[name], (node.class_name, name)
            assert not any(is_vector[name] and is_terminal[name] for name in is_vector)


@pytest.mark.parametrize("kind, text", STATEMENTS)
def test_records_of_every_statement_form(kind, text):
    result = parse(text + " -- done")
    assert result.errors == []
    assert [node.class_name for node in result.nodes[:2]] == ["SingleStatement", kind]
    check_tree(result)
    last = result.nodes[-1]
    assert (last.class_name, last.value, last.rule_index) == ("Terminal", "<EOF>", -1)
    assert last.stop_column == last.start_column + 5
    assert result.nodes[0].value.endswith("<EOF>")
    # The statement's slice is its own source, and so is the root's: a rule
    # that matched the end of input stops at the last token before it.
    root, statement = result.nodes[0], result.nodes[1]
    assert statement.input_stream == root.input_stream == text
    assert (root.stop_line, root.stop_column) == (statement.stop_line, statement.stop_column)


def test_records_of_the_grammar_cases():
    for case in load_data("parser_cases.json"):
        check_tree(parse(case["text"], case["rule"]))


def test_rule_node_positions_and_slice():
    result = parse("SELECT A +\n  /* c */ LONG_NAME")
    node = first(result, "ArithmeticBinary")
    assert (node.start_line, node.start_column, node.stop_line, node.stop_column) == (1, 7, 2, 10)
    assert node.value == "A+LONG_NAME"
    assert node.input_stream == "A +\n  /* c */ LONG_NAME"
    assert node.rule_index == 50  # valueExpression


def test_error_leaf():
    result = parse("SELECT (")
    check_tree(result)
    error = first(result, "Error")
    assert (error.value, error.start_column, error.stop_column, error.rule_index) == ("(", 7, 8, 3)
    assert error.parent == "" and error.children_order == []


# ---------------------------------------------------------------- labels


def designated(result, node, values, name):
    table = by_hash(result)
    return [table[child] for child in ids(values[name])]


def test_list_label_and_its_implicit_member():
    result = parse("WITH Q (A, B, C) AS (SELECT 1, 2, 3) SELECT Q.A")
    aliases = first(result, "ColumnAliases")
    features = designated(result, aliases, aliases.attribute_values, "features")
    assert [f.value for f in features] == ["A", "B", "C"]
    assert [f.class_name for f in features] == ["FeatureIdentifierDefault"] * 3
    assert designated(result, aliases, aliases.attribute_values, "featureIdentifierContext") == [features[-1]]
    assert aliases.attribute_is_vector == {"featureIdentifierContext": False, "features": True}
    assert aliases.attribute_is_terminal == {"featureIdentifierContext": False, "features": False}


def test_operator_label_is_a_token_or_a_rule():
    result = parse("SELECT A * B = C")
    product = first(result, "ArithmeticBinary")
    [operator] = designated(result, product, product.attribute_values, "operator_")
    assert (operator.class_name, operator.value) == ("Terminal", "*")
    assert (product.attribute_is_terminal["operator_"], product.attribute_is_vector["operator_"]) == (True, False)
    assert [n.value for n in designated(result, product, product.attribute_values, "left")] == ["A"]

    comparison = first(result, "Comparison")
    [operator] = designated(result, comparison, comparison.attribute_values, "operator_")
    assert (operator.class_name, operator.value) == ("ComparisonOperator", "=")
    assert comparison.attribute_is_terminal["operator_"] is False


def test_unset_labels_are_absent():
    result = parse("SELECT A, B AS X")
    plain, named = [node for node in result.nodes if node.class_name == "SelectSingle"]
    assert plain.attribute_values == {} and plain.attribute_is_vector == {} and plain.attribute_is_terminal == {}
    assert list(named.attribute_values) == ["asname"]
    assert first(result, "QuerySpecification").attribute_values == {}
    assert first(parse("SELECT A AND B"), "And").attribute_values == {}


def test_aggregate_lists_share_their_implicit_member():
    result = parse("SELECT SUM(A, B) GROUP BY C")
    call = first(result, "AggregateFunction")
    values = {name: [n.value for n in designated(result, call, call.attribute_values, name)]
              for name in ["expr", "groupby", "expressionContext"]}
    assert values == {"expr": ["A", "B"], "groupby": ["C"], "expressionContext": ["C"]}


# ---------------------------------------------------------------- accessors


def accessor(result, node, name):
    return (node.method_is_vector.get(name), node.method_is_terminal.get(name),
            [n.value for n in designated(result, node, node.method_values, name)] if name in node.method_values
            else None)


def test_list_accessor_without_separators():
    result = parse("WITH Q (A, B, C) AS (SELECT 1, 2, 3) SELECT Q.A")
    aliases = first(result, "ColumnAliases")
    assert set(aliases.method_is_vector) == {"LEFT_PAREN", "RIGHT_PAREN", "featureIdentifier"}
    assert accessor(result, aliases, "featureIdentifier") == (True, False, ["A", "B", "C"])
    assert accessor(result, aliases, "LEFT_PAREN") == (False, True, ["("])


def test_operator_accessors_of_arithmetic():
    result = parse("SELECT A * B")
    product = first(result, "ArithmeticBinary")
    assert accessor(result, product, "valueExpression") == (True, False, ["A", "B"])
    assert accessor(result, product, "ASTERISK") == (False, True, ["*"])
    for other in ["CARET", "DOUBLE_ASTERISK", "SLASH", "DOUBLE_SLASH", "PERCENT", "PLUS", "MINUS"]:
        assert accessor(result, product, other) == (False, True, None)


@pytest.mark.parametrize("text, class_name, name", [
    ("SELECT X.F()", "ChainableFunction", "expression"),
    ("USE A", "UseNamespaceAsAlias", "identifier"),
    ("SELECT F()", "GenericFunction", "expression"),
])
def test_empty_list_accessor_has_flags_and_no_value(text, class_name, name):
    result = parse(text)
    assert result.errors == []
    assert accessor(result, first(result, class_name), name) == (True, False, None)


@pytest.mark.parametrize("text, class_name", [
    ("SELECT NULL(INT)", "NullFunction"),
    ("SELECT A IS NULL", "NullPredicate"),
])
def test_null_keyword_accessor(text, class_name):
    result = parse(text)
    node = first(result, class_name)
    assert accessor(result, node, "NULL_") == (False, True, ["NULL"])
    assert "NULL" not in node.method_is_vector


@pytest.mark.parametrize("keyword, other", [("DESC", "DESCRIBE"), ("DESCRIBE", "DESC")])
def test_describe_keyword_accessors(keyword, other):
    result = parse(keyword + " A, B, C")
    node = first(result, "DescribeFeatures")
    assert accessor(result, node, keyword) == (False, True, [keyword])
    assert accessor(result, node, other) == (False, True, None)
    assert accessor(result, node, "featureIdentifier") == (True, False, ["A", "B", "C"])
    assert accessor(result, node, "explainOptionBlock") == (False, False, None)


def test_shift_right_has_no_accessor_for_its_two_tokens():
    result = parse("SELECT A >> 2")
    node = first(result, "BitwiseShiftRight")
    assert set(node.method_is_vector) == {"valueExpression"}
    assert accessor(result, node, "valueExpression") == (True, False, ["A", "2"])
    assert set(node.attribute_values) == {"left", "right"}


def test_base_class_left_by_error_recovery_has_no_entries():
    result = parse("FOO")
    statement = first(result, "Statement")
    assert statement.method_is_vector == {} and statement.method_values == {}


def test_accessors_return_only_direct_children():
    result = parse("SELECT A OR B OR C")
    outer = first(result, "Or")
    assert accessor(result, outer, "booleanExpression") == (True, False, ["AORB", "C"])
    assert accessor(result, outer, "OR") == (False, True, ["OR"])
