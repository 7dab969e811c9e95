"""Credentials of source connections at rest.

A source connection (SOURCE_JDBC, SOURCE_HTTP, SOURCE_REDIS) may hold a
secret: a password parameter, the password of a connection address
(scheme://user:password@host), an authorisation header, a token in a query
string, the value of a secret key ("api_key", "password", "token", ...) in
a JSON parameter (headers, query parameters, a body). The registry never
holds one in the clear: such a parameter value, and the stored configuration
of the connection ("config_as_json", which repeats the parameters), are
encrypted with AES-256-GCM under the key of the setting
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


def _literal_params(row):
    """(param name, stored expression) of the row's top-level text literals."""
    for param_name, stored in (row.get("params") or {}).items():
        if isinstance(stored, dict) and stored.get("kind") == "LITERAL" and isinstance(stored.get("value"), str):
            yield param_name, stored


def holds_credentials(row):
    """Whether a "features" row of a source connection holds a credential in the clear."""
    if row.get("function") not in SOURCE_CONNECTIONS:
        return False
    return any(_is_credential(param_name, stored["value"]) for param_name, stored in _literal_params(row))


def _refuse_computed_secrets(row):
    """Only a literal can be stored encrypted: a secret parameter computed by
    an expression (CAST('...' AS VARCHAR)) would leave its text in the clear
    among the parts of the definition, so it is refused. A secret parameter
    the definition leaves out holds nothing to protect."""
    for param_name, stored in (row.get("params") or {}).items():
        if _is_secret_param(param_name) and not (isinstance(stored, dict) and stored.get("kind") in ("LITERAL", "EMPTY")):
            raise UserException(
                "CREDENTIAL-NOT-A-LITERAL",
                f"The {param_name.upper()} of the source connection {row.get('name')} must be written as a text "
                "literal: only a literal credential is stored encrypted.",
            )


def _refuse_masked_secrets(row):
    """The text SHOW CREATE FEATURES gives of a connection reads back, with
    the mask where its credentials were: run again, it would store the mask
    as the credential and the connection would no longer log in."""
    for param_name, stored in _literal_params(row):
        value = stored["value"]
        if CREDENTIAL_MASK not in value:
            continue
        if _is_secret_param(param_name) or _core.format._holds_masked_credential(value):
            raise UserException(
                "CREDENTIAL-MASKED",
                f"The {param_name.upper()} of the source connection {row.get('name')} holds the mask "
                f"{CREDENTIAL_MASK} shown in place of a credential: write the credential itself.",
            )


def protect_features_row(row):
    """The "features" row with its credentials encrypted (changed in place)."""
    if row.get("function") not in SOURCE_CONNECTIONS:
        return row
    _refuse_computed_secrets(row)
    _refuse_masked_secrets(row)
    for param_name, stored in _literal_params(row):
        if _is_credential(param_name, stored["value"]):
            stored["value"] = _encrypt(stored["value"], f"{row['name']}/{param_name}")
    return row


def protect_computed_row(row, name, function, has_credentials):
    """The "features_computed" row of a feature: a source connection with
    credentials keeps its configuration encrypted and its formula masked."""
    if function not in SOURCE_CONNECTIONS:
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
    row = {**row, "params": copy.deepcopy(row.get("params"))}
    for param_name, stored in _literal_params(row):
        if _is_encrypted(stored["value"]):
            stored["value"] = _decrypt(stored["value"], f"{row['name']}/{param_name}")
    return row


def reveal_computed_row(row, name):
    properties = row.get("properties")
    if isinstance(properties, dict) and _is_encrypted(properties.get("config_as_json")):
        row["properties"] = {
            **properties,
            "config_as_json": _decrypt(properties["config_as_json"], f"{name}/config_as_json"),
        }
    return row


__all__ = [
    "CREDENTIAL_MASK",
    "ENCRYPTED_PREFIX",
    "SOURCE_CONNECTIONS",
    "holds_credentials",
    "mask_credentials",
    "protect_computed_row",
    "protect_features_row",
    "reveal_computed_row",
    "reveal_features_row",
]
