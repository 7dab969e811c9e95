"""One access rule: which subject holds which privilege in which namespace."""

from velmora._engine.shared.base_model import iBaseModel


class Permission(iBaseModel):
    permission_id: str
    email: str
    user_group: str | None = None
    privilege: str
    role: str | None = None
    namespace: str
    namespace_group: str | None = None
    allow_deny: str
