"""Operator precedence of the formatter.

`Prec` orders the binding strength of surface forms (higher binds more
tightly), `Side` names where an operand stands, and `ExprContext(prec, side)`
is what a formatting function hands down for each operand. `needs_parens`
says whether a child of a given level needs parentheses in a context;
`FUNCTION_PRECEDENCE` gives the level of each library function that prints as
an operator (any other name counts as `Prec.ATOM`).
"""

from enum import IntEnum
from types import MappingProxyType

from velmora._engine import _core

_format = _core.format


class Prec(IntEnum):
    ROOT = 0
    OR = 1
    AND = 2
    NOT = 3
    PREDICATE = 4
    CONCAT = 5
    BIT_OR = 6
    BIT_AND = 7
    BIT_SHIFT = 8
    ADD_SUB = 9
    MUL_DIV = 10
    POW = 11
    UNARY = 12
    ATOM = 13


class Side(IntEnum):
    ROOT = 0
    LEFT = 1
    RIGHT = 2
    OPERAND = 3


_format._register_precedence_enums(Prec, Side)

ExprContext = _format.ExprContext
CTX_ROOT = _format.CTX_ROOT
needs_parens = _format.needs_parens

FUNCTION_PRECEDENCE = MappingProxyType(dict(_format._function_precedence_rows()))

__all__ = ["CTX_ROOT", "FUNCTION_PRECEDENCE", "ExprContext", "Prec", "Side", "needs_parens"]
