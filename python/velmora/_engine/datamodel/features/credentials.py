"""Credentials of source connections at rest.

A source connection (SOURCE_JDBC, SOURCE_HTTP, SOURCE_REDIS) or an HTTP call
(EXTERNAL_HTTP) may hold a secret: a password parameter, the password of a
connection address (scheme://user:password@host), an authorisation header, a
token in a query string, the value of a secret key ("api_key", "password",
"token", ...) in a JSON parameter (headers, query parameters, a body), or a
field of a ROW of headers or query parameters (ROW('Bearer ...' AS
Authorization)), which is stored among the feature's unnamed dependencies.
The registry never holds one in the clear: such a value, and the stored
configuration of the connection ("config_as_json", which repeats the
parameters), are encrypted with AES-256-GCM under the key of the setting
`registry_credentials_key`, bound to the feature and the field they belong
to, and decrypted when the feature is read back. The stored formula is the
definition with its credentials masked, as it is shown.

There is no built-in key: without the setting a credential is refused with
"REGISTRY-CREDENTIALS-KEY-MISSING", and nothing is stored. A credential that
is the mask shown in its place is refused with "CREDENTIAL-MASKED".
"""

import base64
import copy
import binascii
import os

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

from velmora._engine import _core
from velmora._engine.shared.config import get_settings
from velmora._engine.shared.exceptions import ApplicationException, UserException

SOURCE_CONNECTIONS = frozenset({"SOURCE_JDBC", "SOURCE_HTTP", "SOURCE_REDIS"})
# The functions whose parameters may hold a credential.
CREDENTIAL_HOLDERS = SOURCE_CONNECTIONS | {"EXTERNAL_HTTP"}
# What DESCRIBE, SHOW CREATE FEATURES and the log show in place of a credential.
CREDENTIAL_MASK = "********"
ENCRYPTED_PREFIX = "velmora-enc:v1:"
_NONCE_BYTES = 12
_KEY_SETTING = "VELMORA_REGISTRY_CREDENTIALS_KEY"


def mask_credentials(text):
    """The text with the secrets it holds replaced by asterisks."""
    return _core.format._mask_credentials(text)


def _is_secret_param(param_name):
    """Whether a parameter's whole value is a secret (a password)."""
    return _core.format._is_credential_property(param_name)


def _is_credential(param_name, value):
    if not isinstance(value, str) or not value or value.startswith(ENCRYPTED_PREFIX):
        return False
    return _is_secret_param(param_name) or mask_credentials(value) != value


def _cipher():
    secret = get_settings().registry_credentials_key
    if secret is None:
        raise ApplicationException(
            "REGISTRY-CREDENTIALS-KEY-MISSING",
            f"A credential of a source connection is stored encrypted: set {_KEY_SETTING} "
            "to a key of 32 bytes in URL-safe base64.",
        )
    try:
        key = base64.urlsafe_b64decode(secret.get_secret_value().encode("ascii"))
    except (binascii.Error, UnicodeEncodeError, ValueError):
        key = b""
    if len(key) != 32:
        raise ApplicationException(
            "REGISTRY-CREDENTIALS-KEY-INVALID", f"{_KEY_SETTING} must hold 32 bytes in URL-safe base64."
        )
    return AESGCM(key)


def _encrypt(text, context):
    nonce = os.urandom(_NONCE_BYTES)
    sealed = _cipher().encrypt(nonce, text.encode("utf-8"), context.encode("utf-8"))
    return ENCRYPTED_PREFIX + base64.urlsafe_b64encode(nonce + sealed).decode("ascii")


def _decrypt(token, context):
    try:
        raw = base64.urlsafe_b64decode(token[len(ENCRYPTED_PREFIX):].encode("ascii"))
        opened = _cipher().decrypt(raw[:_NONCE_BYTES], raw[_NONCE_BYTES:], context.encode("utf-8"))
    except (InvalidTag, binascii.Error, ValueError):
        raise ApplicationException(
            "REGISTRY-CREDENTIALS-UNREADABLE",
            f"A stored credential of {context.split('/')[0]} cannot be decrypted with the configured key.",
        ) from None
    return opened.decode("utf-8")


def _is_encrypted(value):
    return isinstance(value, str) and value.startswith(ENCRYPTED_PREFIX)


def _is_text_literal(stored):
    return isinstance(stored, dict) and stored.get("kind") == "LITERAL" and isinstance(stored.get("value"), str)


def _array_items(stored):
    if isinstance(stored, dict) and stored.get("kind") == "ARRAY" and isinstance(stored.get("value"), list):
        return stored["value"]
    return []


def _row_of(row, stored):
    """The unnamed ROW a parameter names (headers written as ROW(...)), or None."""
    if not (isinstance(stored, dict) and stored.get("kind") == "IDENTIFIER"):
        return None
    unnamed = (row.get("unnamed_dependencies") or {}).get(stored.get("value"))
    if isinstance(unnamed, dict) and unnamed.get("function") == "ROW_CONSTRUCTOR":
        return unnamed
    return None


def _row_fields(unnamed):
    """(field name, stored expression) of an unnamed ROW."""
    params = unnamed.get("params") or {}
    fields = [field.get("value") if isinstance(field, dict) else None for field in _array_items(params.get("fields"))]
    return [(field, expression) for field, expression in zip(fields, _array_items(params.get("expressions")))
            if isinstance(field, str)]


def _literal_params(row):
    """(context, name it goes with, stored expression) of each text literal of
    the row that may hold a credential: a parameter, or a field of a ROW that
    a parameter names. The context binds an encrypted value to its place."""
    for param_name, stored in (row.get("params") or {}).items():
        if _is_text_literal(stored):
            yield f"{row['name']}/{param_name}", param_name, stored
        elif (unnamed := _row_of(row, stored)) is not None:
            for field, expression in _row_fields(unnamed):
                if _is_text_literal(expression):
                    yield f"{row['name']}/{param_name}/{field}", field, expression


def holds_credentials(row):
    """Whether a "features" row of a source connection holds a credential in the clear."""
    if row.get("function") not in CREDENTIAL_HOLDERS:
        return False
    return any(_is_credential(name, stored["value"]) for _, name, stored in _literal_params(row))


def _refuse_computed_secrets(row):
    """Only a literal can be stored encrypted: a secret parameter computed by
    an expression (CAST('...' AS VARCHAR)) would leave its text in the clear
    among the parts of the definition, so it is refused. A secret parameter
    the definition leaves out holds nothing to protect."""
    for param_name, stored in (row.get("params") or {}).items():
        if _is_secret_param(param_name) and not (isinstance(stored, dict) and stored.get("kind") in ("LITERAL", "EMPTY")):
            _refuse_computed(row, param_name.upper())
        if (unnamed := _row_of(row, stored)) is not None:
            for field, expression in _row_fields(unnamed):
                if _is_secret_param(field) and not _is_text_literal(expression):
                    _refuse_computed(row, f"{param_name.upper()} field {field}")


def _refuse_computed(row, what):
    raise UserException(
        "CREDENTIAL-NOT-A-LITERAL",
        f"The {what} of the source connection {row.get('name')} must be written as a text "
        "literal: only a literal credential is stored encrypted.",
    )


def _refuse_masked_secrets(row):
    """The text SHOW CREATE FEATURES gives of a connection reads back, with
    the mask where its credentials were: run again, it would store the mask
    as the credential and the connection would no longer log in."""
    for _, name, stored in _literal_params(row):
        value = stored["value"]
        if CREDENTIAL_MASK not in value:
            continue
        if _is_secret_param(name) or _core.format._holds_masked_credential(value):
            raise UserException(
                "CREDENTIAL-MASKED",
                f"The {name.upper()} of the source connection {row.get('name')} holds the mask "
                f"{CREDENTIAL_MASK} shown in place of a credential: write the credential itself.",
            )


def protect_features_row(row):
    """The "features" row with its credentials encrypted (changed in place)."""
    if row.get("function") not in CREDENTIAL_HOLDERS:
        return row
    _refuse_computed_secrets(row)
    _refuse_masked_secrets(row)
    for context, name, stored in _literal_params(row):
        if _is_credential(name, stored["value"]):
            stored["value"] = _encrypt(stored["value"], context)
    return row


def protect_computed_row(row, name, function, has_credentials):
    """The "features_computed" row of a feature: a source connection with
    credentials keeps its configuration encrypted and its formula masked."""
    if function not in CREDENTIAL_HOLDERS:
        return row
    if row.get("formula"):
        row["formula"] = mask_credentials(row["formula"])
    properties = row.get("properties")
    config = properties.get("config_as_json") if isinstance(properties, dict) else None
    if has_credentials and isinstance(config, str) and not _is_encrypted(config):
        row["properties"] = {**properties, "config_as_json": _encrypt(config, f"{name}/config_as_json")}
    return row


def reveal_features_row(row):
    """The "features" row with its encrypted values decrypted; the row's own
    maps (those of a loaded record) stay as they are."""
    row = {**row, "params": copy.deepcopy(row.get("params")),
           "unnamed_dependencies": copy.deepcopy(row.get("unnamed_dependencies"))}
    for context, _, stored in _literal_params(row):
        if _is_encrypted(stored["value"]):
            stored["value"] = _decrypt(stored["value"], context)
    return row


def reveal_computed_row(row, name):
    properties = row.get("properties")
    if isinstance(properties, dict) and _is_encrypted(properties.get("config_as_json")):
        row["properties"] = {
            **properties,
            "config_as_json": _decrypt(properties["config_as_json"], f"{name}/config_as_json"),
        }
    return row


def credential_values(store, references):
    """The value of each credential the SQL of a response refers to instead
    of writing it (its output "credential_references"), read through the
    registry `store` of the caller's project, which decrypts it with the key:
    reference name -> text. The host sets them where the SQL runs (README).
    A reference to a connection the store does not hold (one defined in the
    request itself, whose text holds its credentials) is refused."""
    values = {}
    for entry in references:
        name, parameter, field = entry["feature_name"], entry["parameter"], entry.get("field")
        feature = store.get_feature(name)
        value = feature.params.get(parameter) if feature is not None else None
        if value is not None and field:
            row = feature.unnamed_dependencies.get(value.get_value_identifier()) if value.is_identifier() else None
            fields = dict(zip(row.params["fields"].get_inner_values(), row.params["expressions"].get_inner_exprs())) \
                if row is not None else {}
            value = fields.get(field)
        if value is None or not value.is_literal():
            place = " ".join(part for part in (name, parameter, field) if part)
            raise ApplicationException(
                "CREDENTIAL-REFERENCE-UNKNOWN", f"The registry holds no credential {entry['reference']} ({place})."
            )
        values[entry["reference"]] = value.get_value()
    return values


__all__ = [
    "CREDENTIAL_HOLDERS",
    "CREDENTIAL_MASK",
    "ENCRYPTED_PREFIX",
    "SOURCE_CONNECTIONS",
    "credential_values",
    "holds_credentials",
    "mask_credentials",
    "protect_computed_row",
    "protect_features_row",
    "reveal_computed_row",
    "reveal_features_row",
]
