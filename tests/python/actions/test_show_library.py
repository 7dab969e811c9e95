"""The listings of the function library: SHOW FUNCTIONS, SHOW FUNCTION
SIGNATURES and SHOW FUNCTION TESTS, their rows over the registry in force,
the pieces those rows are made of, and the memo that keeps them."""

import contextvars
import json
import threading
import uuid

import duckdb
import pytest

from catalogue_support import examples_of
from show_support import answer, column
from sql_support import datafusion_rows, parse_sql
from velmora._engine.components.actions import show_entities as show
from velmora._engine.datamodel.functions.ordering import get_member_display_order
from velmora._engine.datamodel.functions.example import example, examples_label
from velmora._engine.datamodel.functions.function import FunctionConfig, OperatorConfig
from velmora._engine.datamodel.functions.metadata import (
    DocGenericType,
    DocGenericTypeFamily,
    DocParam,
    DocReturn,
    DocSignature,
    FunctionDoc,
    OperatorDoc,
)
from velmora._engine.datamodel.functions.registry import (
    get_function_registry,
    get_global_function_registry,
    get_local_function_registry,
    is_function_public,
)
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import FunctionCategoryEnum as C
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import RestrictionEnum as R


def in_context(body):
    return contextvars.Context().run(body)


def documented_operators():
    return {name: op for name, op in get_global_function_registry().operators.items()
            if op.doc is not None and op.category is not None}


def listed_name(op, key):
    return op.display_name or key


# ------------------------------------------------------------------ the pieces


@pytest.mark.parametrize("category, words", [
    (C.DATE_AND_TIME__ARITHMETIC_DATE, ["Date And Time", "Arithmetic Date"]),
    (C.ARRAY_OF_ROWS__INDEXING, ["Array Of Rows", "Indexing"]),
    (C.CONDITIONAL, ["Conditional"]),
    (C.GROUP_BY__COUNTING, ["Group By", "Counting"]),
])
def test_a_category_reads_as_title_cased_words(category, words):
    assert show._format_category(category) == words


@pytest.mark.parametrize("template, shown", [
    ("{{ x }} IS NULL", "x IS NULL"),
    ("{{x}}+{{  y }}", "x+y"),
    ("  {a} || {{ b }}  ", "{a} || b"),
    ("   ", None),
    ("", None),
    (None, None),
])
def test_an_operator_template_shows_its_operands_by_name(template, shown):
    assert show._clean_operator(template) == shown


def test_rows_are_ranked_within_each_category_position_without_gaps():
    rows = [
        {"NAME": "B", "DISPLAY_ORDER": [3, 200]},
        {"NAME": "A", "DISPLAY_ORDER": [3, 200]},
        {"NAME": "Z", "DISPLAY_ORDER": [1, 900]},
        {"NAME": "C", "DISPLAY_ORDER": [3, 100]},
        {"NAME": "D"},  # no order: counts as [0, 0]
        {"NAME": "A", "DISPLAY_ORDER": [3, 200], "SECOND": True},  # ties keep their order
    ]
    ordered = show._sequentialize_display_order(rows)
    assert ordered is rows
    assert [(r["NAME"], r["DISPLAY_ORDER"]) for r in rows] == [
        ("D", [0, 1]), ("Z", [1, 1]), ("C", [3, 1]), ("A", [3, 2]), ("A", [3, 3]), ("B", [3, 4])]
    assert rows[4].get("SECOND") is True


def sig(*params, result=None, **fields):
    return DocSignature(parameters=list(params), return_type=result, **fields)


@pytest.mark.parametrize("signature, text", [
    (sig(DocParam("x", "DOUBLE", "a"), DocParam("n", "BIGINT", "b", optional=True, default="0"),
         result=DocReturn("DOUBLE", "r")), "F(x: DOUBLE, n: BIGINT = 0) -> DOUBLE"),
    (sig(DocParam("x", "DOUBLE", "a"), DocParam("n", "BIGINT", "b", optional=True), result=DocReturn("DOUBLE", "r")),
     "F(x: DOUBLE, n: BIGINT [optional]) -> DOUBLE"),
    (sig(DocParam("n", "BIGINT", "b", optional=True, default="")), "F(n: BIGINT [optional])"),
    (sig(DocParam("a", T.ARRAYBIGINT, "b")), "F(a: ARRAYBIGINT)"),
    (sig(result=DocReturn("DOUBLE", "r")), "F() -> DOUBLE"),
])
def test_a_documented_signature_reads_as_a_call(signature, text):
    assert show._render_signature_string("F", signature) == text


def test_documented_signatures_give_rows_with_their_own_fields_or_the_entrys():
    generics = [DocGenericType("T", DocGenericTypeFamily.CUSTOM, (T.BIGINT, T.DOUBLE)),
                DocGenericType("U", DocGenericTypeFamily.ANY),
                DocGenericType("V", DocGenericTypeFamily.COMPARABLE, description="mine")]
    signatures = [
        sig(DocParam("x", "T", "a"), result=DocReturn("U", "out"), generics_types=generics, label="one",
            category=C.MATH__ROUNDING, display_order=0, description="", sig_notes="own notes"),
        sig(),  # neither parameters nor a result: no row
        sig(DocParam("y", "BIGINT", "a")),
    ]
    rows = show._build_signature_rows("F", C.CONDITIONAL, signatures, "entry text", 700, "entry notes", "{{ x }} ~ y")
    assert len(rows) == 2
    first, second = rows
    assert first["CATEGORY"] == ["Math", "Rounding"]
    assert first["DISPLAY_ORDER"] == [get_member_display_order(C.MATH__ROUNDING), 0]
    assert (first["LABEL"], first["DESCRIPTION"], first["NOTES"]) == ("one", "", "own notes")
    assert (first["RETURN_TYPE"], first["RETURN_DESCRIPTION"]) == ("U", "out")
    assert first["GENERICS"] == {
        "T": {"family": "custom", "types": ["BIGINT", "DOUBLE"], "description": "Custom types: BIGINT | DOUBLE"},
        "U": {"family": "any", "types": [], "description": "Any type"},
        "V": {"family": "comparable", "types": ["BIGINT", "DOUBLE", "VARCHAR", "BOOLEAN", "DATE", "TIMESTAMP"],
              "description": "mine"},
    }
    assert first["OPERATOR"] == "x ~ y"
    assert second["CATEGORY"] == ["Conditional"]
    assert second["DISPLAY_ORDER"] == [get_member_display_order(C.CONDITIONAL), 700]
    assert (second["DESCRIPTION"], second["NOTES"], second["GENERICS"]) == ("entry text", "entry notes", None)
    assert (second["RETURN_TYPE"], second["RETURN_DESCRIPTION"]) == (None, None)
    # The key follows the content: equal rows, equal keys.
    again = show._build_signature_rows("F", C.CONDITIONAL, [signatures[2]], "entry text", 700, "entry notes",
                                       "{{ x }} ~ y")
    assert again[0]["UNIQID"] == second["UNIQID"] != first["UNIQID"]


def test_a_function_without_documented_signatures_is_listed_by_its_declared_ones():
    config = FunctionConfig(name="F", category=C.MATH__ARITHMETIC, positions=["a", "b"],
                            signatures={(T.BIGINT, T.BIGINT, T.BIGINT): {}, (T.DOUBLE,): {}})
    rows = show._fallback_signatures_from_config("F", config)
    assert [(r["SIGNATURE"], r["PARAMETER_TYPES"], r["RETURN_TYPE"], r["PARAMETER_NAMES"]) for r in rows] == [
        ("F(BIGINT, BIGINT) -> BIGINT", ["BIGINT", "BIGINT"], "BIGINT", ["a", "b"]),
        ("F() -> DOUBLE", [], "DOUBLE", ["a", "b"]),
    ]
    assert rows[0]["DISPLAY_ORDER"] == [get_member_display_order(C.MATH__ARITHMETIC), 0]


def test_examples_are_counted_without_their_labels():
    examples = [examples_label("group"), example("F(1)", "1", "1", "one"), example("F(2)", "2", "2", "two")]
    signature = sig(DocParam("x", "BIGINT", "a"), examples=[examples_label("more"), example("F(3)", "3", "3", "n")])
    config = FunctionConfig(name="F", category=C.MATH__ARITHMETIC, examples=examples,
                            doc=FunctionDoc(signatures=(signature,)))
    assert show._count_examples(config) == 3
    assert show._count_examples(OperatorConfig(name="F_OP", category=C.MATH__ARITHMETIC)) == 0


# ------------------------------------------------------------------ the rows over the registry


def test_functions_rows_hold_every_public_entry_and_every_documented_operator():
    rows = show.generate_dict_for_show_functions()
    functions = {name: c for name, c in get_function_registry().get_all_functions().items() if is_function_public(c)}
    operators = documented_operators()
    assert sorted(r["NAME"] for r in rows) == sorted([*functions, *(listed_name(op, k) for k, op in operators.items())])
    assert not any(c.category == C.INTERNAL for c in functions.values())
    assert "VALUE" in get_function_registry().get_all_functions() and "VALUE" not in {r["NAME"] for r in rows}

    by_position = {}
    for row in rows:
        config = functions.get(row["NAME"])
        category = config.category if config else next(
            op.category for k, op in operators.items() if listed_name(op, k) == row["NAME"])
        assert row["CATEGORY"] == show._format_category(category)
        assert row["DISPLAY_ORDER"][0] == get_member_display_order(category)
        by_position.setdefault(row["DISPLAY_ORDER"][0], []).append(row["DISPLAY_ORDER"][1])
        if config is None:
            assert (row["HAS_OPERATOR_FORM"], row["PARAMETERS"], row["ALIASES"]) == (False, None, None)
        else:
            assert row["PARAMETERS"] == list(config.positions) and row["LINKED_FUNCTIONS"] is None
    assert all(ranks == list(range(1, len(ranks) + 1)) for ranks in by_position.values())
    assert [r["DISPLAY_ORDER"] for r in rows] == sorted(r["DISPLAY_ORDER"] for r in rows)

    abs_row = next(r for r in rows if r["NAME"] == "ABS")
    assert abs_row["CATEGORY"] == ["Math", "Sign And Absolute"] and abs_row["RESTRICTIONS"] == []
    assert abs_row["SIGNATURES_COUNT"] == 1 and abs_row["EXAMPLES_COUNT"] > 0


def test_signature_rows_are_the_documented_call_forms_or_else_the_declared_ones():
    rows = show.generate_dict_for_show_function_signatures()
    counts = {}
    for row in rows:
        counts[row["NAME"]] = counts.get(row["NAME"], 0) + 1
    for name, config in get_function_registry().get_all_functions().items():
        if not is_function_public(config):
            assert name not in counts
            continue
        documented = [s for s in getattr(config.doc, "signatures", None) or () if s.parameters or s.return_type]
        declared = len(config.signatures) if not getattr(config.doc, "signatures", None) else 0
        assert counts.get(name, 0) == (len(documented) or declared), name
    assert next(r for r in rows if r["NAME"] == "ABS")["SIGNATURE"] == "ABS(number: T) -> T"
    like = next(r for r in rows if r["NAME"] == "LIKE")
    assert like["SIGNATURE"] == "LIKE(string: VARCHAR, pattern: VARCHAR, escape: VARCHAR [optional]) -> BOOLEAN"
    assert len({r["UNIQID"] for r in rows}) == len({repr(sorted(r.items())) for r in rows})


def test_tests_rows_are_the_examples_of_the_catalogue():
    rows = show.generate_dict_for_show_function_tests()
    expected = []
    for name, config in get_function_registry().get_all_functions().items():
        if is_function_public(config):
            expected += [(name, e.call) for e in examples_of(config)]
    for key, op in documented_operators().items():
        expected += [(listed_name(op, key), e.call) for e in examples_of(op)]
    assert sorted((r["NAME"], r["CALL"]) for r in rows) == sorted(expected)
    restricted = [r for r in rows if r["RESTRICTIONS"]]
    assert all(r["RESTRICTIONS"] == sorted(r["RESTRICTIONS"]) for r in restricted)
    assert all(r["EXPECTED_TYPE"] is None or hasattr(T, r["EXPECTED_TYPE"]) for r in rows)


def test_an_example_lists_its_restrictions_sorted_and_its_type_by_name():
    config = FunctionConfig(name="F", category=C.MATH__ARITHMETIC, examples=[
        example("F(1)", "1", ("1", T.BIGINT), "n", [R.TRINO, R.DUCKDB]), example("F(NULL)", "NULL", (None, None), "z")])

    def body():
        get_local_function_registry().add_function(config)
        return [r for r in show.generate_dict_for_show_function_tests() if r["NAME"] == "F"]

    rows = in_context(body)
    assert [(r["EXPECTED_OUTPUT"], r["EXPECTED_TYPE"], r["RESTRICTIONS"]) for r in rows] == [
        ("1", "BIGINT", ["DUCKDB", "TRINO"]), ("NULL", None, None)]


# ------------------------------------------------------------------ the memo


def unique_public_function():
    name = "SHOWN_" + uuid.uuid4().hex[:8].upper()
    get_global_function_registry().register_function(
        FunctionConfig(name=name, category=C.MATH__ARITHMETIC, doc=FunctionDoc(description="shown")))
    return name


def test_the_kept_rows_follow_the_registry():
    names = {r["NAME"] for r in show.generate_dict_for_show_functions()}
    added = unique_public_function()
    assert added not in names
    assert added in {r["NAME"] for r in show.generate_dict_for_show_functions()}


def test_a_requests_own_functions_are_listed_for_it_alone():
    udf = FunctionConfig(name="MY_OWN_" + uuid.uuid4().hex[:6].upper(), category=C.UDF,
                         doc=FunctionDoc(description="mine"))

    def with_udf():
        get_local_function_registry().add_function(udf)
        return {r["NAME"] for r in show.generate_dict_for_show_functions()}

    assert udf.name in in_context(with_udf)
    assert udf.name not in in_context(lambda: {r["NAME"] for r in show.generate_dict_for_show_functions()})


@pytest.mark.parametrize("build", [show.generate_dict_for_show_functions,
                                   show.generate_dict_for_show_function_signatures,
                                   show.generate_dict_for_show_function_tests])
def test_concurrent_first_builds_give_whole_lists(build):
    unique_public_function()  # the kept lists are stale now
    barrier = threading.Barrier(8)
    results = [None] * 8

    def worker(i):
        barrier.wait()
        results[i] = in_context(build)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    serial = build()
    assert all(result == serial for result in results)


# ------------------------------------------------------------------ through requests


def test_show_functions_answers_with_the_rows_it_selects():
    level = answer("SHOW FUNCTIONS (INCLUDE(HAS_OPERATOR_FORM, EXAMPLES_COUNT)) LIKE 'A%' "
                   "ORDER BY NAME DESC LIMIT 5")
    rows = sorted((r for r in show.generate_dict_for_show_functions() if r["NAME"].startswith("A")),
                  key=lambda r: r["NAME"], reverse=True)[:5]
    columns = ["NAME", "CATEGORY", "DISPLAY_ORDER", "DESCRIPTION", "ALIASES", "OPERATOR", "PARAMETERS",
               "RESTRICTIONS", "NOTES", "SEE_ALSO", "HAS_OPERATOR_FORM", "EXAMPLES_COUNT"]
    assert [name for name, _ in level["query_outputs"]] == columns
    assert level["entities"] == [{c: r[c] for c in columns} for r in rows]
    # The answer is a query over the rows as literals.
    assert duckdb.sql(level["query_sql"]).fetchall() == [tuple(r[c] for c in columns) for r in rows]
    assert "data_table" in level["show_entities internal postgres query: "]


@pytest.mark.parametrize("entity, own_column", [
    (words, own_column)
    for forms, own_column in [
        (["FUNCTION", "FUNCTIONS"], "SEE_ALSO"),
        (["FUNCTION SIGNATURE", "FUNCTION SIGNATURES", "FUNCTIONS SIGNATURE", "FUNCTIONS SIGNATURES"], "SIGNATURE"),
        (["FUNCTION TEST", "FUNCTION TESTS", "FUNCTIONS TEST", "FUNCTIONS TESTS"], "COMMAND_CALL"),
    ]
    for words in forms
])
def test_every_form_of_the_entity_words_lists_its_library(entity, own_column):
    level = answer(f"SHOW {entity} WHERE NAME = 'ABS'")
    assert level["entities"] and set(column(level, "NAME")) == {"ABS"}
    assert own_column in level["entities"][0]


def test_the_whole_listings_read_back_from_their_queries_in_every_dialect():
    for entity in ("FUNCTIONS", "FUNCTION SIGNATURES", "FUNCTION TESTS"):
        level = answer(f"SHOW {entity}")
        names = [name for name, _ in level["query_outputs"]]
        expected = [tuple(row[name] for name in names) for row in level["entities"]]
        got = duckdb.sql(level["query_sql"]).fetchall()
        # JSON comes back as its text, which each engine writes in its own spacing.
        assert len(got) == len(expected) > 100
        json_at = [i for i, (_, kind) in enumerate(level["query_outputs"]) if kind == "JSON"]
        normal = lambda rows: [tuple(json.loads(v) if i in json_at and isinstance(v, str) else v
                                     for i, v in enumerate(row)) for row in rows]
        assert normal(got) == normal(expected)
        # The list columns (category, display order, ...) included.
        assert normal(datafusion_rows(answer(f"SHOW {entity}", language=L.DATAFUSION)["query_sql"])) == normal(got)
        for language, dialect in [(L.TRINO, "trino"), (L.BIGQUERY, "bigquery")]:
            parse_sql(answer(f"SHOW {entity} LIMIT 3", language=language)["query_sql"], dialect)
