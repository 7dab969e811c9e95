"""How the function catalogue declares its entries.

A catalogue module hands each builder (a function without parameters that
returns a `FunctionConfig` or an `OperatorConfig`) to the decorator that
`register_function()` / `register_operator()` returns, at import:

    @register_function()
    def add_function():
        return FunctionConfig(name="ADD", ...)

The decorator calls the builder once, registers the declaration under its
name (and aliases) in the global function registry, and gives the builder
back unchanged, so the module name still calls it and each call returns a
new declaration. Registering a name again replaces the earlier entry in
place; a name or alias that another entry already uses is refused.

The declarations and the registry live in the engine core.
"""

from velmora._engine import _core

# Members of the vocabulary must convert into the core before a declaration
# holds them.
from velmora._engine.shared import enums as _enums  # noqa: F401

_registry = _core.function_registry

FunctionConfig = _registry.FunctionConfig
OperatorConfig = _registry.OperatorConfig
# The template value of a dialect in which an entry has no SQL form.
NOT_SUPPORTED = _registry.NOT_SUPPORTED


def _registering(kind, register):
    def decorator(builder):
        config = builder()
        if not isinstance(config, kind):
            raise TypeError(f"{builder.__name__}() must return a {kind.__name__}, not {type(config).__name__}")
        register(config)
        return builder

    return decorator


def register_function():
    """The decorator that registers the `FunctionConfig` its builder returns."""
    return _registering(FunctionConfig, _registry.get_global_function_registry().register_function)


def register_operator():
    """The decorator that registers the `OperatorConfig` its builder returns."""
    return _registering(OperatorConfig, _registry.get_global_function_registry().register_operator)
