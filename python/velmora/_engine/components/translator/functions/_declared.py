"""How a catalogue module gets its builders from the core's declarations.

The core keeps every entry's declaration in a table keyed by the catalogue
module and the builder's name, in the module's source order. A catalogue
module binds what its entries and the host need (the formatting functions
its entries name, the registry's decorators, constants, template globals)
and then lets `define_builders` make and register its builders:

    from velmora._engine.components.translator.format.helpers import binary_op
    from velmora._engine.datamodel.functions.function import register_function
    from velmora._engine.components.translator.functions._declared import define_builders

    define_builders(__name__)

Each builder asks for a fresh declaration on every call. The entry's
formatting function is named in the table; it is taken from the module's
namespace when the builder runs (a factory named there is called with the
arguments the table gives).
"""

import sys

from velmora._engine import _core
from velmora._engine.components.translator.format.precedence import Prec

_catalogue = _core.catalogue

_PACKAGE = __name__.rpartition(".")[0] + "."


def declared(module_name, builder_name):
    """A new declaration of the entry that `builder_name` of the catalogue
    module `module_name` builds."""
    namespace = vars(sys.modules[module_name])

    def resolve(name, args, keywords):
        try:
            function = namespace[name]
        except KeyError:
            raise NameError(f"name {name!r} is not defined") from None
        if args is None:
            return function
        # The core writes a precedence level as its number.
        if isinstance(keywords.get("prec"), int):
            keywords["prec"] = Prec(keywords["prec"])
        return function(*args, **keywords)

    return _catalogue.build(module_name.removeprefix(_PACKAGE), builder_name, resolve)


def catalogue_modules():
    """The catalogue modules that declare entries, as names under the package."""
    return list(_catalogue.modules())


def declared_builders(module):
    """The builders the core declares for `module` (a name under the package), in source order."""
    return list(_catalogue.builders(module))


def _builder(module_name, builder_name):
    def builder():
        return declared(module_name, builder_name)

    builder.__name__ = builder.__qualname__ = builder_name
    builder.__module__ = module_name
    builder.__doc__ = f"A new declaration of the entry {builder_name} builds."
    return builder


def define_builders(module_name, through=None):
    """Defines and registers, in source order, the builders the core declares
    for the catalogue module `module_name` that the module does not hold yet:
    all of them, or those up to and including `through`, so that a module
    can place its constants and template globals between its entries.

    Each builder is registered with the module's own `register_function` or
    `register_operator` (by its name's suffix), looked up when it registers,
    and its name is bound to what the decorator returns."""
    namespace = vars(sys.modules[module_name])
    builders = declared_builders(module_name.removeprefix(_PACKAGE))
    if through is not None and through not in builders:
        raise NameError(f"{module_name} declares no builder {through!r}")
    start = 0
    while start < len(builders) and builders[start] in namespace:
        start += 1
    stop = len(builders) if through is None else builders.index(through) + 1
    if stop <= start:
        raise NameError(f"{module_name} already defines {through!r}")
    for name in builders[start:stop]:
        factory = "register_operator" if name.endswith("_operator") else "register_function"
        try:
            register = namespace[factory]
        except KeyError:
            raise NameError(f"name {factory!r} is not defined") from None
        namespace[name] = register()(_builder(module_name, name))
