"""The feature builder over real parses on both roads: the features a SELECT
defines, the record it returns and the outputs it writes, its refusals, and
names that are the same in every process."""

import gc
import json
import subprocess
import sys
import textwrap

import pytest

from velmora._engine.components.translator import antlr
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.types.Type import ScalarType
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash

from builder_support import ROADS, interpreter_road, native_road

QUERY = (
    "SELECT FB_SCALE(A, 2) AS X, FB_SC(B, 2.5), FB_SCALE(FB_SCALE(A, 1.5e0)) AS N, "
    "\"k\" AS S, 'txt' AS T, 1234567890123456789012345 AS BIG, C"
)
TEMPORARY = {"mode_overwrite": "OR_REPLACE", "mode_temporary": "TEMPORARY"}


def at(fragment, start=0):
    """The column of a fragment of QUERY (one line)."""
    return QUERY.index(fragment, start)


def span(fragment, start=0):
    """(line, column, line, column) of a fragment: its first token and its last one (one character)."""
    begin = at(fragment, start)
    return (1, begin, 1, begin + len(fragment) - 1)


def token(fragment, start=0):
    column = at(fragment, start)
    return (1, column, 1, column)


def alias(name):
    return token(name, at("AS " + name) + 3)


def unnamed(fragment, start=0):
    """The generated name of the call written as `fragment`: its node hash."""
    line, column, stop_line, stop_column = span(fragment, start)
    return "UNNAMED_FEATURE_" + alphanum_hash(f"rule-{line}-{column}-{stop_line}-{stop_column}")[:6]


def literal(value, type_, **details):
    expr = Expression.Literal(value=value, type_=type_)
    if details:
        expr.stylistic_details = details
    return expr


def call(name, function, params, fragment, param_fragments, order, start=0, **extra):
    arguments = at(fragment, start) + fragment.index("(")
    return Feature(
        name=name,
        function=function,
        params=params,
        meta={"position_info": span(fragment, start), "param_positions": [token(p, arguments) for p in param_fragments]},
        properties=TEMPORARY,
        stylistic_form="FUNCTION",
        query_clause="SELECT",
        declaration_order=order,
        **extra,
    )


def expected_features():
    inner = "FB_SCALE(A, 1.5e0)"
    inner_name = unnamed(inner)
    empty = Expression.Empty()
    # Literals and calls count in the order the walk registers them; the
    # literal's text is the cleaned query's (upper-cased outside quotes).
    return {
        "X": call("X", "FB_SCALE", {"x": Expression.Identifier("A"), "factor": literal(2, T.BIGINT), "offset": empty},
                  "FB_SCALE(A, 2)", ["A", "2"], 1),
        unnamed("FB_SC(B, 2.5)"): call(
            unnamed("FB_SC(B, 2.5)"), "FB_SCALE",
            {"x": Expression.Identifier("B"), "factor": literal("2.5", ScalarType(name="DECIMAL", width=2, scale=1)), "offset": empty},
            "FB_SC(B, 2.5)", ["B", "2.5"], 3, stylistic_details={"original_function_name": "FB_SC"}),
        inner_name: call(
            inner_name, "FB_SCALE",
            {"x": Expression.Identifier("A"), "factor": literal(1.5, T.DOUBLE, literal_text="1.5E0"), "offset": empty},
            inner, ["A", "1.5e0"], 5),
        "N": Feature(
            name="N", function="FB_SCALE",
            params={"x": Expression.Identifier(inner_name), "factor": empty, "offset": empty},
            meta={"position_info": span("FB_SCALE(FB_SCALE(A, 1.5e0))"), "param_positions": [span(inner)]},
            properties=TEMPORARY, stylistic_form="FUNCTION", query_clause="SELECT", declaration_order=6),
        # Aliases of an identifier and of literals are features of their own.
        "S": Feature(
            name="S", function="ALIAS", params={"feature": identifier_quoted("K")},
            meta={"position_info": alias("S")}, properties=TEMPORARY, stylistic_details={"quoted": True}),
        "T": Feature(
            name="T", function="VALUE", params={"value": literal("txt", T.VARCHAR)},
            meta={"position_info": alias("T")}, properties=TEMPORARY, stylistic_form="LITERAL",
            query_clause="SELECT", declaration_order=7),
        "BIG": Feature(
            name="BIG", function="VALUE", params={"value": literal(1234567890123456789012345, T.BIGINT)},
            meta={"position_info": alias("BIG")}, properties=TEMPORARY, stylistic_form="LITERAL",
            query_clause="SELECT", declaration_order=8),
    }


def identifier_quoted(name):
    expr = Expression.Identifier(name)
    expr.stylistic_details = {"quote_style": "DOUBLE_QUOTE"}
    return expr


@pytest.mark.parametrize("road", ROADS, ids=["native", "interpreter"])
def test_a_select_defines_the_features_a_hand_built_expectation_holds(road, in_request):
    details, outputs = in_request(lambda: antlr.get_feature_details_from_antlr_actions(road(QUERY), {}))
    built = dict(details.local_features.items())
    expected = expected_features()
    assert list(built) == list(expected)
    for name, feature in expected.items():
        assert built[name] == feature, name
        assert built[name].dependencies is None and built[name].unnamed_dependencies == {}
    assert isinstance(built["BIG"].params["value"].value, int)

    # Every record maps to its feature name and has an expression.
    records = {r["feature_name"]: r for r in details.antlr_features}
    names = details.ids_to_feature_names
    assert set(names) == set(records) and set(details.ids_to_exprs) == set(records)
    named = {r.get("feature_used"): r["feature_name"] for r in details.antlr_features if r["function"] == "FEATURE_IDENTIFIER"}
    assert names[named["C"]] == "C" and details.ids_to_exprs[named["C"]] == Expression.Identifier("C")
    literal_txt = next(r["feature_name"] for r in details.antlr_features if r.get("value") == "txt")
    assert names[literal_txt] == "T"
    # Records of what the query selects say so; the others do not.
    assert records[named["X"]]["to_select"] and not records[named["A"]]["to_select"]
    assert [records[named[n]]["feature_absolute_name"] for n in ("X", "A", "C")] == ["X", "A", "C"]

    stored = outputs["get_feature_details_from_antlr_actions"]
    assert list(stored) == ["antlr_features", "ids_to_feature_names", "ids_to_exprs", "local_features"]
    assert stored["local_features"] is details.local_features
    assert list(outputs["local_feature_definition_dicts"]["local_feature_definition_dicts"]) == [
        n for n in expected if n not in ("S", "T", "BIG")]
    assert outputs["namespace_resolution_log"]["summary"] == {
        "total_antlr_features": len(details.antlr_features),
        "feature_identifiers": sum(r["function"] == "FEATURE_IDENTIFIER" for r in details.antlr_features),
        "resolved_count": 9,  # A is written twice
        "antlr_mappings": 10,
    }


def test_both_roads_build_equal_features_and_leave_the_parsed_records_unchanged():
    native, interpreter = native_road(QUERY), interpreter_road(QUERY)
    before = [dict(r) for a in native.actions for r in (a.get("features") or []) if not isinstance(r, str)]
    one = antlr.get_feature_details_from_antlr_actions(native, {})
    other = antlr.get_feature_details_from_antlr_actions(interpreter, {})
    assert dict(one.local_features.items()) == dict(other.local_features.items())
    assert dict(one.ids_to_feature_names) == dict(other.ids_to_feature_names)
    after = [dict(r) for a in native.actions for r in (a.get("features") or []) if not isinstance(r, str)]
    assert after == before


def test_a_feature_changing_its_properties_in_place_leaves_the_other_features_and_the_records_alone(in_request):
    # S, T and BIG are features of their aliases, X and N of their calls:
    # all come from records of one statement.
    details, _ = in_request(lambda: antlr.get_feature_details_from_antlr_actions(native_road(QUERY), {}))
    built = details.local_features
    built["S"].properties["x"] = 1
    built["X"].properties["y"] = 2
    assert built["S"].properties == {**TEMPORARY, "x": 1} and built["X"].properties == {**TEMPORARY, "y": 2}
    assert [built[n].properties for n in ("T", "BIG", "N")] == [TEMPORARY] * 3
    assert all(r["properties"] == TEMPORARY for r in details.antlr_features)


def test_generated_names_are_the_same_in_another_process():
    # Names made from the same text in a fresh interpreter (another hash seed,
    # other addresses) must be these: a content-free name would differ.
    script = textwrap.dedent(f"""
        import json, sys
        sys.path.insert(0, {str(__file__.rsplit("/", 1)[0])!r})
        import builder_support
        builder_support.register_catalogue()
        from velmora._engine.components.translator import antlr
        out = {{}}
        # Without name resolution, a definition may be named with an underscore.
        for skip, query in ((False, {QUERY!r}), (True, {QUERY + ", FB_PAIR(D, 1) AS _HIDDEN"!r})):
            details = antlr.get_feature_details_from_antlr_actions(builder_support.native_road(query), {{}}, skip)
            out[str(skip)] = [list(details.local_features), dict(details.ids_to_feature_names)]
        print(json.dumps(out))
    """)
    runs = []
    for seed in ("1", "2"):
        completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120,
                                   env={"PYTHONHASHSEED": seed, "PATH": "/usr/bin:/bin"})
        assert completed.returncode == 0, completed.stderr
        runs.append(json.loads(completed.stdout.splitlines()[-1]))
    assert runs[0] == runs[1]
    # A definition named with an underscore is named after its content.
    [cte] = [n for n in runs[0]["True"][0] if n.startswith("UNNAMED_CTE_")]
    assert len(cte) == len("UNNAMED_CTE_") + 8
    assert unnamed("FB_SC(B, 2.5)") in runs[0]["False"][0]


@pytest.mark.parametrize("road", ROADS, ids=["native", "interpreter"])
def test_too_many_arguments_are_refused_through_the_builder(road):
    query = "SELECT FB_SCALE(A, 1, 2, 3)"
    with pytest.raises(UserException) as error:
        antlr.get_feature_details_from_antlr_actions(road(query), {})
    e = error.value
    assert (e.code, e.message) == ("INVALID-ARGUMENT-COUNT", "Function FB_SCALE() expects 3 arguments but 4 were provided")
    assert [(loc.line, loc.column) for loc in e.location] == [(1, 7), (1, 26)]
    assert e.extensions["feature_name"] == "UNNAMED_FEATURE_" + alphanum_hash("rule-1-7-1-26")[:6]


# The resolver knows a refused name by its text alone; the error is shown
# where the query writes it (line, column), or nowhere for a namespace.
NAMESPACE_ERRORS = [
    ("CREATE FEATURES IN VL.B AS SELECT 1 AS F", {"namespace_used": "VL.A"}, "MULTIPLE_UNNAMED_NAMESPACES",
     "Multiple unnamed namespaces not allowed: VL.A, VL.B", None),
    ("SELECT _A AS X", {}, "FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: _A", (1, 7)),
    ("SELECT 1 AS Y,\n  2 AS _B", {}, "FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: _B",
     (2, 7)),
    ("SELECT _P.A AS X", {}, "ALIAS_NOT_FOUND", "Alias not found: _P", (1, 7)),
    ("SELECT 1 AS Y,\n  _Q.B AS X FROM VL.T AS _P", {}, "ALIAS_NOT_FOUND", "Alias not found: _Q", (2, 2)),
    ("CREATE FEATURE F AS A FROM VL.T1 AS _X, T2", {}, "INVALID_NAMESPACE_NAME",
     "Namespace not starting with VL. so invalid: T2", None),
    ("SELECT A AS X, B AS X", {}, "DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: X", (1, 20)),
    ("CREATE FEATURE X AS 1; CREATE FEATURES AS SELECT 2 AS X", {}, "DUPLICATE_FEATURE_DEFINITION",
     "Duplicate feature definition: X", (1, 54)),
]


@pytest.mark.parametrize("query, global_properties, code, message, position", NAMESPACE_ERRORS,
                         ids=[e[2] + str(i) for i, e in enumerate(NAMESPACE_ERRORS)])
def test_namespace_errors_reach_the_caller_with_their_codes(parse, in_request, query, global_properties, code, message,
                                                           position):
    actions = parse(query)

    def build():
        with pytest.raises(UserException) as error:
            antlr.get_feature_details_from_antlr_actions(actions, global_properties)
        return error.value

    error, outputs = in_request(build)
    assert (error.code, error.message) == (code, message)
    located = [(at.line, at.column) for at in error.location or []]
    assert located[:1] == ([position] if position else [])
    assert "namespace_resolution_log" not in outputs and "get_feature_details_from_antlr_actions" not in outputs


def test_names_resolve_under_the_namespaces_a_query_declares(parse, in_request):
    query = "WITH W := 1 SELECT FB_PAIR(W, _S.Z) AS Y, FB_SCALE(Y) AS V FROM VL.SRC AS _S"
    details, outputs = in_request(
        lambda: antlr.get_feature_details_from_antlr_actions(parse(query), {"namespace_in": "VL.NS", "query": "x"}))
    lf = details.local_features
    assert list(lf) == ["VL.NS.Y", "VL.NS.V", "W"]
    assert lf["VL.NS.Y"].params["left"] == Expression.Identifier("W")
    assert lf["VL.NS.Y"].params["right"] == Expression.Identifier("VL.SRC.Z")
    assert lf["VL.NS.V"].params["x"] == Expression.Identifier("VL.NS.Y")
    # The WITH feature stays local, where its uses look for it.
    assert lf["W"].function == "VALUE" and lf["W"].query_clause.value == "WITH"
    log = outputs["namespace_resolution_log"]
    assert log["namespace_context"] == {"ns_use": [], "ns_create_in": "VL.NS", "ns_from": [("VL.SRC", "_S")]}
    assert {"type": "FROM_NAMESPACE", "namespace": "VL.SRC", "alias": "_S"} in log["input_features"]
    assert log["resolved_features"]["Y"] == "VL.NS.Y" and log["resolved_features"]["W"] == "LOCAL.W"


def test_skipping_name_resolution_keeps_the_written_names(in_request):
    details, outputs = in_request(
        lambda: antlr.get_feature_details_from_antlr_actions(native_road("SELECT FB_SCALE(_P.A) AS _X"), {}, True))
    assert all("feature_absolute_name" not in r for r in details.antlr_features)
    assert "namespace_resolution_log" not in outputs
    [name] = list(details.local_features)
    assert name.startswith("UNNAMED_CTE_")
    assert details.local_features[name].params["x"] == Expression.Identifier("_P.A")


def test_defining_statements_come_in_kind_order_with_their_properties():
    actions = native_road(
        "CREATE FEATURES IN VL.B AS SELECT 1 AS F; CREATE FEATURE G AS FB_SCALE(2); SELECT H; SHOW CREATE FEATURES F")
    global_properties = {"namespace_used": "VL.U", "namespace_in": (None, None), "mode_temporary": None, "query": "q"}
    records = antlr.get_antlr_features_from_antlr_actions(list(actions.actions), global_properties)
    # The CREATE FEATURE statement's records first, then those of the
    # CREATE FEATURES statements in text order; F is selected by SHOW CREATE
    # only, H by the SELECT, the literal 1 by nobody, every record of a
    # single definition always.
    assert [(r["function"], r.get("feature_used") or r.get("value"), r["to_select"]) for r in records] == [
        ("FEATURE_IDENTIFIER", "G", True), ("FEATURE_IDENTIFIER", "G", True), ("FEATURE_LITERAL", "2", True),
        ("FB_SCALE", None, True), ("NAMESPACE_IDENTIFIER", "VL.B", False), ("FEATURE_LITERAL", "1", False),
        ("FEATURE_IDENTIFIER", "F", True), ("FEATURE_IDENTIFIER", "H", True),
    ]
    # A statement's own property wins; a null global one, or one of another name, never reaches a record.
    assert records[0]["properties"] == {"namespace_used": "VL.U", "mode_overwrite": "NORMAL", "mode_temporary": "PERSISTENT"}
    assert records[4]["properties"] == {"namespace_used": "VL.U", "namespace_in": "VL.B", "mode_overwrite": "NORMAL",
                                        "mode_temporary": "PERSISTENT"}
    assert records[-1]["properties"]["mode_temporary"] == "TEMPORARY"
    assert antlr._property_is_null((None, None)) and antlr._property_is_null(None)
    assert not antlr._property_is_null("") and not antlr._property_is_null([None, None])
    assert antlr._get_applicable_properties({"namespace_used": ""}, {"namespace_used": "VL.G"}) == {"namespace_used": ""}


def test_entries_a_record_already_holds_are_replaced_in_place_and_the_rest_appended():
    from velmora._engine.components.parser.antlr.models import AntlrAction
    from velmora._engine.shared.enums import OlvexActionType

    held = {"function": "FEATURE_IDENTIFIER", "to_select": "stale", "feature_used": "A", "properties": {"x": 1},
            "query_num": 9, "feature_name": "ID_1"}
    bare = {"function": "FEATURE_IDENTIFIER", "feature_used": "B", "feature_name": "ID_2"}
    actions = [AntlrAction({"action_type": OlvexActionType.CREATE_FEATURES, "query_num": 3,
                            "properties": {"namespace_in": "VL.N"}, "features": [held, bare]}),
               AntlrAction({"action_type": OlvexActionType.SELECT_FEATURES, "features": ["B"]})]
    first, second = antlr.get_antlr_features_from_antlr_actions(actions, {})
    assert list(first.items()) == [("function", "FEATURE_IDENTIFIER"), ("to_select", False), ("feature_used", "A"),
                                   ("properties", {"namespace_in": "VL.N"}), ("query_num", 3), ("feature_name", "ID_1")]
    assert list(second)[-3:] == ["properties", "query_num", "to_select"]
    assert second["to_select"] is True and second["query_num"] == 3
    # The parsed records are left as they were.
    assert held["to_select"] == "stale" and "query_num" not in bare


def test_records_and_maps_kept_apart_from_their_build_outlive_it_and_stay_the_hosts(in_request):
    # Enough records and calls that they are made in several batches: a few
    # of each kept from the start, the middle and the end, after everything
    # else of the build is dropped and other builds have reused its memory.
    query = "SELECT " + ", ".join(f"FB_SCALE(A{i}, {i}) AS X{i}" for i in range(60))
    details, outputs = in_request(lambda: antlr.get_feature_details_from_antlr_actions(native_road(query), {}))
    records = details.antlr_features
    assert len(records) > 200
    kept = [records[i] for i in (0, 63, 64, 127, len(records) - 1)]
    definitions = outputs["local_feature_definition_dicts"]["local_feature_definition_dicts"]
    names = ("X0", "X21", "X22", "X43", "X59")
    maps = [(definitions[n], details.local_features[n].meta, details.local_features[n].properties) for n in names]
    exprs = list(details.ids_to_exprs.values())[::40]
    expected = [dict(r) for r in kept], [tuple(dict(m) for m in each) for each in maps], [repr(e) for e in exprs]
    assert any(e.kind == "IDENTIFIER" for e in exprs)
    del records, details, outputs, definitions
    gc.collect()
    for _ in range(3):
        in_request(lambda: antlr.get_feature_details_from_antlr_actions(native_road(query.replace("(A", "(B")), {}))
    assert ([dict(r) for r in kept], [tuple(dict(m) for m in each) for each in maps], [repr(e) for e in exprs]) == expected
    assert maps[2][1]["position_info"] == (1, query.index("FB_SCALE(A22"), 1, query.index(", 22)") + 4)
    kept[1]["to_select"] = "changed"
    kept[1]["added"] = 1
    assert dict(kept[1]) == {**expected[0][1], "to_select": "changed", "added": 1}
    maps[1][2]["x"] = 1
    assert dict(maps[1][2]) == {**expected[1][1][2], "x": 1} and dict(maps[2][2]) == expected[1][2][2]
    assert [dict(r) for r in kept[2:]] == expected[0][2:]


def test_the_result_record_is_built_by_keyword_and_its_container_can_be_replaced():
    Record = antlr.GetFeatureDetailsFromAntlrActionsOutput
    fields = {"antlr_features": [], "ids_to_feature_names": {}, "ids_to_exprs": {}, "local_features": LocalFeatures()}
    record = Record(**fields)
    assert list(Record.model_fields) == list(fields)
    replacement = LocalFeatures()
    record.local_features = replacement
    assert record.local_features is replacement
    with pytest.raises(TypeError):
        Record(**{k: v for k, v in fields.items() if k != "ids_to_exprs"})
    with pytest.raises(TypeError):
        record.local_features = {}
    with pytest.raises(TypeError):
        antlr.get_feature_details_from_antlr_actions([], {})
    with pytest.raises(TypeError):
        antlr.get_feature_details_from_antlr_actions(native_road("SELECT 1"), {}, 1)
