"""The sinks that receive the debug listener's trace of a walk, and the
factory that chooses one by name."""

from velmora._engine import _core

_impl = _core.components.parser.debugger

VelmoraDebuggerSink = _impl.VelmoraDebuggerSink
FileDebuggerSink = _impl.FileDebuggerSink
VarDebuggerSink = _impl.VarDebuggerSink
NoOpDebuggerSink = _impl.NoOpDebuggerSink
get_antlr_debugger = _impl.get_antlr_debugger
