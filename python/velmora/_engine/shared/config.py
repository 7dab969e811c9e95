"""The host's settings.

Read once per process from the environment, so a deployment configures the
engine without code: `VELMORA_REGISTRY_STORE` ("sqlite", the default, for the
local registry file; anything else for a registry in a SQL database reached
through the request's store).
"""

from __future__ import annotations

import functools
import os

from pydantic import BaseModel, ConfigDict


class Settings(BaseModel):
    model_config = ConfigDict(frozen=True)

    # "sqlite": the registry is the local SQLite file of the request's store.
    registry_store: str = "sqlite"


@functools.cache
def get_settings() -> Settings:
    return Settings(registry_store=os.environ.get("VELMORA_REGISTRY_STORE", "sqlite"))
