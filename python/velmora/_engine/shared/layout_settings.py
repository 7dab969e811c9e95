"""Switches of the format-before-execution step.

`FORMAT_BEFORE_EXEC` is the one process-wide instance; every switch starts off
and the host sets them. Change its fields in place: its readers hold the
object itself.
"""

from velmora._engine import _core

FormatBeforeExecSettings = _core.shared.layout_settings.FormatBeforeExecSettings
FORMAT_BEFORE_EXEC = _core.shared.layout_settings.FORMAT_BEFORE_EXEC
