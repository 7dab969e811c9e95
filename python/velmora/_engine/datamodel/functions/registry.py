"""The function registries.

`get_global_function_registry()` holds the library's built-in entries;
`get_local_function_registry()` the current request's user-defined functions
(bound to the request context, made on first use, dropped by the context
reset); `get_function_registry()` is the registry in force for the request:
the local one when the request has one (its functions first, then the
built-ins), else the global one.
"""

from velmora._engine import _core
from velmora._engine.datamodel.functions.function import (
    NOT_SUPPORTED,
    FunctionConfig,
    OperatorConfig,
    register_function,
    register_operator,
)

_registry = _core.function_registry

FunctionRegistry = _registry.FunctionRegistry
GlobalFunctionRegistry = _registry.GlobalFunctionRegistry
LocalFunctionRegistry = _registry.LocalFunctionRegistry
FunctionTemplate = _registry.FunctionTemplate

get_function_registry = _registry.get_function_registry
get_global_function_registry = _registry.get_global_function_registry
get_local_function_registry = _registry.get_local_function_registry

get_function_config = _registry.get_function_config
is_function_public = _registry.is_function_public

__all__ = [
    "NOT_SUPPORTED",
    "FunctionConfig",
    "FunctionRegistry",
    "FunctionTemplate",
    "GlobalFunctionRegistry",
    "LocalFunctionRegistry",
    "OperatorConfig",
    "get_function_config",
    "get_function_registry",
    "get_global_function_registry",
    "get_local_function_registry",
    "is_function_public",
    "register_function",
    "register_operator",
]
