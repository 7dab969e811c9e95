"""The registry's two tables of features.

A feature is stored as one row of "features" (what the user defined) and one
row of "features_computed" (what the engine derived), sharing the feature's
id within a project. Within a project a name is stored once; projects that
share one database keep their own names. Map and list columns hold JSON.
"""

import uuid
from datetime import datetime, timezone
from typing import Any, Optional

from sqlalchemy import JSON, UniqueConstraint
from sqlmodel import Field, SQLModel


def _now() -> datetime:
    return datetime.now(timezone.utc)


class SQLMFeature(SQLModel, table=True):
    __tablename__ = "features"
    __table_args__ = (UniqueConstraint("project_id", "name", name="uq_features_project_name"),)

    id: uuid.UUID = Field(primary_key=True)
    project_id: str = Field(primary_key=True, index=True)
    name: str = Field(index=True)
    function: str = Field(index=True)
    params: Optional[dict[str, Any]] = Field(default=None, sa_type=JSON)
    meta: Optional[dict[str, Any]] = Field(default=None, sa_type=JSON)
    status: str
    description: Optional[str] = None
    unnamed_dependencies: Optional[dict[str, Any]] = Field(default=None, sa_type=JSON)
    position: Optional[float] = None
    created_at: datetime = Field(default_factory=_now)
    created_by: Optional[str] = None
    updated_at: datetime = Field(default_factory=_now)
    updated_by: Optional[str] = None


class SQLMFeatureComputed(SQLModel, table=True):
    __tablename__ = "features_computed"

    id: uuid.UUID = Field(primary_key=True)
    project_id: str = Field(primary_key=True, index=True)
    datatype: Optional[str] = None
    signature: Optional[str] = None
    dependencies: Optional[dict[str, Any]] = Field(default=None, sa_type=JSON)
    restrictions: Optional[list[Any]] = Field(default=None, sa_type=JSON)
    properties: Optional[dict[str, Any]] = Field(default=None, sa_type=JSON)
    inputs: Optional[list[Any]] = Field(default=None, sa_type=JSON)
    formula: Optional[str] = None


__all__ = ["SQLMFeature", "SQLMFeatureComputed"]
