"""The request's strict-syntax collector."""

from velmora._engine import _core

_m = _core.components.parser.syntax_policy

cv_syntax_policy = _m.cv_syntax_policy
reset_syntax_policy_collector = _m.reset_syntax_policy_collector
