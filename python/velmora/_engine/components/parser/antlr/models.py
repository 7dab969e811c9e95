"""The parsed form of one request: the action records and their queries, the
parser options, and the contexts of the listener's value store.

The records are the engine's own: `AntlrAction.data`, `get` and
`AntlrActions.to_dict_list` hand out live views of them, so an entry written
through one holder is seen through every other.
"""

from enum import auto
from typing import Any, Protocol

from velmora._engine import _core
from velmora._engine.shared.enums import BetterEnum

_impl = _core.components.parser.antlr_models

AntlrFeature = dict[str, Any]
AntlrId = str
AntlrProperties = dict[str, Any]
StatementId = str
CommentToken = dict[str, Any]

ParserOpts = _impl.ParserOpts
AntlrAction = _impl.AntlrAction
AntlrActions = _impl.AntlrActions


class AntlrActionPredicate(Protocol):
    def __call__(self, action: AntlrAction) -> bool: ...


def _declare_members(namespace):
    for name in _impl.SET_VALUE_MEMBERS:
        namespace[name] = auto()


class AntlrSetValueEnum(BetterEnum):
    """The contexts under which the listener keeps values in its value store."""

    _declare_members(locals())


_impl.register_set_value_enum(AntlrSetValueEnum)
