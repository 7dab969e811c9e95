"""How a catalogue module's builder gets its entry's declaration.

The core keeps every entry's declaration in a table keyed by the catalogue
module and the builder's name. A builder asks for a fresh declaration on
each call:

    @register_function()
    def abs_function():
        return declared(__name__, "abs_function")

The entry's formatting function is named in the table; it is taken from the
calling module's namespace when the builder runs (a factory named there is
called with the arguments the table gives), so the module binds the
formatting functions its entries use.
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
