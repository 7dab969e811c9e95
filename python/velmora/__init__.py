"""Velmora: the Olvex feature-language engine."""
