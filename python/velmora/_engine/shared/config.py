"""The host's settings.

Read once per process from the environment, so a deployment configures the
engine without code: `VELMORA_REGISTRY_STORE` ("sqlite", the default, for the
local registry file; anything else for a registry in a SQL database reached
through the request's store) and `VELMORA_REGISTRY_CREDENTIALS_KEY` (the
key, 32 bytes in URL-safe base64, with which the credentials of source
connections are encrypted in the registry; there is no built-in key, and
without one no credential is stored).
"""

from __future__ import annotations

import functools
import os

from pydantic import BaseModel, ConfigDict, SecretStr


class Settings(BaseModel):
    model_config = ConfigDict(frozen=True)

    # "sqlite": the registry is the local SQLite file of the request's store.
    registry_store: str = "sqlite"
    # Never printed: a SecretStr shows as asterisks.
    registry_credentials_key: SecretStr | None = None


@functools.cache
def get_settings() -> Settings:
    return Settings(
        registry_store=os.environ.get("VELMORA_REGISTRY_STORE", "sqlite"),
        registry_credentials_key=os.environ.get("VELMORA_REGISTRY_CREDENTIALS_KEY") or None,
    )
