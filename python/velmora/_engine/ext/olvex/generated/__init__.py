"""Lexer, parser and listener base of the Olvex grammar.

The modules next to this file are generated from cpp/native_syntax/grammar by
the build (ANTLR 4.13 tool, Python target); they are not kept in the source
tree's history.
"""
from .OlvexLexer import OlvexLexer
from .OlvexParser import OlvexParser
from .OlvexParserListener import OlvexParserListener

__all__ = ["OlvexLexer", "OlvexParser", "OlvexParserListener"]
