"""Documentation records of the library's functions and operators.

The records are frozen: built once, compared by value, shared freely. They
live in the engine core; this module gives them their public names and the
typing aliases that only the interpreter needs.
"""

from typing import Literal, Union

from velmora._engine import _core
from velmora._engine.shared.enums import DataTypeEnum

_docs = _core.function_docs

Tag = _docs.Tag
GenericVar = Literal[tuple(_docs.GENERIC_VAR_NAMES)]
DocGenericTypeFamily = _docs.DocGenericTypeFamily
_FAMILY_DESCRIPTIONS = _docs.family_descriptions()
DocGenericType = _docs.DocGenericType
ArrayType = _docs.ArrayType
array = _docs.array
TypeExpr = Union[DataTypeEnum, GenericVar, ArrayType, str]
DocParam = _docs.DocParam
DocReturn = _docs.DocReturn
DocSignature = _docs.DocSignature
FunctionDoc = _docs.FunctionDoc
FunctionArgument = _docs.FunctionArgument
_parse_argument = _docs._parse_argument
OperatorDoc = _docs.OperatorDoc
