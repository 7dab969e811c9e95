"""`use_global_properties(actions)`: the properties of every USE statement of
a request merged into one new dict, in statement order; a name set twice
keeps the later value."""

from velmora._engine import _core

use_global_properties = _core.components.actions.use_global_properties

__all__ = ["use_global_properties"]
