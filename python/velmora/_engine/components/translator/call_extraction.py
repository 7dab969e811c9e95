"""From a parsed call record to the function name and the named parameter
expressions of a feature definition (`extract_function_call`). A name the
registry in force knows is a library call, named by its positions; any other
is kept as "POTENTIAL_MACRO_OR_UDF" with positional parameters.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_calls = _core.translator.call_extraction

extract_function_call = _calls.extract_function_call
_extract_function = _calls._extract_function
_extract_udf = _calls._extract_udf
_param_to_expr = _calls._param_to_expr
_get_canonical_function_name = _calls._get_canonical_function_name
_is_function_registered_or_alias = _calls._is_function_registered_or_alias
_extract_location = _calls._extract_location

__all__ = ["extract_function_call"]
