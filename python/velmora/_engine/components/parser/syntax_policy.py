"""The request's strict-syntax findings and their collector."""

from velmora._engine import _core

_m = _core.components.parser.syntax_policy

cv_syntax_policy = _m.cv_syntax_policy
SyntaxPolicyInfringement = _m.SyntaxPolicyInfringement
SyntaxPolicyCollector = _m.SyntaxPolicyCollector
init_syntax_policy_collector = _m.init_syntax_policy_collector
get_syntax_policy_collector = _m.get_syntax_policy_collector
add_strict_infringement = _m.add_strict_infringement
reset_syntax_policy_collector = _m.reset_syntax_policy_collector
is_non_strict_mode = _m.is_non_strict_mode
enforce_syntax_policy = _m.enforce_syntax_policy

