"""The base of the engine's declared records.

A record is built by keyword, validates its declared fields, and offers
`model_dump` (a map of its fields), `model_fields` (in declaration order) and
`model_copy(update=...)`. Records such as query-plan stages carry engine
objects (features, types, containers) that are no declared data types, so
those are admitted as they are.
"""

from pydantic import BaseModel, ConfigDict


class iBaseModel(BaseModel):  # noqa: N801 - the name the engine imports
    model_config = ConfigDict(arbitrary_types_allowed=True)
