"""The engine's closed vocabularies as text-valued enumerations.

Each member is at the same time a text whose value equals its name, so a
member and its name are interchangeable as map keys and in comparisons. The
member lists come from the engine core's tables, and every class is linked to
its table, so members cross into the core and come back as these very
objects. The rules some enumerations carry run in the core.
"""

from enum import Enum, auto

from velmora._engine import _core


class BetterEnum(str, Enum):
    """Base of the text-valued enumerations: a member's value is its name."""

    @staticmethod
    def _generate_next_value_(name, start, count, last_values):
        if not isinstance(name, str):
            raise TypeError(f"name must be a str, not {type(name).__name__}")
        for arg, kind, given in (("start", int, start), ("count", int, count), ("last_values", list, last_values)):
            if not isinstance(given, kind):
                raise TypeError(f"{arg} must be a {kind.__name__}, not {type(given).__name__}")
        return name

    @staticmethod
    def _add_engine_members(namespace):
        """Declares, in a class body, the members of the engine table named like the class."""
        for name in _core.shared.enums.enum_member_names(namespace["__qualname__"]):
            namespace[name] = auto()

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        if cls.__name__ in _core.shared.enums.enum_names():
            _core.shared.enums.register_enum_class(cls)

    # Shown for display (str(), format(), f-strings, templates) a member is its
    # qualified name; joined or concatenated it is its value text. Both are
    # pinned here because the interpreter's defaults for text-mixed
    # enumerations changed across versions.
    def __str__(self):
        return f"{type(self).__name__}.{self._name_}"

    def __format__(self, format_spec):
        return format(str(self), format_spec)

    def __repr__(self):
        return f"<{type(self).__name__}.{self._name_}: {self._value_!r}>"

    @classmethod
    def from_string(cls, enum_str):
        """The member named by its value, its qualified form or its debug form."""
        return _core.shared.enums.enum_from_string(cls, enum_str)

    @classmethod
    def has_value(cls, value):
        if not isinstance(value, str):
            raise TypeError(f"value must be a str, not {type(value).__name__}")
        return value in cls._value2member_map_


class FeatureStatusEnum(BetterEnum):
    """The life-cycle status of a stored feature."""

    BetterEnum._add_engine_members(vars())

    def is_greater_than(self, other_status):
        return _core.shared.enums.is_greater_than(self, other_status)

    def is_mutable(self):
        return _core.shared.enums.is_mutable(self)

    def is_transition_allowed(self, new_status):
        return _core.shared.enums.is_transition_allowed(self, new_status)

    def required_fields(self):
        return _core.shared.enums.required_fields(self)


class OlvexActionType(BetterEnum):
    """The kind of action that a parsed statement yields."""

    BetterEnum._add_engine_members(vars())


class FunctionCategoryEnum(BetterEnum):
    """The documentation category of a library function, with an optional subcategory after "__"."""

    BetterEnum._add_engine_members(vars())

    @property
    def category_name(self):
        return _core.shared.enums.category_name(self)

    @property
    def subcategory_name(self):
        return _core.shared.enums.subcategory_name(self)


class FunctionSubcategoryEnum(BetterEnum):
    """The subcategory type that the documentation display order accepts."""

    BetterEnum._add_engine_members(vars())


class InferenceModeEnum(BetterEnum):
    """How the result type of a library function is inferred."""

    BetterEnum._add_engine_members(vars())


class CteTypeEnum(BetterEnum):
    """The kind of one CTE of the generated query."""

    BetterEnum._add_engine_members(vars())


class LiteralStatusEnum(BetterEnum):
    """Whether an expression is a literal, a computed literal, or no literal."""

    BetterEnum._add_engine_members(vars())


class ExpressionTypeEnum(BetterEnum):
    """The kind of an expression in the stored form of a feature."""

    BetterEnum._add_engine_members(vars())


class QueryModeEnum(BetterEnum):
    """The routing mode of a request's text."""

    BetterEnum._add_engine_members(vars())


class EvaluationModeEnum(BetterEnum):
    """How a library function evaluates the argument at one parameter position."""

    BetterEnum._add_engine_members(vars())


class DataTypeEnum(BetterEnum):
    """The type vocabulary: scalar and list types, catalogue objects, sources, markers."""

    BetterEnum._add_engine_members(vars())

    @property
    def display_name(self):
        return _core.shared.enums.display_name(self)

    @classmethod
    def subset(cls, name):
        return _core.shared.enums.subset(name)

    @classmethod
    def all_types_to_typelists(cls):
        return _core.shared.enums.all_types_to_typelists()

    @classmethod
    def type_to_typelist(cls, type_):
        return _core.shared.enums.type_to_typelist(type_)

    @classmethod
    def typelist_to_type(cls, type_):
        return _core.shared.enums.typelist_to_type(type_)


class RestrictionEnum(BetterEnum):
    """Where a library function may run."""

    BetterEnum._add_engine_members(vars())


class LanguageEnum(BetterEnum):
    """The source language and the SQL dialects."""

    BetterEnum._add_engine_members(vars())

    def get_sqlglot_name(self):
        return _core.shared.enums.get_sqlglot_name(self)


class AddOutputMode(BetterEnum):
    """How an entry is added to the request's output data."""

    BetterEnum._add_engine_members(vars())


class StylisticFormEnum(BetterEnum):
    """The written form of a call or term, kept so the formatter can write it back."""

    BetterEnum._add_engine_members(vars())


class ChainingOperatorEnum(BetterEnum):
    """The operator between the first argument and the function name of a chained call."""

    BetterEnum._add_engine_members(vars())


class QueryClauseEnum(BetterEnum):
    """The clauses of a query statement."""

    BetterEnum._add_engine_members(vars())


class QuoteStyleEnum(BetterEnum):
    """How a quoted identifier was quoted."""

    BetterEnum._add_engine_members(vars())


class TokenTypeEnum(BetterEnum):
    """The kinds of access token."""

    BetterEnum._add_engine_members(vars())
