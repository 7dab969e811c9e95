"""Source connections keep their credentials encrypted in the registry, give
them back to whoever reads the feature with the key, and never show them:
not in the raw tables, the statement's outputs, the stored formula or the
log."""

import base64
import json
import re

import duckdb

import pytest
import structlog

from statement_support import run
from velmora._engine.components.actions import utils as action_utils
from velmora._engine.datamodel.features.credentials import ENCRYPTED_PREFIX
from velmora._engine.shared.config import get_settings
from velmora._engine.shared.exceptions import ApplicationException, UserException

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
    # Connections without credentials need no key.
    outputs = run("CREATE FEATURES IN VL.SRC AS SELECT OPEN := SOURCE_HTTP('https://open.example')",
                  registry_db.open_store())
    assert outputs["features_result"] == {"VL.SRC.OPEN": ("CREATED", "Feature created as not exists")}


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
