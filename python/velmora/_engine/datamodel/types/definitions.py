"""The per-dialect type tables: ``type_mappings`` renames scalar type names
for a dialect (keyed by ``LanguageEnum`` member), ``type_templates`` holds the
template texts that write each type form. Both are built once, at import."""

from velmora._engine._core.datamodel import types as _types

type_mappings = _types.type_mappings()
type_templates = _types.type_templates()

__all__ = ["type_mappings", "type_templates"]
