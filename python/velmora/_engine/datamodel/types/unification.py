"""Whether several types are one type up to integer width and decimal
precision, and the common type that holds them all."""

from velmora._engine._core.datamodel.types import (
    get_xxxint_type_from_xxxint_types,
    normalize_type_for_comparison,
    unify_types,
    widen_type,
)

__all__ = [
    "get_xxxint_type_from_xxxint_types",
    "normalize_type_for_comparison",
    "unify_types",
    "widen_type",
]
