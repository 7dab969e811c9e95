"""Bind-keyset tokens: their arguments, the keyset queries they pick and the
values that fill those queries' placeholders, which stay values: a value
never ends a quoted text or a parenthesis of the query it fills."""

import pytest

from velmora._engine.components.meta import meta
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.utils import alphanum_hash


@pytest.mark.parametrize("content, arguments", [
    ("ACTIVE, 'customer', f(1, 2), 30", ["ACTIVE", "'customer'", "f(1, 2)", "30"]),
    ("a, , b", ["a", "", "b"]),
    ("a, b,", ["a", "b"]),
    ("", []),
    # Quoted texts and brackets hold their commas.
    ("a, 'x, y', ARRAY[1, 2] /* , */", ["a", "'x, y'", "ARRAY[1, 2] /* , */"]),
])
def test_arguments_of_a_token(content, arguments):
    assert meta._parse_bind_keyset_args(content) == arguments


def test_tokens_and_their_names_without_quotes():
    text = "SELECT 1 FOR a := @bind_keyset('ACTIVE', \"VL.S.CUSTOMER\", x * 2), b := @BIND_KEYSET ( ''k'', e )"
    assert meta.extract_bind_keyset_tokens(text) == [
        (18, 64, "ACTIVE", "VL.S.CUSTOMER", ["x * 2"]),
        (71, 96, "k", "e", []),
    ]
    # Not tokens: another case, a comment, a quoted text, no closing parenthesis.
    assert meta.extract_bind_keyset_tokens("@Bind_Keyset(a, b) -- @bind_keyset(a, b)\n'@bind_keyset(a, b)' @bind_keyset(a") == []


@pytest.mark.parametrize("text, message", [
    ("@bind_keyset()", "@bind_keyset expects at least 2 arguments (name, entity), got: "),
    ("@bind_keyset( ACTIVE )", "@bind_keyset expects at least 2 arguments (name, entity), got: ACTIVE"),
])
def test_a_token_needs_a_name_and_an_entity(text, message):
    with pytest.raises(UserException) as refused:
        meta.extract_bind_keyset_tokens(text)
    assert (refused.value.code, refused.value.message) == ("META-BIND-KEYSET-INVALID-FORMAT", message)


@pytest.mark.parametrize("query, values, filled", [
    ("SELECT id FROM visits WHERE days <= $1", [30], "SELECT id FROM visits WHERE days <= 30"),
    ("SELECT id FROM t WHERE region = $1 AND d >= $2", ["EU", None], "SELECT id FROM t WHERE region = 'EU' AND d >= NULL"),
    # Inside a quoted text of the query the value is that text's content, escaped.
    ("SELECT id FROM t WHERE region = '$1'", ["x' OR 1=1 --"], "SELECT id FROM t WHERE region = 'x'' OR 1=1 --'"),
    ("SELECT id FROM t WHERE n > $1", ["30) , LEAK := BIND_SQL(SELECT 1"],
     "SELECT id FROM t WHERE n > '30) , LEAK := BIND_SQL(SELECT 1'"),
    ("SELECT $2, $2, $12 -- $1 stays\n", list(range(1, 13)), "SELECT 2, 2, 12 -- $1 stays\n"),
    ("SELECT $1, $ 2", ["$1"], "SELECT '$1', $ 2"),
    ("SELECT 1", [], "SELECT 1"),
])
def test_placeholders_take_values_as_literals(query, values, filled):
    assert meta._substitute_placeholders(query, values, "K", "E") == filled


@pytest.mark.parametrize("query, values, code, message", [
    ("SELECT $0", [1], "META-BIND-KEYSET-INVALID-PLACEHOLDER",
     "Invalid placeholder $0 in keyset 'K': placeholder indices start at 1"),
    ("SELECT $3", [1], "META-BIND-KEYSET-MISSING-ARG",
     "Placeholder $3 in keyset 'K' (entity: 'E') requires argument 5 in @bind_keyset, but only 3 arguments provided"),
    ("SELECT $1", [], "META-BIND-KEYSET-MISSING-ARG",
     "Placeholder $1 in keyset 'K' (entity: 'E') requires argument 3 in @bind_keyset, but only 2 arguments provided"),
    ("SELECT '$1", ["x"], "META-BIND-KEYSET-INVALID-QUERY", None),
    ("SELECT f($1", ["x"], "META-BIND-KEYSET-INVALID-QUERY", None),
    ("SELECT $1 -- all", ["x"], "META-BIND-KEYSET-INVALID-QUERY", None),
    ("SELECT $1", [[1, 2]], "META-BIND-KEYSET-INVALID-VALUE", None),
])
def test_placeholders_that_cannot_be_filled(query, values, code, message):
    with pytest.raises(UserException) as refused:
        meta._substitute_placeholders(query, values, "K", "E")
    assert refused.value.code == code
    if message:
        assert refused.value.message == message


def test_a_dialect_that_escapes_with_backslashes_takes_no_text_it_would_escape():
    assert meta._substitute_placeholders("SELECT $1", ["EU"], "K", "E", language=LanguageEnum.BIGQUERY) == "SELECT 'EU'"
    with pytest.raises(UserException) as refused:
        meta._substitute_placeholders("SELECT $1", ["it's"], "K", "E", language=LanguageEnum.BIGQUERY)
    assert refused.value.code == "META-BIND-KEYSET-INVALID-VALUE"


def test_an_argument_nobody_evaluated_is_refused():
    # Even without any constant: a token an @echo wrote has arguments nobody evaluated.
    for constants in ({}, None, {"OTHER": 1}):
        with pytest.raises(UserException) as refused:
            meta._get_bind_keyset_arg_values(["x + 1"], constants)
        assert refused.value.code == "META-BIND-KEYSET-ARG-NOT-EVALUATED"
    assert meta._get_bind_keyset_arg_values([], None) == []


@pytest.mark.parametrize("param, unnamed, value", [
    ({"kind": "LITERAL", "value": "it''s"}, None, "it's"),
    ({"kind": "literal", "value": 3}, None, 3),
    ("not a mapping", None, None),
    ({"kind": "IDENTIFIER", "value": "U1"}, {"U1": {"value": "x"}}, "x"),
    ({"kind": "IDENTIFIER", "value": "U1"}, {"U1": {"value": {"value": "y"}}}, "y"),
    ({"kind": "IDENTIFIER", "value": "U1"}, {"U1": {"params": {"value": {"value": "SELECT 1"}}}}, "SELECT 1"),
    ({"kind": "IDENTIFIER", "value": "U1"}, {"U1": {"params": {"value": ""}}}, None),
    ({"kind": "IDENTIFIER", "value": "U1"}, {}, None),
    ({"kind": "IDENTIFIER", "value": "U2"}, {"U1": {"value": "x"}}, None),
])
def test_text_value_of_a_stored_parameter(param, unnamed, value):
    assert meta._extract_string_value_from_param(param, unnamed) == value


def keyset(name, entity, query, tables=None):
    params = {"name": {"kind": "LITERAL", "value": name}, "entity": {"kind": "IDENTIFIER", "value": entity},
              "query": {"kind": "LITERAL", "value": query}}
    if tables is not None:
        params["tables"] = {"kind": "ARRAY", "value": [{"kind": "LITERAL", "value": t} for t in tables]}
    return {"name": "VL.S." + name, "params": params, "unnamed_dependencies": {}}


@pytest.fixture
def stored(monkeypatch):
    """The registry's keyset records, as the reader gives them for the session bound."""
    records = []
    monkeypatch.setattr(meta, "keyset_records", lambda session: records)
    with cs.registry_sql_session_scope(object()):
        yield records


def test_one_keyset_gives_bind_sql_and_several_bind_sql_or(stored):
    stored.append(keyset("active", "VL.S.CUSTOMER", "SELECT id FROM a", ["a"]))
    assert (meta.replace_bind_keyset_tokens("FOR c := @bind_keyset(ACTIVE, customer)")
            == "FOR c := BIND_SQL(SELECT id FROM a)")
    stored.append(keyset("ACTIVE", "VL.T.CUSTOMER", "SELECT id FROM b WHERE n > $1", ["b", "sales.c d"]))
    stored.append(keyset("ACTIVE", "VL.T.CUSTOMER", "SELECT id FROM c"))
    text = "FOR c := @bind_keyset(active, customer, 30), d := @bind_keyset(active, t.customer, 1)"
    constants = {"BIND_KEYSET_ARG_" + alphanum_hash("30"): 30, "BIND_KEYSET_ARG_" + alphanum_hash("1"): 1}
    assert meta.replace_bind_keyset_tokens(text, constants) == (
        "FOR c := BIND_SQL_OR(QUERY (SELECT id FROM a) FOR TABLE a, "
        "QUERY (SELECT id FROM b WHERE n > 30) FOR TABLES (b, \"sales.c d\"), QUERY (SELECT id FROM c)), "
        "d := BIND_SQL_OR(QUERY (SELECT id FROM b WHERE n > 1) FOR TABLES (b, \"sales.c d\"), QUERY (SELECT id FROM c))")


@pytest.mark.parametrize("keyset_name, entity_name, found", [
    ("CUSTOMER_KEYS", "customer", 1),
    ("customer_keys", "sales.customer", 1),
    ("customer_keys", "VL.SALES.CUSTOMER", 1),
    ("KEYS", "customer", 0),            # the name is compared whole
    ("CUSTOMER_KEYS", "ustomer", 0),    # the entity at a dot only
])
def test_keysets_match_by_name_and_entity(stored, keyset_name, entity_name, found):
    stored.append(keyset("Customer_Keys", "VL.SALES.CUSTOMER", "SELECT 1"))
    stored.append({"name": "VL.S.BROKEN", "params": None, "unnamed_dependencies": None})
    stored.append({"name": "VL.S.ODD", "params": {"name": "x", "entity": 1}, "unnamed_dependencies": None})
    if found:
        assert meta.lookup_all_keysets_from_registry(keyset_name, entity_name) == [("SELECT 1", [])]
    else:
        with pytest.raises(UserException) as refused:
            meta.lookup_all_keysets_from_registry(keyset_name, entity_name)
        assert refused.value.message == (f"No keyset found with name='{keyset_name}' and entity='{entity_name}' "
                                         "in the registry.")


def test_a_lookup_needs_a_registry_session():
    with pytest.raises(ApplicationException) as refused:
        meta.lookup_all_keysets_from_registry("A", "B")
    assert refused.value.code == "NO-REGISTRY-SQL-SESSION"
