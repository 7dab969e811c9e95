"""Source connections keep their credentials encrypted in the registry, give
them back to whoever reads the feature with the key, and never show them:
not in the raw tables, the statement's outputs, the stored formula or the
log."""

import base64
import contextvars
import json
import pathlib
import re

import duckdb

import pytest
import sqlglot
import structlog

from sql_support import duckdb_rows
from statement_support import run, run_with_credentials
from velmora._engine.components.actions import utils as action_utils
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.datamodel.features.credentials import (
    ENCRYPTED_PREFIX,
    credential_values,
    mask_credentials,
    protect_features_row,
)
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.config import get_settings
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora._engine.shared.utils import serialize_object_for_logging

KEY = base64.urlsafe_b64encode(bytes(range(32))).decode()
OTHER_KEY = base64.urlsafe_b64encode(bytes(range(1, 33))).decode()
SECRETS = ("s3cret-pw", "pa55word", "eyJhbGciOi.tok")

CONNECTIONS = (
    "CREATE FEATURES IN VL.SRC AS SELECT "
    "CACHE := SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', PASSWORD = 's3cret-pw', TIMEOUT = 5)), "
    "DB := SOURCE_JDBC('postgresql://app:pa55word@db:5432/shop' WITH (TABLES = ARRAY['orders'])), "
    "API := SOURCE_HTTP('https://api.example' WITH (HEADERS = '{\"Authorization\": \"Bearer eyJhbGciOi.tok\"}')), "
    "OPEN := SOURCE_HTTP('https://open.example' WITH (TIMEOUT = 3))"
)


@pytest.fixture
def credentials_key(monkeypatch):
    def use(key):
        if key is None:
            monkeypatch.delenv("VELMORA_REGISTRY_CREDENTIALS_KEY", raising=False)
        else:
            monkeypatch.setenv("VELMORA_REGISTRY_CREDENTIALS_KEY", key)
        get_settings.cache_clear()

    yield use
    get_settings.cache_clear()


pytestmark = pytest.mark.usefixtures("statement_requests")


def raw_text(registry_db):
    return json.dumps({t: [[str(v) for v in row] for row in rows] for t, rows in registry_db.dump().items()})


def test_credentials_are_encrypted_at_rest_and_read_back_with_the_key(registry_db, credentials_key):
    credentials_key(KEY)
    with structlog.testing.capture_logs() as logs:
        outputs = run(CONNECTIONS, registry_db.open_store())
    assert set(outputs["features_result"]) == {"VL.SRC.CACHE", "VL.SRC.DB", "VL.SRC.API", "VL.SRC.OPEN"}
    shown = json.dumps([outputs["features_result"], outputs["query_sql"], logs], default=str)

    stored = raw_text(registry_db)
    for secret in SECRETS:
        assert secret not in stored
        assert secret not in shown
    assert stored.count(ENCRYPTED_PREFIX) == 6  # three parameters, three configurations
    formulas = dict(registry_db.execute(
        "SELECT f.name, c.formula FROM features f JOIN features_computed c ON c.id = f.id AND c.project_id = f.project_id"))
    assert "redis://cache:6379" in formulas["VL.SRC.CACHE"] and "********" in formulas["VL.SRC.CACHE"]

    # A connection without credentials is stored as it is.
    open_config = json.loads(get_config(registry_db.open_store(), "VL.SRC.OPEN"))
    assert open_config == {"function": "SOURCE_HTTP", "uri": "https://open.example", "timeout": 3}

    store = registry_db.open_store()
    cache = store.get_feature("VL.SRC.CACHE")
    assert cache.params["password"].get_value() == "s3cret-pw"
    assert json.loads(cache.computed_properties["config_as_json"])["password"] == "s3cret-pw"
    assert store.get_feature("VL.SRC.DB").params["dsn"].get_value() == "postgresql://app:pa55word@db:5432/shop"


def get_config(store, name):
    return store.get_feature(name).computed_properties["config_as_json"]


def test_without_a_key_a_credential_is_refused_and_nothing_is_stored(registry_db, credentials_key):
    credentials_key(None)
    store = registry_db.open_store()
    before = registry_db.dump()
    with pytest.raises(ApplicationException) as err:
        run(CONNECTIONS, store)
    assert err.value.code == "REGISTRY-CREDENTIALS-KEY-MISSING"
    assert registry_db.dump() == before
    # Connections without credentials need no key, those that leave their
    # credential parameters out among them.
    outputs = run("CREATE FEATURES IN VL.SRC AS SELECT OPEN := SOURCE_HTTP('https://open.example'), "
                  "CACHE := SOURCE_REDIS('redis://cache:6379'), "
                  "NAMED := SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', TIMEOUT = 5))",
                  registry_db.open_store())
    assert outputs["features_result"] == {
        name: ("CREATED", "Feature created as not exists") for name in ("VL.SRC.OPEN", "VL.SRC.CACHE", "VL.SRC.NAMED")}
    assert ENCRYPTED_PREFIX not in raw_text(registry_db)
    assert json.loads(get_config(registry_db.open_store(), "VL.SRC.NAMED")) == {
        "function": "SOURCE_REDIS", "uri": "redis://cache:6379", "username": "app", "timeout": 5}


@pytest.mark.parametrize("password", ["CAST('s3cret-pw' AS VARCHAR)", "COALESCE('s3cret-pw', 'x')"])
def test_a_password_computed_by_an_expression_is_refused_and_nothing_is_stored(registry_db, credentials_key, password):
    # Only a literal is encrypted: the expression's own text would be stored
    # in the clear among the parts of the definition.
    credentials_key(KEY)
    store = registry_db.open_store()
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        run(f"CREATE FEATURES IN VL.SRC AS SELECT C := SOURCE_REDIS('redis://cache:6379' WITH (PASSWORD = {password}))",
            store)
    assert err.value.code == "CREDENTIAL-NOT-A-LITERAL"
    assert "s3cret-pw" not in err.value.message
    assert registry_db.dump() == before


def test_a_wrong_key_cannot_read_a_stored_credential(registry_db, credentials_key):
    credentials_key(KEY)
    run(CONNECTIONS, registry_db.open_store())
    credentials_key(OTHER_KEY)
    with pytest.raises(ApplicationException) as err:
        registry_db.open_store().get_feature("VL.SRC.CACHE")
    assert err.value.code == "REGISTRY-CREDENTIALS-UNREADABLE"
    assert all(secret not in err.value.message for secret in SECRETS)
    credentials_key("too-short")
    with pytest.raises(ApplicationException) as err:
        registry_db.open_store().get_feature("VL.SRC.CACHE")
    assert err.value.code == "REGISTRY-CREDENTIALS-KEY-INVALID"


def test_the_key_setting_is_never_printed(credentials_key):
    credentials_key(KEY)
    assert KEY not in repr(get_settings()) and KEY not in str(get_settings())


def test_a_configuration_that_cannot_be_computed_fails_without_showing_credentials(
        registry_db, credentials_key, monkeypatch):
    credentials_key(KEY)
    closed = duckdb.connect()
    closed.close()
    monkeypatch.setattr(action_utils, "setup_duckdb_connection", lambda: closed)
    store = registry_db.open_store()
    before = registry_db.dump()
    with structlog.testing.capture_logs() as logs, pytest.raises(ApplicationException) as err:
        run(CONNECTIONS, store)
    assert err.value.code == "DYNAMIC-QUERY-FAILED-SOURCES"
    assert re.fullmatch(r"Failed to retrieve configuration for source feature 'VL\.SRC\.\w+'\.", err.value.message)
    cause = err.value.__cause__
    assert cause.code == "DUCKDB-QUERY-FAILED" and "json_object" in cause.message
    assert [log["feature_name"] for log in logs if log["event"] == "Dynamic query for source feature failed"]
    shown = json.dumps([cause.message, cause.extensions, logs], default=str)
    assert all(secret not in shown for secret in SECRETS)
    assert registry_db.dump() == before


def respond(store, query, language=L.DUCKDB, output_data=None):
    """The whole response of the engine's entry to the request; its outputs
    go into `output_data` when one is given (the caller's own map)."""
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id="shop"))
        if output_data is not None:
            cs.cv_output_data.set(output_data)
        try:
            with cs.registry_store_scope(store):
                return query_vl_helper(query, language, reference="default")
        finally:
            cs.reset_context_state()

    return contextvars.Context().run(body)


def request(store, query, language=L.DUCKDB):
    """The outputs of the request's own level, through the engine's entry."""
    response = respond(store, query, language)
    return response["data"][response["reference"]]


def read_feature(registry_db, name):
    """`name` as a new store reads it for the requests' project."""
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id="shop"))
        return registry_db.open_store().get_feature(name)

    return contextvars.Context().run(body)


def registry_bytes(registry_db):
    """Everything the registry holds: the database files themselves for
    SQLite, the rows for PostgreSQL."""
    if registry_db.kind == "sqlite":
        path = pathlib.Path(registry_db.location)
        return b"".join(p.read_bytes() for p in path.parent.glob(path.name + "*"))
    return raw_text(registry_db).encode()


# A source whose JSON parameter holds a secret: the secret, a value that is
# no secret and stays readable, and the JSON configuration the source runs
# with (its text parameters, JSON-encoded).
JSON_SECRETS = [
    pytest.param("QUERY_PARAMS", '{"api_key": "k-123", "page": "p-2"}', "k-123", "p-2", id="query-params-api-key"),
    pytest.param("BODY", '{"Password": "pw-\\"q\\"-9", "user": "u-7"}', 'pw-\\"q\\"-9', "u-7", id="body-password"),
    pytest.param("HEADERS", '{"X-Api-Key": "hk-55", "Accept": "text/csv"}', "hk-55", "text/csv", id="header-api-key"),
    pytest.param("HEADERS", '{"x-auth-token": "at-88", "client_secret": "cs-66", "Accept": "a-1"}', "cs-66", "a-1",
                 id="header-token-and-client-secret"),
    pytest.param("BODY", '{"refresh_token": 998877, "scope": "s-3"}', "998877", "s-3", id="body-number-token"),
    # An escaped quote inside the secret: what follows it is the secret still.
    pytest.param("HEADERS", r'{"X-Api-Key": "hk-\"tail-55", "Accept": "text/csv"}', "tail-55", "text/csv",
                 id="header-api-key-escaped-quote"),
    pytest.param("BODY", r'{"payload": "{\"api_key\": \"ab\\\"tail-31\"}", "page": "p-4"}', "tail-31", "p-4",
                 id="json-in-json-escaped-quote"),
]


@pytest.mark.parametrize("prop, value, secret, plain", JSON_SECRETS)
def test_a_secret_inside_a_json_parameter_is_stored_encrypted_and_never_shown(
        registry_db, credentials_key, prop, value, secret, plain):
    credentials_key(KEY)
    olvex_value = value.replace("'", "''")
    create = (f"CREATE FEATURES IN VL.SRC AS SELECT "
              f"API := SOURCE_HTTP('https://api.example' WITH ({prop} = '{olvex_value}'))")
    with structlog.testing.capture_logs() as logs:
        request(registry_db.open_store(), create)
        described = request(registry_db.open_store(), "DESCRIBE VL.SRC.API")
        shown_create = request(registry_db.open_store(), "SHOW CREATE FEATURES VL.SRC.API")
        selected = request(registry_db.open_store(), "SELECT VL.SRC.API")

    assert secret.encode() not in registry_bytes(registry_db)
    assert json.dumps(logs, default=str).count(secret) == 0
    for shown in (json.dumps(described["entities"], default=str), described["query_sql"],
                  shown_create["code_snippet"], shown_create["query_sql"]):
        assert secret not in shown
        assert "********" in shown and plain in shown
    assert f"{prop} = '" in shown_create["code_snippet"]

    # Whoever reads the feature with the key gets the parameter back exactly,
    # and the source runs with its real configuration, which its SQL refers
    # to rather than holds.
    api = read_feature(registry_db, "VL.SRC.API")
    assert api.params[prop.lower()].get_value() == value
    config = {"function": "SOURCE_HTTP", "uri": "https://api.example", prop.lower(): value}
    assert json.loads(api.computed_properties["config_as_json"]) == config
    assert secret not in selected["query_sql"]
    [[ran]] = run_with_credentials(selected, registry_db.open_store())
    assert json.loads(ran) == config


@pytest.mark.parametrize("connection, secret, visible", [
    ("SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', PASSWORD = 's3cr''et-pw'))", "s3cr", "redis://cache:6379"),
    ("SOURCE_JDBC('postgresql://app:pa55word@db:5432/shop')", "pa55word", "@db:5432/shop"),
    ("SOURCE_HTTP('https://api.example' WITH (HEADERS = '{\"Authorization\": \"Bearer eyJhbGciOi.tok\"}'))",
     "eyJhbGciOi.tok", "https://api.example"),
])
def test_the_request_log_describe_and_show_create_mask_a_connection_credential(
        registry_db, credentials_key, connection, secret, visible):
    credentials_key(KEY)
    with structlog.testing.capture_logs() as logs:
        request(registry_db.open_store(), f"CREATE FEATURES IN VL.SRC AS SELECT C := {connection}")
    parsed = [log for log in logs if log["event"] == "Query parsed"]
    assert parsed and all(secret not in log["query"] and "********" in log["query"] for log in parsed)
    assert secret not in json.dumps(logs, default=str)

    described = request(registry_db.open_store(), "DESCRIBE VL.SRC.C")
    [entity] = described["entities"]
    assert secret not in json.dumps(entity, default=str) and secret not in described["query_sql"]
    assert "********" in json.dumps(entity["params"], default=str)
    assert "********" in entity["computed_properties"]["config_as_json"]
    assert visible in described["query_sql"]
    shown_create = request(registry_db.open_store(), "SHOW CREATE FEATURES VL.SRC.C")["code_snippet"]
    assert secret not in shown_create and "********" in shown_create and visible in shown_create


@pytest.mark.parametrize("connection", [
    "SOURCE_JDBC('postgresql://app:pa55word@db:5432/shop')",
    "SOURCE_HTTP('https://api.example' WITH (QUERY_PARAMS = '{\"api_key\": \"k-123\"}'))",
])
def test_the_text_show_create_gives_is_refused_rather_than_storing_the_mask(registry_db, credentials_key, connection):
    # The text reads back, but with the mask where the credential was: run
    # again it would store the mask as the credential.
    credentials_key(KEY)
    request(registry_db.open_store(), f"CREATE FEATURES IN VL.SRC AS SELECT C := {connection}")
    shown_create = request(registry_db.open_store(), "SHOW CREATE FEATURES VL.SRC.C")["code_snippet"]
    request(registry_db.open_store(), "DROP FEATURES VL.SRC.C")
    before = registry_db.dump()
    with pytest.raises(UserException) as err:
        request(registry_db.open_store(), shown_create.replace("CREATE FEATURES AS", "CREATE FEATURES IN VL.SRC AS"))
    assert err.value.code == "CREDENTIAL-MASKED"
    assert registry_db.dump() == before


@pytest.mark.parametrize("text, shown", [
    pytest.param(r'{"api_key": "ab\"cd", "page": "p"}', r'{"api_key": "********", "page": "p"}', id="json"),
    pytest.param(r'{"X-Api-Key": "ab\"cd", "Accept": "x"}', r'{"X-Api-Key": "********", "Accept": "x"}',
                 id="json-header"),
    # JSON kept as a string inside JSON: its own escaped quote reads \\\"
    pytest.param(r'{"h": "{\"api_key\": \"ab\\\"cd\", \"page\": \"p\"}"}',
                 r'{"h": "{\"api_key\": \"********\", \"page\": \"p\"}"}', id="json-in-json"),
    pytest.param(r'{"h": "{\"Authorization\": \"Bearer ab\\\"cdef\"}"}', r'{"h": "{\"Authorization\": \"********\"}"}',
                 id="json-in-json-header"),
    # An escaped backslash before the closing quote ends the value there.
    pytest.param(r'{"h": "{\"token\": \"ab\\\\\", \"page\": \"p\"}"}',
                 r'{"h": "{\"token\": \"********\", \"page\": \"p\"}"}', id="json-in-json-escaped-backslash"),
])
def test_a_json_secret_is_masked_through_its_escaped_quotes(text, shown):
    assert mask_credentials(text) == shown


# A connection holding a secret in each of its forms: a text the secret holds
# (which no output may show), the parameter that holds the secret and the
# parameter's exact value.
RESPONSE_CASES = [
    pytest.param("SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', PASSWORD = 's3cr''et-pw'))", "et-pw",
                 "password", "s3cr'et-pw", id="password"),
    pytest.param("SOURCE_JDBC('postgresql://app:pa55word@db:5432/shop')", "pa55word",
                 "dsn", "postgresql://app:pa55word@db:5432/shop", id="address"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (HEADERS = '{\"Authorization\": \"Bearer eyJhbGciOi.tok\"}'))",
                 "eyJhbGciOi", "headers", '{"Authorization": "Bearer eyJhbGciOi.tok"}', id="authorization-header"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (HEADERS = "
                 r"""'{"api_key": "k-\"tail-42", "Accept": "a-1"}'))""",
                 "tail-42", "headers", r'{"api_key": "k-\"tail-42", "Accept": "a-1"}', id="json-api-key"),
]


@pytest.mark.parametrize("connection, secret, param, value", RESPONSE_CASES)
def test_no_output_of_the_create_response_shows_the_credential(
        registry_db, credentials_key, connection, secret, param, value):
    credentials_key(KEY)
    response = respond(registry_db.open_store(), f"CREATE FEATURES IN VL.SRC AS SELECT C := {connection}")
    level = response["data"]["default"]
    assert level["features_result"] == {"VL.SRC.C": ("CREATED", "Feature created as not exists")}
    assert secret not in json.dumps(response, default=str)
    assert secret not in json.dumps(serialize_object_for_logging(response["data"]), default=str)
    # The builder's records keep their shape, the mask in place of the secret.
    for name in ("antlr_actions_cpp", "local_feature_definition_dicts", "get_feature_details_from_antlr_actions"):
        assert "********" in str(level[name])
    shown = level["local_feature_definition_dicts"]["local_feature_definition_dicts"]["VL.SRC.C"]["params"][param]
    assert type(shown).__name__ == "LiteralExpr" and "********" in shown.get_value()
    [sources] = [outputs for ns, outputs in response["data"].items() if ns.startswith("default.")]
    assert "********" in sources["query_sql"]

    # The statement stored the real value, and the source runs with it.
    assert read_feature(registry_db, "VL.SRC.C").params[param].get_value() == value
    [[ran]] = run_with_credentials(request(registry_db.open_store(), "SELECT VL.SRC.C"), registry_db.open_store())
    assert json.loads(ran)[param] == value


def test_a_select_in_the_creating_transaction_refers_to_the_stored_credential(registry_db, credentials_key):
    # The request's own SQL is its answer: run where the host set the
    # credential it refers to, it logs in.
    credentials_key(KEY)
    response = respond(registry_db.open_store(), "START TRANSACTION; CREATE FEATURES IN VL.SRC AS SELECT "
                       "C := SOURCE_REDIS('redis://cache:6379' WITH (PASSWORD = 's3cret-pw')); "
                       "SELECT VL.SRC.C; COMMIT;")
    level = response["data"]["default"]
    assert "s3cret-pw" not in level["query_sql"]
    [[ran]] = run_with_credentials(level, registry_db.open_store())
    assert json.loads(ran)["password"] == "s3cret-pw"
    others = {name: value for name, value in level.items() if name != "query_sql"}
    assert "s3cret-pw" not in json.dumps(others, default=str)
    assert "********" in str(others["antlr_actions_cpp"])


def test_an_explained_create_in_the_callers_map_shows_no_credential(registry_db, credentials_key):
    credentials_key(KEY)
    theirs = {"earlier": {"note": "password=kept-as-is"}}
    response = respond(registry_db.open_store(), "EXPLAIN CREATE FEATURES IN VL.SRC AS SELECT "
                       "C := SOURCE_REDIS('redis://cache:6379' WITH (PASSWORD = 's3cret-pw'))", output_data=theirs)
    assert response["data"] is theirs
    assert "s3cret-pw" not in json.dumps(response, default=str)
    assert "********" in str(theirs["default"]["feature_details_from_antlr_actions"])
    # Only the request's own levels are masked.
    assert theirs["earlier"] == {"note": "password=kept-as-is"}


def test_a_password_that_is_the_mask_is_refused():
    row = {"name": "VL.SRC.C", "function": "SOURCE_REDIS",
           "params": {"uri": {"kind": "LITERAL", "value": "redis://cache:6379"},
                      "password": {"kind": "LITERAL", "value": "********"}}}
    with pytest.raises(UserException) as err:
        protect_features_row(row)
    assert err.value.code == "CREDENTIAL-MASKED" and "PASSWORD" in err.value.message


def containers_of(value, depth=0):
    """The engine's objects among a response's outputs, with those they hold:
    each can be turned into plain data by whoever gets the response."""
    assert depth < 40
    if isinstance(value, (str, bytes, int, float, bool)) or value is None:
        return
    if isinstance(value, dict) or type(value).__name__ == "DictView":
        for item in value.values():
            yield from containers_of(item, depth + 1)
    elif isinstance(value, (list, tuple)) or type(value).__name__ == "ListView":
        for item in value:
            yield from containers_of(item, depth + 1)
    else:
        yield value
        if type(value).__name__ == "GetFeatureDetailsFromAntlrActionsOutput":
            yield value.local_features


def plain(container):
    for name in ("to_dict", "model_dump"):
        if hasattr(container, name):
            return json.dumps(getattr(container, name)(), default=str)
    return json.dumps(str(container))


@pytest.mark.parametrize("statement", [
    pytest.param("CREATE FEATURES IN VL.SRC AS SELECT C := {}", id="create"),
    pytest.param("EXPLAIN CREATE FEATURES IN VL.SRC AS SELECT C := {}", id="explain"),
    pytest.param("START TRANSACTION; CREATE FEATURES IN VL.SRC AS SELECT C := {}; SELECT VL.SRC.C; COMMIT;",
                 id="create-then-select"),
])
@pytest.mark.parametrize("connection, secret, param, value", RESPONSE_CASES)
def test_the_feature_containers_of_the_create_response_hold_no_credential(
        registry_db, credentials_key, statement, connection, secret, param, value):
    credentials_key(KEY)
    response = respond(registry_db.open_store(), statement.format(connection))
    containers = list(containers_of(response["data"]))
    kinds = {type(c).__name__ for c in containers}
    assert "LocalFeatures" in kinds
    if statement.startswith("EXPLAIN"):
        assert "GetFeatureDetailsFromAntlrActionsOutput" in kinds
    for container in containers:
        assert secret not in plain(container), type(container).__name__
    # The containers keep their features, the mask in place of the secret.
    held = [c for c in containers if type(c).__name__ == "LocalFeatures" and "VL.SRC.C" in c.available_features_named()]
    assert held
    for container in held:
        feature = container.to_dict()["VL.SRC.C"]
        assert feature["function"] == connection.split("(")[0]
        assert "********" in json.dumps(feature["params"][param], default=str)

    if not statement.startswith("EXPLAIN"):
        assert read_feature(registry_db, "VL.SRC.C").params[param].get_value() == value
        [[ran]] = run_with_credentials(request(registry_db.open_store(), "SELECT VL.SRC.C"), registry_db.open_store())
        assert json.loads(ran)[param] == value


# ------------------------------------------------------------------ what a request leaves behind

SECRET = "Zq9-left-behind"

# Each kind of credential a connection or call may hold, stored.
STORED_KINDS = [
    pytest.param("SOURCE_REDIS('redis://cache:6379' WITH (USERNAME = 'app', PASSWORD = '{S}'))", id="password"),
    pytest.param("SOURCE_JDBC('postgresql://app:{S}@db:5432/shop')", id="address"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (HEADERS = '{{\"Authorization\": \"Bearer {S}\"}}'))",
                 id="json-header"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (HEADERS = ROW('{S}' AS Authorization, 'text/csv' AS Accept)))",
                 id="row-header"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (QUERY_PARAMS = ROW('{S}' AS api_key, 'p-2' AS page)))",
                 id="row-query-parameter"),
    pytest.param("EXTERNAL_HTTP(FROM 'https://app:{S}@api.example')", id="http-call-address"),
]

# Each kind the engine refuses, whose text still reaches the log and the error.
REFUSED_KINDS = [
    pytest.param("SOURCE_JDBC('host=db user=app password={S} dbname=x')", "CONNEXION-JDBC-DSN-WRONG-PROTOCOL",
                 id="address-without-scheme"),
    pytest.param("SOURCE_REDIS('redis://cache:6379' WITH (PASSWORD = ARRAY['{S}']))", "CREDENTIAL-NOT-A-LITERAL",
                 id="password-as-an-array"),
    pytest.param("SOURCE_HTTP('https://api.example' WITH (HEADERS = ROW(CAST('{S}' AS VARCHAR) AS Authorization)))",
                 "CREDENTIAL-NOT-A-LITERAL", id="row-header-computed"),
    pytest.param("SOURCE_JDBC('postgresql://app:' || '{S}' || '@db/x')", None, id="address-built-with-concatenation"),
]


def everything_shown(response_or_error):
    """The texts of a response (its outputs and the engine objects among
    them, as plain data) or of an error (message and extensions)."""
    if isinstance(response_or_error, Exception):
        error = response_or_error
        return json.dumps([str(error), getattr(error, "message", ""), getattr(error, "extensions", None)], default=str)
    texts = [json.dumps(response_or_error, default=str)]
    texts += [plain(container) for container in containers_of(response_or_error["data"])]
    return "\n".join(texts)


def outcome(store, query, language=L.DUCKDB):
    try:
        return respond(store, query, language)
    except Exception as error:  # noqa: BLE001 - what escapes is scanned too
        return error


@pytest.mark.parametrize("connection", STORED_KINDS)
def test_a_request_leaves_no_stored_credential_behind(registry_db, credentials_key, connection):
    credentials_key(KEY)
    conn = connection.format(S=SECRET)
    answers = {}
    with structlog.testing.capture_logs() as logs:
        for label, query, language in [
            ("create", f"CREATE FEATURES IN VL.K AS SELECT C := {conn}", L.DUCKDB),
            ("describe", "DESCRIBE VL.K.C", L.DUCKDB),
            ("show create", "SHOW CREATE FEATURES VL.K.C", L.DUCKDB),
            ("format", f"FORMAT CREATE FEATURES IN VL.K AS SELECT C := {conn}", L.DUCKDB),
            ("explain", "EXPLAIN SELECT VL.K.C", L.DUCKDB),
            ("select", "SELECT VL.K.C", L.DUCKDB),
            ("select bigquery", "SELECT VL.K.C", L.BIGQUERY),
            ("select datafusion", "SELECT VL.K.C", L.DATAFUSION),
            ("select trino", "SELECT VL.K.C", L.TRINO),
            ("select in the request", f"WITH C := {conn} SELECT C", L.DUCKDB),
        ]:
            answers[label] = outcome(registry_db.open_store(), query, language)

    assert SECRET.encode() not in registry_bytes(registry_db)
    assert SECRET not in json.dumps(logs, default=str)
    for label, answer in answers.items():
        assert SECRET not in everything_shown(answer), label
    for label in ("describe", "show create", "format"):
        assert "********" in everything_shown(answers[label]), label
    refused = answers["select trino"]
    assert isinstance(refused, UserException) and refused.code == "CREDENTIAL-REFERENCE-NOT-AVAILABLE"

    # The SQL refers to the credential, which the host sets from the registry
    # (EXTERNAL_HTTP is the executing engine's; a stand-in gives its address).
    level = answers["select"]["data"]["default"]
    [reference] = level["credential_references"]
    assert reference["feature_name"] == "VL.K.C"
    stand_in = ["CREATE MACRO EXTERNAL_HTTP(source) AS source"]
    [[ran]] = run_with_credentials(level, registry_db.open_store(), prepare=stand_in)
    assert SECRET in ran
    con = duckdb.connect()
    con.execute(stand_in[0])
    [[unset]] = con.execute(level["query_sql"]).fetchall()
    assert SECRET not in str(unset)


@pytest.mark.parametrize("connection, code", REFUSED_KINDS)
def test_a_refused_credential_leaves_nothing_behind(registry_db, credentials_key, connection, code):
    credentials_key(KEY)
    store = registry_db.open_store()
    before = registry_db.dump()
    with structlog.testing.capture_logs() as logs:
        error = outcome(store,
                        f"CREATE FEATURES IN VL.K AS SELECT C := {connection.format(S=SECRET)}")
    assert isinstance(error, Exception)
    if code:
        assert error.code == code
    assert SECRET not in everything_shown(error)
    assert SECRET not in json.dumps(logs, default=str)
    assert registry_db.dump() == before


def test_the_sql_references_resolve_where_each_dialect_runs(registry_db, credentials_key):
    credentials_key(KEY)
    request(registry_db.open_store(), "CREATE FEATURES IN VL.K AS SELECT C := SOURCE_HTTP('https://api.example' "
            "WITH (HEADERS = ROW('tok-1' AS Authorization, 'text/csv' AS Accept)))")
    duck = request(registry_db.open_store(), "SELECT VL.K.C")
    [reference] = duck["credential_references"]
    assert dict(reference) | {"reference": None} == {
        "reference": None, "feature_name": "VL.K.C", "parameter": "headers", "field": "AUTHORIZATION"}
    name = reference["reference"]
    assert f"getvariable('{name}')" in duck["query_sql"]
    [[ran]] = run_with_credentials(duck, registry_db.open_store())
    assert json.loads(ran)["headers"] == {"authorization": "tok-1", "accept": "text/csv"}

    bigquery = request(registry_db.open_store(), "SELECT VL.K.C", L.BIGQUERY)
    assert f"@{name}" in bigquery["query_sql"] and "tok-1" not in bigquery["query_sql"]
    assert sqlglot.parse_one(bigquery["query_sql"], read="bigquery").find(sqlglot.exp.Parameter) is not None

    # DataFusion reads a named parameter; the host passes the values as
    # param_values (DataFusion has no json_object to run this SQL with).
    datafusion = request(registry_db.open_store(), "SELECT VL.K.C", L.DATAFUSION)
    assert f"${name}" in datafusion["query_sql"] and "tok-1" not in datafusion["query_sql"]
    assert _values_for(registry_db, datafusion["credential_references"]) == {name: "tok-1"}
    [[bound]] = datafusion_rows_with(f"SELECT ${name} AS v", {name: "tok-1"})
    assert bound == "tok-1"

    # A connection the registry does not hold has no stored value to give.
    unknown = [{"reference": "R", "feature_name": "VL.K.NONE", "parameter": "password", "field": None}]
    with pytest.raises(ApplicationException) as err:
        _values_for(registry_db, unknown)
    assert err.value.code == "CREDENTIAL-REFERENCE-UNKNOWN"


def _values_for(registry_db, references):
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id="shop"))
        return credential_values(registry_db.open_store(), references)

    return contextvars.Context().run(body)


def datafusion_rows_with(sql, values):
    import datafusion

    table = datafusion.SessionContext().sql(sql, param_values=values).to_arrow_table()
    return list(zip(*[column.to_pylist() for column in table.columns]))


@pytest.mark.parametrize("text, shown", [
    pytest.param("PASSWORD = ARRAY['pw-1'], TIMEOUT = 3", "PASSWORD = ********, TIMEOUT = 3", id="array"),
    pytest.param("PASSWORD = CAST('it''s' AS VARCHAR))", "PASSWORD = ********)", id="call"),
    pytest.param("SOURCE_JDBC('postgresql://app:' || 'pw-2' || '@db/x')",
                 "SOURCE_JDBC('postgresql://app:' || '********' || '@db/x')", id="chain"),
    pytest.param("'postgresql://app:pw' || '-3@db/x'", "'postgresql://app:********' || '********@db/x'",
                 id="chain-split-secret"),
    pytest.param("ROW('tok-4' AS Authorization, 'a' AS Accept)", "ROW('********' AS Authorization, 'a' AS Accept)",
                 id="row-field"),
    pytest.param("'a' || 'b', ROW('x' AS page)", "'a' || 'b', ROW('x' AS page)", id="nothing-to-mask"),
])
def test_the_mask_reads_credentials_written_as_expressions(text, shown):
    assert mask_credentials(text) == shown
