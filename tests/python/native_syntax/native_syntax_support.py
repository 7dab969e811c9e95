"""Imports the extension module native_syntax the way the native parser bridge
does: by its top-level name, from the package's library folder."""
import importlib
import importlib.util
import sys
from pathlib import Path

# The library folder is where the build installed it, which in an editable
# install is not beside the package's Python sources.
LIBRARY_DIR = Path(importlib.util.find_spec("velmora._engine.libs.antlr").submodule_search_locations[0])


def import_native_syntax():
    if str(LIBRARY_DIR) not in sys.path:
        sys.path.insert(0, str(LIBRARY_DIR))
    return importlib.import_module("native_syntax")


native_syntax = import_native_syntax()


def parse(text, rule="singleStatement", **options):
    return native_syntax.ASTBuilder().parse(text, rule, **options)


def by_hash(result):
    return {node.hash: node for node in result.nodes}


def first(result, class_name):
    """The first record of the class, in pre-order."""
    return next(node for node in result.nodes if node.class_name == class_name)
