"""Life-cycle events of a query and the operation that logs them."""

import structlog

from velmora._engine import _core
from velmora._engine.shared import enums  # noqa: F401  (members cross as LanguageEnum)

logger = structlog.get_logger()

_m = _core.shared.events

QueryEvent = _m.QueryEvent
QueryReceived = _m.QueryReceived
QueryParsed = _m.QueryParsed
EchoQueryDetected = _m.EchoQueryDetected
FeaturesPersisted = _m.FeaturesPersisted
QueryTranspiled = _m.QueryTranspiled
HybridQueryTranspiled = _m.HybridQueryTranspiled
JDBCQueryTranspiled = _m.JDBCQueryTranspiled
SQLPassedThrough = _m.SQLPassedThrough

sanitize_sql_for_logging = _m.sanitize_sql_for_logging
emit_event = _m.emit_event
