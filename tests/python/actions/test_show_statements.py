"""The SHOW action: the filter each statement gives its listing, the
refusals of the dispatch, what a statement's values and options may (and
may not) write into the listing query, and the outputs of several SHOW
statements of one request."""

import contextvars

import duckdb
import pytest

from actions_support import parse, registry
from show_support import answer, column
from velmora._engine.components.actions.show_entities import generate_sql_filter_for_namespaces, show_entities
from velmora._engine.components.parser.antlr.models import AntlrActions
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.enums import OlvexActionType
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context

NS_FILTER = ("\n        \n            ((NAME LIKE 'VL.NS.%' AND NAME NOT LIKE 'VL.NS.%.%' ))\n        \n    ")


def dispatched(actions, tmp_path):
    """Runs the SHOW action over `actions` in a request of its own with a
    SQLite registry bound; the error it raised, or None."""

    def body():
        with registry(tmp_path / "registry.db"):
            cs.set_output_data_stack("default")
            try:
                show_entities(actions, False, L.DUCKDB)
            except Exception as error:  # noqa: BLE001 - the test reads it
                return error
            finally:
                cs.reset_context_state()
        return None

    return contextvars.Context().run(body)


@pytest.mark.parametrize("query, where", [
    ("SHOW FEATURES", ""),
    ("SHOW FEATURES VL.A, VL.B LIKE 'VL.%' WHERE STATUS = 'DEV'",
     "STATUS = 'DEV' AND NAME LIKE 'VL.%' AND (NAME = 'VL.A' OR NAME = 'VL.B')"),
    ("SHOW ALL FEATURES WHERE STATUS = 'DEV'", "TRUE"),
    ("SHOW FEATURES IN VL.NS", NS_FILTER),
    ("SHOW FEATURES IN VL.NS UP TO LEVEL 1", NS_FILTER),
    ("SHOW FEATURES LIKE 'VL.%' IN VL.NS", "NAME LIKE 'VL.%' AND " + NS_FILTER),
    ("SHOW FUNCTIONS LIKE 'A%' WHERE NAME <> 'ABS'", "NAME <> 'ABS' AND NAME LIKE 'A%'"),
    # A value is one text literal whatever quotes it holds.
    ("SHOW FUNCTIONS \"it's\", \"o'k\"", "(NAME = 'IT''S' OR NAME = 'O''K')"),
])
def test_each_statement_gives_its_listing_one_filter(query, where, tmp_path):
    actions = parse(query)
    assert dispatched(actions, tmp_path) is None
    assert list(actions)[0].data["where"] == where


def test_a_namespace_keeps_its_members_down_to_a_level_and_its_wildcards_stand_for_themselves():
    assert generate_sql_filter_for_namespaces(["VL.NS"], 1) == NS_FILTER
    assert "'VL.NS.%.%.%.%'" in generate_sql_filter_for_namespaces(["VL.NS"], 3)
    assert generate_sql_filter_for_namespaces(["VL.MY_NS"], 1) == (
        "\n        \n            ((NAME LIKE 'VL.MY\\_NS.%' ESCAPE '\\' AND NAME NOT LIKE 'VL.MY\\_NS.%.%' ESCAPE '\\' ))"
        "\n        \n    ")


def record(**fields):
    base = {"action_type": OlvexActionType.SHOW_ENTITIES, "entity": "FEATURES", "names": None, "options": {},
            "option_my": False, "option_recent": False, "option_all": False, "in_": None, "in_level": None,
            "pattern": None, "where": None, "order_by": None, "limit": None, "offset": None, "from_": None}
    return AntlrActions.from_dict_list([{**base, **fields}])


@pytest.mark.parametrize("actions, kind, code, message", [
    (parse("SHOW ALL MY RECENT FEATURES"), UserException, "OPTION-MY-NOT-IMPLEMENTED", "Option MY not implemented yet"),
    (parse("SHOW FEATURES IN VL.NS UP TO LEVEL 0"), UserException, "IN-LEVEL-OUT-OF-RANGE",
     "IN level must be between 1 and 99"),
    (parse("SHOW FEATURES IN VL.NS UP TO LEVEL 100"), UserException, "IN-LEVEL-OUT-OF-RANGE",
     "IN level must be between 1 and 99"),
    # FROM and IN together are refused before the kind of either is looked at.
    (record(from_=["VL.A"], in_=7), UserException, "CANNOT-USE-FROM-AND-IN", "Cannot use both FROM and IN"),
    (record(from_=["VL.A"]), UserException, "FROM-NOT-STRING", "FROM must be a string"),
    (record(in_=7), UserException, "IN-NAMESPACE-NOT-STRING", "IN namespace must be a string"),
    (parse("SHOW JOBS"), UserException, "UNKNOWN-ENTITY", "Unknown entity: entity='JOBS'"),
    (record(entity="FEATURE SIGNATURES"), UserException, "UNKNOWN-ENTITY",
     "Unknown entity: entity='FEATURE SIGNATURES'"),
    (parse("SHOW JDBC TABLES"), UserException, "JDBC-SEARCHES-WO-IN", "JDBC entities searches must use the IN criteria."),
    (parse("SHOW FUNCTIONS ORDER BY NAME || 'x'"), UserException, "SHOW-UNKNOWN-COLUMN", None),
    (parse("SHOW FUNCTIONS (EXCLUDE(ID))"), UserException, "SHOW-UNKNOWN-COLUMN", None),
    (parse("SHOW FEATURES (COLUMNS(NAME AS \"N FROM X\"))"), UserException, "SHOW-INVALID-COLUMN-ALIAS", None),
    # An alias that the listing query defines already, as a column or as what the columns are read from.
    (parse("SHOW FEATURES (COLUMNS(NAME AS POSITION))"), UserException, "SHOW-INVALID-COLUMN-ALIAS",
     "The alias 'POSITION' of the column 'NAME' is a name the listing show_features already gives to something "
     "else: choose another."),
    (parse("SHOW FEATURES (INCLUDE(STATUS AS SOURCE_FEATURES))"), UserException, "SHOW-INVALID-COLUMN-ALIAS", None),
    (parse("SHOW FUNCTIONS (COLUMNS(NAME AS N), INCLUDE(CATEGORY AS n))"), UserException, "SHOW-INVALID-COLUMN-ALIAS",
     "The alias 'N' of the column 'CATEGORY' is also the name the column 'NAME' is shown under."),
])
def test_refusals_of_the_dispatch(actions, kind, code, message, tmp_path):
    error = dispatched(actions, tmp_path)
    assert isinstance(error, kind), repr(error)
    assert getattr(error, "code", None) == code
    if message:
        assert getattr(error, "message", str(error)) == message
    assert "entities" not in cs.get_output_data().get("default", {})


@pytest.mark.parametrize("level", [1, 99])
def test_the_bounds_of_the_in_level_are_accepted(level, tmp_path):
    assert dispatched(parse(f"SHOW FEATURES IN VL.NS UP TO LEVEL {level}"), tmp_path) is None


def test_a_jdbc_listing_needs_a_caller():
    with pytest.raises(ApplicationException) as caught:
        answer("SHOW JDBC CATALOGS", identity=False)
    assert caught.value.code == "UNAUTHORIZED"
    level = answer("SHOW JDBC CATALOGS", project="any")
    assert level["entities"] == [["vl"]] and duckdb.sql(level["query_sql"]).fetchall() == [("vl",)]


@pytest.mark.parametrize("query", [
    # A text made to close the literal early and add a condition.
    "SHOW FUNCTIONS LIKE U&'%'' OR TRUE OR NAME LIKE ''%'",
    "SHOW FUNCTIONS \"ABS' OR NAME <> 'x\"",
    "SHOW FUNCTIONS LIKE 'x'' OR TRUE OR NAME LIKE ''%'",
])
def test_a_value_of_the_statement_cannot_add_conditions(query):
    assert answer(query)["entities"] == []


def test_options_choose_and_name_the_columns():
    level = answer("SHOW FUNCTIONS (COLUMNS(NAME AS N, DESCRIPTION), INCLUDE(ALIASES), EXCLUDE(DESCRIPTION)) "
                   "WHERE NAME = 'ABS'")
    assert level["query_outputs"] == [("N", "VARCHAR"), ("ALIASES", "ARRAY<VARCHAR>")]
    assert level["entities"] == [{"N": "ABS", "ALIASES": None}]
    # Column names are read as the listing spells them.
    assert answer("SHOW FUNCTIONS (COLUMNS(name)) ORDER BY name DESC LIMIT 1")["query_outputs"] == [("NAME", "VARCHAR")]
    # A column shown under its own name.
    level = answer("SHOW FUNCTIONS (COLUMNS(NAME AS name, CATEGORY AS CAT)) WHERE NAME = 'ABS'")
    assert level["query_outputs"] == [("NAME", "VARCHAR"), ("CAT", "ARRAY<VARCHAR>")]
    assert level["entities"][0]["NAME"] == "ABS"


def test_each_show_statement_of_a_request_answers_with_its_own_listing():
    level = answer("START TRANSACTION; SHOW FUNCTIONS (COLUMNS(NAME)) WHERE NAME = 'ABS'; "
                   "SHOW FUNCTIONS (COLUMNS(NAME)) WHERE NAME = 'ROUND'; COMMIT")
    second = [key for key in level if key.startswith("entities_")]
    assert level["entities"] == [{"NAME": "ABS"}] and len(second) == 1
    assert level[second[0]] == [{"NAME": "ROUND"}]
    queries = [value for key, value in level.items() if key.startswith("query_sql")]
    assert sorted(duckdb.sql(q).fetchall()[0][0] for q in queries) == ["ABS", "ROUND"]


@pytest.mark.parametrize("query, tail", [
    ("SHOW FUNCTIONS", ['WHERE (TRUE)', 'ORDER BY "DISPLAY_ORDER",\n    "NAME"\nLIMIT 10000']),
    ("SHOW FUNCTION TESTS LIMIT 0", ['ORDER BY "DISPLAY_ORDER",\n    "NAME"\nLIMIT 10000']),
    ("SHOW FUNCTIONS ORDER BY NAME ASC, DISPLAY_ORDER DESC LIMIT 3",
     ['ORDER BY "NAME",\n    "DISPLAY_ORDER" DESC\nLIMIT 3']),
])
def test_a_statement_without_filter_ordering_or_limit_gets_the_listings_own(query, tail):
    sql = answer(query)["show_entities internal postgres query: "]
    assert all(part in sql for part in tail), sql[-300:]
