"""The clauses of one SELECT, each an expression (the empty one when absent)."""

from velmora._engine._core.datamodel.misc import QueryAttributes

__all__ = ["QueryAttributes"]
