"""The type classes, their predicates, their text per dialect and the
reading of type texts.

Types are immutable and compare by value. ``str(t)`` is the type's text in the
query language (``t.serialize(LanguageEnum.OLVEX)``) and ``repr(t)`` a
constructor-like form such as ``ScalarType(name='DECIMAL', width=10, scale=2)``.
"""

from velmora._engine._core.datamodel.types import (
    ArrayType,
    EmptyType,
    IndexType,
    RowField,
    RowType,
    ScalarType,
    Type,
    UnknownType,
    create_field_name,
    deserialize_type,
    get_decimal_default_width_and_scale,
    type_family_to_type,
)

__all__ = [
    "ArrayType",
    "EmptyType",
    "IndexType",
    "RowField",
    "RowType",
    "ScalarType",
    "Type",
    "UnknownType",
    "create_field_name",
    "deserialize_type",
    "get_decimal_default_width_and_scale",
    "type_family_to_type",
]
