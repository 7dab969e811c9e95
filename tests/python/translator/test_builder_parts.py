"""The builder's parts as the host calls them: namespace records and the
resolver, call extraction, literal values, generated names and local
registration; records given as the host's own dicts receive what the engine
writes into them."""

import pytest
import structlog
import structlog.testing

from velmora._engine.components.translator import antlr, call_extraction as ce, namespaces as ns
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import ArrayType, ScalarType
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.exceptions import UserException

# ------------------------------------------------------------ namespaces


def test_namespace_records_compare_print_and_resolve():
    spec = ns.FeatureSpec("A", True, "s", "m")
    assert spec == ns.FeatureSpec(name="A", is_returned=True, statement_id="s", multistatement_id="m", is_with_feature=False)
    assert repr(spec) == "FeatureSpec(name='A', is_returned=True, statement_id='s', multistatement_id='m', is_with_feature=False)"
    spec.is_with_feature = True
    assert spec != ns.FeatureSpec("A", True, "s", "m")
    with pytest.raises(TypeError):
        hash(spec)
    with pytest.raises(TypeError):
        ns.FeatureSpec("A", 1, "s", "m")

    context = ns.NamespaceContext(ns_use=[("VL.U", None)], ns_create_in=None, ns_from=[["VL.F", "_F"]])
    assert context == ns.create_namespace_context_from_antlr([("VL.U", None)], None, [("VL.F", "_F")])
    assert context.get_all_namespaces() == [("VL.U", None), ("VL.F", "_F")]
    assert context.get_alias_mapping() == {"_F": "VL.F"} and context.get_unnamed_namespace() == "VL.U"

    resolver = ns.NamespaceResolver()
    specs = [ns.FeatureSpec("X", True, "s", "m"), ns.FeatureSpec("Y", False, "s", "m"), ns.FeatureSpec("_F.Z", False, "s", "m")]
    assert resolver.resolve_features(specs, context) == {"X": "LOCAL.X", "Y": "VL.U.Y", "_F.Z": "VL.F.Z"}
    assert resolver.defined_features == {"m": ["X"]}
    with pytest.raises(UserException) as error:
        resolver.resolve_features(specs[:1], context)
    assert (error.value.code, error.value.message) == ("DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: X")
    assert ns.NamespaceResolver._all_returned_features_local(specs, {"X": "LOCAL.X"})


def test_specs_from_parsed_records_default_what_is_missing():
    assert ns.create_feature_specs_from_antlr([{}, {"name": "N", "as_name": "N", "statement_id": "s"}]) == [
        ns.FeatureSpec("", False, "", ""),
        ns.FeatureSpec("N", True, "s", ""),
    ]


def test_transactions_flatten_from_host_records():
    start, commit = {"action_type": "START_TRANSACTION"}, {"action_type": "COMMIT_TRANSACTION"}
    a, b = {"action_type": "SELECT_FEATURES", "features": ["A"]}, {"action_type": "X"}
    assert ns.NamespaceResolver().flatten_multistatement([a, start, a, b, commit, b, start, a]) == [
        a,
        {"action_type": "MERGED_TRANSACTION", "statements": [a, b], "features": ["A"]},
        b,
    ]


# ------------------------------------------------------------ call extraction


def test_a_library_call_pads_the_hosts_own_parameter_list():
    record = {"function": "FB_SC", "params": ["ID_X"], "feature_name": "ID_C"}
    x = Expression.Identifier("SOMEWHERE")
    out = ce.extract_function_call(record, {"ID_X": x}, "F")
    assert record["params"] == ["ID_X", None, None]
    assert list(out) == ["function", "params", "original_function_name"]
    assert out["function"] == "FB_SCALE" and out["original_function_name"] == "FB_SC"
    assert out["params"]["x"] is x
    assert out["params"]["factor"] == Expression.Empty()


def test_an_unknown_name_is_kept_for_the_macro_and_udf_rewrites():
    out = ce.extract_function_call({"function": "my_macro", "params": ["A", ["B", ["C", None]], []]}, {}, "F")
    assert out["function"] == "POTENTIAL_MACRO_OR_UDF"
    assert list(out["params"]) == ["function", "position_0", "position_1", "position_2"]
    assert out["params"]["function"] == Expression.Identifier("my_macro")
    nested = out["params"]["position_1"]
    assert nested.get_inner_values() == ["B", ["C", None]]
    assert out["params"]["position_2"] == Expression.Empty()
    assert ce.extract_function_call({"function": "OTHER", "params": []}, {}, "F")["params"] == {
        "function": Expression.Identifier("OTHER")}
    with pytest.raises(TypeError, match=r"^param must be str, list, or None, not int: 5$"):
        ce._param_to_expr(5, {})


@pytest.mark.parametrize(
    "positions, expected",
    [
        ({"start_line": 1, "start_column": 3}, []),
        ({"start_line": 1, "start_column": 3, "stop_line": 1, "stop_column": 3}, [(1, 3)]),
        ({"start_line": "2", "start_column": "3", "stop_line": 2, "stop_column": 9}, [(2, 3), (2, 9)]),
        ({"stop_line": 1, "stop_column": 3}, []),
    ],
)
def test_call_locations(positions, expected):
    assert [(loc.line, loc.column) for loc in ce._extract_location(positions)] == expected


# ------------------------------------------------------------ literal values

INTERVALS = [
    ("2 hours 30 minutes", [0, 0, 0, 2, 30, 0, 0, 0, 0]),
    ("1 DAY", [0, 0, 1, 0, 0, 0, 0, 0, 0]),
    (" 3 MONTHS  ", [0, 3, 0, 0, 0, 0, 0, 0, 0]),
    ("1 year 1 Years", None),
    ("1 day, 2 hours", None),
    ("4 WEEKS", None),
    ("  ", [0] * 9),
]


@pytest.mark.parametrize("text, counts", INTERVALS)
def test_interval_texts(text, counts):
    assert antlr.parse_interval_string(text) == counts


def test_literal_values_take_their_types():
    big = antlr.get_value_with_the_right_type("1234567890123456789012345", T.BIGINT)
    assert big == 1234567890123456789012345 and type(big) is int
    assert antlr.get_value_with_the_right_type(-(10**30), T.BIGINT) == -(10**30)
    assert antlr.get_value_with_the_right_type("5", T.INT) == "5"
    assert antlr.get_value_with_the_right_type(True, T.BOOLEAN) is True
    with pytest.raises(UserException) as error:
        antlr.is_strict_true_false("Yes")
    assert (error.value.code, error.value.message) == ("INVALID-BOOLEAN-LITERAL", "Invalid boolean literal: value='yes'")
    with pytest.raises(UserException) as error:
        antlr.get_value_with_the_right_type("soon", T.INTERVAL)
    assert (error.value.code, error.value.message) == ("INVALID-INTERVAL-LITERAL", "Invalid interval literal: value='soon'")
    # Counts are read exactly, but an interval holds no more than 64 bits.
    assert antlr.get_value_with_the_right_type(f"{2**63 - 1} SECONDS", T.INTERVAL)[5] == 2**63 - 1
    with pytest.raises(UserException) as error:
        antlr.get_value_with_the_right_type(f"1 DAY {2**63} SECONDS", T.INTERVAL)
    assert error.value.code == "INVALID-INTERVAL-LITERAL" and f"the number {2**63} is larger" in error.value.message
    with pytest.raises(TypeError, match="DataTypeEnum"):
        antlr.get_value_with_the_right_type("1", "BIGINT")
    assert antlr.LITERAL_EQUIVALENTS["BatchTableLiteral"] is T.SQLTABLE and len(antlr.LITERAL_EQUIVALENTS) == 34


def test_a_type_given_as_text_is_read_and_logged_not_printed(capfd):
    with structlog.testing.capture_logs() as logs:
        read = antlr.get_value_with_the_right_type("ARRAY<BIGINT>", T.TYPE)
    assert read == ArrayType(element_type=ScalarType(name="BIGINT"))
    # Standard output carries the command line's SQL and rows only.
    assert capfd.readouterr().out == ""
    assert [(r["event"], r["log_level"], r["value"], r["type_name"]) for r in logs] == [
        ("Type is passed as a string", "debug", "ARRAY<BIGINT>", "TYPE")]
    with structlog.testing.capture_logs() as logs:
        assert antlr.get_value_with_the_right_type(read, T.TYPE) is read
    assert logs == []


def test_entities_of_a_type_take_their_absolute_names():
    written = ArrayType(element_type=ScalarType(name="BIGINT", entity="user"))
    updated = antlr.update_type_entities_with_resolved_names(written, {"USER": "VL.PEOPLE.USER"})
    assert updated.element_type.entity == "VL.PEOPLE.USER"
    assert written.element_type.entity == "user"
    assert antlr.update_type_entities_with_resolved_names(written, {}) is written


def test_big_integer_literals_of_a_query_keep_their_value(parse):
    details = antlr.get_feature_details_from_antlr_actions(
        parse("SELECT 98765432109876543210987654321 AS N, BIGINT '-98765432109876543210' AS M, INT '5' AS I"), {})
    values = {name: f.params["value"].value for name, f in details.local_features.items()}
    assert values == {"N": 98765432109876543210987654321, "M": -98765432109876543210, "I": "5"}
    assert details.local_features["I"].params["value"].stylistic_details == {"literal_text": "INT '5'"}


def test_decimal_literals_are_as_wide_and_precise_as_written(parse):
    import duckdb
    written = ["1.0", "00.50", "-2.25", "1.", "123.456", "0.000001"]
    query = "SELECT " + ", ".join(f"{text} AS D{i}" for i, text in enumerate(written))
    features = antlr.get_feature_details_from_antlr_actions(parse(query), {}).local_features
    for i, text in enumerate(written):
        t = features[f"D{i}"].params["value"].type
        assert f"DECIMAL({t.width},{t.scale})" == duckdb.sql(f"SELECT typeof({text})").fetchone()[0], text
    # More digits than any decimal holds: a double, as DuckDB reads it, with
    # the double's value and the text as written.
    for text in ["9" * 40 + ".5", "0." + "0" * 38 + "1"]:
        wide = antlr.get_feature_details_from_antlr_actions(parse(f"SELECT {text} AS W"), {}).local_features
        literal = wide["W"].params["value"]
        assert literal.type.name == "DOUBLE" == duckdb.sql(f"SELECT typeof({text})").fetchone()[0], text
        assert literal.value == float(text)
        assert literal.stylistic_details == {"literal_text": text}


# ------------------------------------------------------------ names and registration


def test_absolute_names_reach_the_hosts_own_records():
    records = [
        {"feature_name": "ID_1", "function": "FEATURE_IDENTIFIER", "feature_used": "A", "as_name": True},
        {"feature_name": "ID_2", "function": "FEATURE_IDENTIFIER", "feature_used": "B"},
        {"feature_name": "ID_2", "function": "FEATURE_IDENTIFIER", "feature_used": "B", "nested_query_name": "Q"},
        {"feature_name": "ID_3", "function": "FEATURE_IDENTIFIER", "feature_used": "B", "nested_query_name": "Q"},
        {"feature_name": "ID_4", "function": "FEATURE_LITERAL", "value": "1", "properties": {"namespace_in": "VL.N"}},
    ]
    assert antlr.add_absolute_names_to_antlr_features(records) is records
    assert [r.get("feature_absolute_name") for r in records] == ["VL.N.A", "VL.N.B", "VL.N.B", None, None]


def test_generated_names_and_identities_from_host_records():
    records = [
        {"feature_name": "ID_ABCDEFGH", "function": "F", "params": ["ID_V"]},
        {"feature_name": "ID_V", "function": "FEATURE_LITERAL", "value": "v"},
    ]
    assert antlr._create_unnamed_name(records[0], [], records) == "UNNAMED_FEATURE_ABCDEF"
    assert antlr._create_unnamed_name(records[0], ["ID_ABCDEFGH"], records) == "ANONYMOUS_ABCDEF"
    visited = set()
    assert antlr._resolve_param_identity("ID_ABCDEFGH", records, visited) == "v"
    assert visited == {"ID_ABCDEFGH", "ID_V"}
    assert antlr._get_absolute_name({"feature_used": "A"}, "feature_used") == "A"
    assert antlr._get_absolute_name({"x": 1}, "feature_used") == "UNKNOWN_ABSOLUTE_NAME_FOR_antlr_feature={'x': 1}"


def test_generated_names_that_meet_stay_two_features():
    # Generated names keep six characters of a node's hash: two expressions
    # whose node hashes share them must not become one feature.
    from velmora._engine.components.parser import parser_py
    from velmora._engine.components.parser.antlr.models import AntlrAction, AntlrActions
    from velmora.cli import load_catalogue

    load_catalogue()

    actions = [a.data for a in parser_py.parse_query("WITH a := 1, b := 2 SELECT (a + 1) * 2 AS X, (b + 1) * 3 AS Y")[0]]
    adds = [f["feature_name"] for action in actions for f in action["features"]
            if hasattr(f, "get") and f.get("function") == "ADD"]
    assert len(adds) == 2
    clash = adds[0][:9] + ("QQ" if adds[0][9:] != "QQ" else "RR")

    def renamed(value):
        if isinstance(value, str):
            return clash if value == adds[1] else value
        if hasattr(value, "keys"):  # the engine's records are views of its own dicts and lists
            return {renamed(k): renamed(v) for k, v in value.items()}
        if isinstance(value, tuple):
            return tuple(renamed(v) for v in value)
        if hasattr(value, "__iter__"):
            return [renamed(v) for v in value]
        return value

    features = antlr.get_feature_details_from_antlr_actions(
        AntlrActions(actions=[AntlrAction(data=renamed(a)) for a in actions]), {}).local_features
    sums = {name: f for name, f in features.items() if f.function == "ADD"}
    assert len(sums) == 2
    assert sorted(repr(f.params["expr1"]) for f in sums.values()) == sorted(
        [repr(Expression.Identifier("A")), repr(Expression.Identifier("B"))])
    assert f"UNNAMED_FEATURE_{adds[0][3:9]}" in sums  # the first keeps its six characters


def test_an_argument_that_is_a_call_takes_the_positions_written_for_it():
    from velmora.cli import load_catalogue

    load_catalogue()

    def at(line, column, stop_line, stop_column):
        return {"start_line": line, "start_column": column, "stop_line": stop_line, "stop_column": stop_column}

    def call(node, function, params, span, param_spans):
        return {"feature_name": node, "function": function, "params": params, **at(*span),
                "param_positions": [at(*p) if p else {} for p in param_spans]}

    a = {"feature_name": "ID_A", "function": "FEATURE_IDENTIFIER", "feature_used": "A", **at(1, 1, 1, 1)}
    records = [
        a,
        call("ID_IN", "ADD", ["ID_A", "ID_A"], (1, 1, 1, 5), [(1, 1, 1, 1), (1, 5, 1, 5)]),
        # The outer calls' first argument spans the inner call as the inner
        # call spans itself, as written, with a bool, or elsewhere.
        call("ID_X", "ADD", ["ID_IN", "ID_A"], (1, 0, 1, 9), [(1, 1, 1, 5), (1, 9, 1, 9)]),
        call("ID_Y", "ADD", ["ID_IN", "ID_A"], (2, 0, 2, 9), [(True, 1, 1, 5), None]),
        call("ID_Z", "ADD", ["ID_IN", "ID_A"], (3, 0, 3, 9), [(1, 1, 1, 6), (3, 9, 3, 9)]),
        call("ID_W", "ADD", ["ID_A", "ID_IN"], (4, 0, 4, 9), [(4, 1, 4, 1), (1, 1, 1, 5)]),
    ]
    _, _, features = antlr.get_features_from_antlr_features(records, [])
    by_span = {f.meta["position_info"]: f.meta["param_positions"] for f in features.values()}
    assert by_span[(1, 1, 1, 5)] == [(1, 1, 1, 1), (1, 5, 1, 5)]
    assert by_span[(1, 0, 1, 9)] == [(1, 1, 1, 5), (1, 9, 1, 9)]
    shown = by_span[(2, 0, 2, 9)]
    assert shown == [(1, 1, 1, 5), None] and shown[0][0] is True
    assert by_span[(3, 0, 3, 9)] == [(1, 1, 1, 6), (3, 9, 3, 9)]
    assert by_span[(4, 0, 4, 9)] == [(4, 1, 4, 1), (1, 1, 1, 5)]
    # Each feature's positions are its own to change.
    outer = next(f for f in features.values() if f.meta["position_info"] == (1, 0, 1, 9))
    outer.meta["param_positions"][0] = (9, 9, 9, 9)
    assert by_span[(1, 1, 1, 5)] == [(1, 1, 1, 1), (1, 5, 1, 5)]
    assert next(f for f in features.values() if f.meta["position_info"] == (4, 0, 4, 9)).meta["param_positions"][1] == (
        1, 1, 1, 5)


def test_a_second_binding_of_an_input_is_refused_from_the_host():
    container = LocalFeatures()
    antlr._set_local_feature_or_raise_if_exists(container, "X", Feature(name="X", function="INPUT"))

    def binding(name):
        return Feature(name=name, function="BIND_VALUES", params={"features": Expression.IdentifierList(["X"])})

    antlr._set_local_feature_or_raise_if_exists(container, "B1", binding("B1"))
    with pytest.raises(UserException) as error:
        antlr._set_local_feature_or_raise_if_exists(container, "B2", binding("B2"))
    assert error.value.code == "DUPLICATE_BINDING_DEFINITION"
    assert error.value.message == 'Feature binding "X" is defined multiple times in the statement.'
    assert list(container) == ["X", "B1"]
    antlr._set_local_feature_or_raise_if_exists(container, "B2", binding("B2"), exception_if_exists=False)
    assert list(container) == ["X", "B1", "B2"]
