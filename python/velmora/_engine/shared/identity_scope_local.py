"""The caller's identity on a machine of its own: one user in one project."""

from dataclasses import dataclass

__all__ = ["IdentityScope"]


@dataclass(frozen=True)
class IdentityScope:
    """A user (`id`) within a project (`project_id`)."""

    id: str
    project_id: str

    @classmethod
    def local(cls):
        """The identity of whoever runs the engine locally."""
        return cls(id="local", project_id="local")

    def allow_persistence(self):
        return True

    def to_json(self):
        return {"id": self.id, "project_id": self.project_id}
