"""The engine's entry and its statement pipeline: the response, the outputs
the entry writes, the argument checks, the pipeline's refusals, the hooks,
and the statements whose actions this engine build does not have yet."""

import uuid

import pytest

from orchestrator_support import outputs, request
from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import exec_query, query_vl_helper
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import AntlrActions, ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.user_context_state import cv_user_context


def test_the_response_has_four_keys_in_order_and_the_outputs_in_theirs():
    response = request("SELECT 1 + 2 AS x")
    assert list(response) == ["data", "errors", "debug_mode", "reference"]
    assert (response["errors"], response["debug_mode"], response["reference"]) == (None, False, "default")
    level = outputs(response)
    names = list(level)
    # The metaprogramming step records what it did in every request, before the parse.
    assert names[:4] == ["user", "metaprogramming_debug", "query_meta_transformation", "antlr_actions_cpp"]
    assert names[-3:] == ["execution_id", "total_time_in_seconds", "step_index"]
    assert names.index("local_features_parsing") < names.index("local_features_base") < names.index("query_sql")
    assert level["user"].id == "tester"
    assert uuid.UUID(str(level["execution_id"])).version == 4
    assert isinstance(level["total_time_in_seconds"], float) and level["total_time_in_seconds"] >= 0
    # The index lists every level's outputs written before it, and not itself.
    index = level["step_index"]
    assert index["default"] == names[:-1]
    assert set(index) == set(response["data"]) - {"metadata"}
    assert index["default.default"][0] == "fetch_sql_query: params"  # the fetch driver's own level
    assert cs.get_output_data_stack() == []  # the request's level is closed


@pytest.mark.parametrize("language, reference, code, message", [
    (None, "default", "LANGUAGE-REQUIRED", "Language must be provided"),
    (L.DUCKDB, None, "REFERENCE-REQUIRED", "Reference is required"),
])
def test_a_missing_language_or_reference_opens_no_level(language, reference, code, message):
    with pytest.raises(ApplicationException) as caught:
        query_vl_helper("SELECT 1 AS x", language, reference=reference)
    assert (caught.value.code, caught.value.message) == (code, message)
    assert cs.get_output_data_stack() in (None, [])


@pytest.mark.parametrize("kwargs, named", [
    ({"query": 1}, "query must be a str"),
    ({"language": "DUCKDB"}, "language must be a member of LanguageEnum"),
    ({"debug_mode": 1}, "debug_mode must be a bool"),
    ({"options": "inference_only"}, "options must be a list"),
    ({"options": ("inference_only",)}, "options must be a list"),
    ({"reference": 3}, "reference must be a str"),
    ({"features_non_affected": "A"}, "features_non_affected must be a list"),
    ({"transform_funcs": [print]}, "transform_funcs must be a dict"),
])
def test_arguments_of_the_wrong_type_are_refused_before_anything_happens(kwargs, named):
    arguments = {"query": "SELECT 1 AS x", "language": L.DUCKDB, "reference": "default", **kwargs}
    with pytest.raises(TypeError, match=named):
        query_vl_helper(**arguments)
    assert cs.get_output_data_stack() in (None, [])


# The query is the user's text, refused with a code at its place; a reference
# is the caller's argument, refused as the host refuses such a text.
@pytest.mark.parametrize("kwargs, refused", [
    ({"query": "SELECT '\ud800' AS x"}, UserException),
    ({"reference": "r\udcff"}, UnicodeEncodeError),
])
def test_a_text_no_utf8_can_hold_is_refused(kwargs, refused):
    arguments = {"query": "SELECT 1 AS x", "language": L.DUCKDB, "reference": "default", **kwargs}
    with pytest.raises(refused) as caught:
        query_vl_helper(**arguments)
    if refused is UserException:
        assert caught.value.code == "INPUT-NOT-UTF8"
    assert cs.get_output_data_stack() in (None, [])


def test_without_an_identity_the_request_fails_after_the_parse():
    cv_user_context.set(None)
    with pytest.raises(ApplicationException) as caught:
        request("SELECT 1 AS x")
    assert caught.value.code == "UNAUTHORIZED"
    level = cs.get_output_data()["default"]
    assert level["user"] is None and "antlr_actions_cpp" not in level
    # A text that does not parse reports its syntax error first.
    with pytest.raises(UserException) as caught:
        request("SELECT SELECT")
    assert caught.value.code.startswith("SYNTAX-ERROR/")


def test_debug_mode_is_reported_and_a_nested_level_is_named_by_its_path():
    cs.set_output_data_stack("default")
    cs.add_output_data("host_marker", 1)
    response = query_vl_helper("SELECT 2 AS y", L.DUCKDB, True, None, "meta_evaluation")
    assert response["reference"] == "default.meta_evaluation" and response["debug_mode"] is True
    assert "default" in response["data"] and "query_sql" in outputs(response)
    assert cs.get_output_data_stack() == ["default"]  # the caller's level is current again


# ------------------------------------------------------------------ the pipeline's own refusals

def test_a_query_without_statements_is_refused():
    with pytest.raises(UserException) as caught:
        exec_query(AntlrActions([]), L.DUCKDB, "", reference="default")
    assert (caught.value.code, caught.value.message) == ("NO-ACTION-FOUND", "No actions found in the query.")


@pytest.mark.parametrize("query, code, line, column", [
    ("\n\n   SELECT ABS(1, 2) AS x", "INVALID-ARGUMENT-COUNT", 3, 10),
    ("SELECT ((1)) AS a, ABS('a') AS x", "FUNCTION-SIGNATURE-UNKNOWN", 1, 23),
    # an unknown name: where it is read, not the feature or item that reads it
    ("\n\n   WITH x := 1 SELECT y", "FEATURE-NOT-FOUND", 3, 22),
    ("WITH x := 1, b := ((x)) + CASE WHEN x = 1 THEN c END SELECT b", "FEATURE-NOT-FOUND", 1, 47),
    ("WITH x := 1 SELECT x,\n  y + 1 AS z", "FEATURE-NOT-FOUND", 2, 2),
    # INPUT given a value that other features compute instead of a type
    ("WITH a := INPUT(NULL), b := a + 1 SELECT b", "EXTERNAL-TYPE-NOT-TYPE", 1, 16),
    ("WITH x := 1, a := INPUT(ABS(x)) SELECT a", "EXTERNAL-TYPE-NOT-TYPE", 1, 24),
    # a cycle of several features: at the member written first, whatever its name
    ("WITH b := 1 + a,\n     a := b + 1 SELECT a", "CYCLE-DETECTED", 1, 10),
    ("WITH x := 1, c := x + b, b := a + 1,\n a := c SELECT a", "CYCLE-DETECTED", 1, 18),
    ("WITH a := 1,\n  b := X'0F' SELECT b", "LITERAL-NON-SUPPORTED", 2, 7),
])
def test_refusals_after_the_parse_are_at_the_position_the_user_wrote(query, code, line, column):
    # The features keep positions of the cleaned text (trimmed, without the
    # doubled parentheses); the refusal shows those of the text as written.
    with pytest.raises(UserException) as error:
        request(query)
    assert error.value.code == code
    assert (error.value.location[0].line, error.value.location[0].column) == (line, column)


def test_unwrapped_statements_that_change_the_registry_are_refused():
    with pytest.raises(UserException) as caught:
        request("CREATE FEATURES AS SELECT VL.T.A := 1; SELECT 2 AS b")
    assert caught.value.code == "MULTISTATEMENT-QUERY-NOT-WRAPPED"
    assert caught.value.message == ('Multi-statement queries must be wrapped into "START TRANSACTION;" and '
                                    '"COMMIT;" commands.')


def test_two_selects_need_no_transaction_and_each_gets_its_own_outputs():
    level = outputs(request("SELECT 1 AS a; SELECT 2 AS b"))
    sql = [value for name, value in level.items() if name.startswith("query_sql")]
    assert len(sql) == 2 and "query_sql" in level
    assert [name for name in level if name.startswith("query_outputs")][1].startswith("query_outputs_")


@pytest.mark.parametrize("query, rows", [
    ("CONST c := 1 SELECT @literal(c) AS x", [(1,)]),
    ("const c := 1; select @literal(c) + 1 as x", [(2,)]),
    ("SELECT @literal('x') AS x", [("x",)]),
    ("SELECT @echo('1') AS x", [(1,)]),
])
def test_metaprogramming_runs_before_the_parse(query, rows):
    assert duckdb_rows(outputs(request(query))["query_sql"]) == rows


@pytest.mark.parametrize("query, rows", [
    # The word in quoted text, in a comment, or with no block after it.
    ("SELECT 'CONST VALUE' AS y", [("CONST VALUE",)]),
    ("SELECT 'a' AS y -- CONST c := 1; SELECT", [("a",)]),
    ("SELECT ROW(1 AS \"CONST y\") AS r, 'with' AS z /* CONST c := 1 SELECT */", [({"const y": 1}, "with")]),
    ("WITH x := INPUT(VARCHAR) SELECT x FOR x := BIND_SQL(SELECT 'CONST' AS x)", [("CONST",)]),
])
def test_a_const_word_that_opens_no_block_goes_to_the_parser(query, rows):
    assert duckdb_rows(outputs(request(query))["query_sql"]) == rows


def test_a_format_statement_is_laid_out_as_written_and_refuses_echo():
    with pytest.raises(UserException) as caught:
        request("  format CONST c := @echo('1') SELECT c AS x")
    assert caught.value.code == "FORMAT-ECHO-NOT-SUPPORTED"
    assert caught.value.message == ("Queries containing @echo() cannot be formatted because @echo() injects "
                                    "arbitrary text.")
    assert "user" in cs.get_output_data()["default"]
    # Without @echo the CONST block is not run: the text goes to the FORMAT action as written.
    (text,), = duckdb_rows(outputs(request("FORMAT CONST c := 1 SELECT c AS x"))["query_sql"])
    assert text.startswith("CONST")


# ------------------------------------------------------------------ hooks and the base container

def test_the_parsing_hook_replaces_the_container_for_every_later_step():
    # The hook swaps the features of "1 + 2" for those of "40 + 2": the SQL computes 42.
    other = antlr.get_feature_details_from_antlr_actions(
        sb.parse_actions("SELECT 40 + 2 AS x", ParserOpts(debug=False)).unwrap(), {}).local_features
    seen = []

    def record(qa):
        seen.append(qa)
        return qa

    level = outputs(request("SELECT 1 + 2 AS x", transform_funcs={"local_features_parsing": lambda lf: other,
                                                                  "query_attributes": record}))
    assert level["local_features_parsing_after_transform"] is other
    assert duckdb_rows(level["query_sql"])[0][-1] == 42
    assert seen == [level["query_attributes"]]


def test_a_select_translates_a_clone_of_the_base_container():
    response = request("WITH a := 2 SELECT a * 3 AS b")
    base = outputs(response)["local_features_base"]
    translated = response["data"]["default.default"]["local_features fetch_sql_query final"]
    assert translated is not base and "B" in base.keys()
    assert list(translated.final_nodes) == ["B"] and list(base.final_nodes) != ["B"]


def test_what_the_select_changes_in_its_clone_never_shows_in_the_base():
    # The merge's keys are added to M's own parameters and K becomes a read of
    # the bound table, both in place in the clone the select translates.
    query = ("WITH k := INPUT(BIGINT), a := ARRAY[ROW(k AS id, 'p' AS l)], b := ARRAY[ROW(k AS id, k * 10 AS v)] "
             "SELECT k AS kk, ARRAY_MERGE(a, b JOIN ON id) AS m FOR k := BIND_VALUES(ARRAY[1, 2])")
    settings = ("final_nodes", "intermediary_nodes", "isolated_features", "options")
    completed = {}

    def snapshot_of_the_completed_base(qa):
        base = cs.get_local_features_base()
        completed.update(base=base, features=base.to_dict(), language=base.get_language(),
                         settings=[list(getattr(base, name)) for name in settings])
        return qa

    response = request(query, transform_funcs={"query_attributes": snapshot_of_the_completed_base})
    base = outputs(response)["local_features_base"]
    translated = response["data"]["default.default"]["local_features fetch_sql_query final"]
    assert base is completed["base"] and translated is not base
    assert "feature_keys" in translated["M"].params and translated["K"].function != "INPUT"
    assert "feature_keys" not in base["M"].params and base["K"].function == "INPUT"
    assert base.to_dict() == completed["features"] and base.get_language() == completed["language"]
    assert [list(getattr(base, name)) for name in settings] == completed["settings"]


def test_a_parse_only_explain_prepares_the_base_and_answers_nothing():
    actions = sb.parse_actions("EXPLAIN SELECT 1 AS x", ParserOpts(debug=False)).unwrap()
    actions[-1]["output"] = ["PARSING"]
    cs.set_output_data_stack("default")
    exec_query(actions, L.DUCKDB, "EXPLAIN SELECT 1 AS x", reference="default")
    level = cs.get_output_data()["default"]
    assert "local_features_base" in level and "query_sql" not in level
    assert {"antlr_actions", "used_global_properties", "feature_details_from_antlr_actions"} <= set(level)


def test_the_pipeline_runs_parsed_statements_directly():
    actions = sb.parse_actions("SELECT 4 AS z", ParserOpts(debug=False)).unwrap()
    cs.set_output_data_stack("default")
    assert exec_query(actions, L.DUCKDB, "SELECT 4 AS z", reference="default") is None
    assert "query_sql" in cs.get_output_data()["default"]
