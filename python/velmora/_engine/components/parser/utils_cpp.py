"""Node hash, text, class name and the still-an-id check over the native
tree, and the debugging helpers over native node records."""

from antlr4 import ParserRuleContext  # noqa: F401  (the runtime's context class, a type name here)

from velmora._engine import _core
from velmora._engine.components.parser._native import native_syntax

_impl = _core.components.parser.utils_cpp

ASTNode = native_syntax.ASTNode

get_hash_cpp = _impl.get_hash_cpp
get_text_cpp = _impl.get_text_cpp
get_class_name_cpp = _impl.get_class_name_cpp
raise_if_feature_used_still_id_cpp = _impl.raise_if_feature_used_still_id_cpp
find_ast_nodes = _impl.find_ast_nodes
ast_node_to_dict = _impl.ast_node_to_dict
_cc = _impl._cc
