"""Routing of a request text (Olvex, SQL or catalogue listing) and the
rewriting of Olvex fragments embedded in SQL."""

from velmora._engine import _core
from velmora._engine.shared.enums import QueryModeEnum

_m = _core.shared.query_mode

infer_query_mode = _m.infer_query_mode
check_keyword_in_comments = _m.check_keyword_in_comments
_parse_metadata_command = _m._parse_metadata_command
_remove_all_whitespace = _m._remove_all_whitespace
_includes_jdbc_references = _m._includes_jdbc_references
_includes_information_schema_references = _m._includes_information_schema_references
_uses_vl_catalog = _m._uses_vl_catalog

HybridSQLRewriter = _m.HybridSQLRewriter

__all__ = [
    "QueryModeEnum",
    "infer_query_mode",
    "check_keyword_in_comments",
    "HybridSQLRewriter",
]
