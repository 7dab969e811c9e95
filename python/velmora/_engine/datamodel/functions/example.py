"""Worked examples of library functions and the labels that head them."""

from velmora._engine import _core

# Imported for its side effect: members of the vocabulary must convert into
# the core before an example holds a type or restrictions.
from velmora._engine.shared import enums as _enums  # noqa: F401

_docs = _core.function_docs

Example = _docs.Example
ExamplesLabel = _docs.ExamplesLabel
example = _docs.example
examples_label = _docs.examples_label
