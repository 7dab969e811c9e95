"""The native parser module, imported by its top-level name from the
package's library folder.

The folder is found through the package path rather than beside this file:
in an editable install the compiled modules live in the environment, not
with the Python sources. The ANTLR runtime that the module links is found
through the module's own run path; nothing here changes the process's
library search variables or loads a library file by name.
"""

import importlib
import importlib.util
import sys


def library_folder():
    spec = importlib.util.find_spec("velmora._engine.libs.antlr")
    if spec is None or not spec.submodule_search_locations:
        raise ImportError("the package's library folder velmora/_engine/libs/antlr is missing")
    return list(spec.submodule_search_locations)[0]


_antlr_dir = library_folder()
if _antlr_dir not in sys.path:
    sys.path.insert(0, _antlr_dir)

native_syntax = importlib.import_module("native_syntax")
