"""The parse-context strategies: how the listener reads a node's class name,
hash and text, and refuses a name still holding a node hash. `CppContexts`
reads the native tree (in the engine core); `PythonContexts` reads the
interpreter-side runtime's contexts through `tree_access`."""

import abc

from velmora._engine import _core

# Loading the strategies puts the access methods on the runtime's contexts.
from velmora._engine.components.parser import tree_access
from velmora._engine.components.parser import utils_cpp  # noqa: F401


class ParseScopes(abc.ABC):
    @abc.abstractmethod
    def get_class_name(self, ctx): ...

    @abc.abstractmethod
    def get_hash(self, ctx): ...

    @abc.abstractmethod
    def get_text(self, ctx, escaped=False): ...

    @abc.abstractmethod
    def raise_if_feature_used_still_id(self, value): ...


class PythonContexts(ParseScopes):
    # The functions are looked up in tree_access at every call.
    def get_class_name(self, ctx):
        return tree_access.get_class_name_py(ctx)

    def get_hash(self, ctx):
        return tree_access.get_hash_py(ctx)

    def get_text(self, ctx, escaped=False):
        return tree_access.get_text_py(ctx, escaped=escaped)

    def raise_if_feature_used_still_id(self, value):
        return tree_access.raise_if_feature_used_still_id_py(value)


CppContexts = _core.components.parser.parse_scopes.CppContexts
ParseScopes.register(CppContexts)

# Shared by every state and listener made without a strategy.
DEFAULT_PARSE_SCOPES = PythonContexts()
