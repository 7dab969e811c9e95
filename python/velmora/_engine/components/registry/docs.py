"""The engine's documentation corpus: the pages of its manual and their code
samples, which SHOW DOCS lists and substitutes into pages.

Importing the module loads nothing. The host calls `initialize_docs_dict()`
at start-up; it publishes the entries of the first source that gives any:

1. the cache file `DOCS_CACHE_FILE` ("build/docs_cache.json" under the
   working directory), a JSON object from entry id to row;
2. the archive "data/docs_data.json.gz" beside this module, the same JSON
   object gzip-compressed, which ships with the package;
3. a scan of the folder "docs/website" under the working directory: the
   Markdown pages (read on four threads) and ".slt" sample files of its
   trees "authored" and "generated".

A cache or archive that cannot be read is reported and the next source is
tried; a page or sample file that cannot be read is skipped with a warning.
A load publishes a whole new corpus in one step, so a reader never sees a
half-loaded one and a failed load keeps the previous corpus.

A row is a dict with the keys "NAME", "CATEGORY", "CONTENT" and
"DISPLAY_ORDER" (a list of integers). `docs_dict` is a live, read-only
mapping from full id to row; `get_docs_dict()` gives a new dict keyed by
display id (a code sample by its bare name); `get_docs_as_list()` the rows.

`scripts/build_docs_data.py` writes the archive (and, on request, the cache)
from the folder.
"""

import os
from collections.abc import Mapping

from velmora._engine import _core

_docs = _core.registry.docs

DocEntry = _docs.DocEntry

DOCS_CACHE_FILE = _docs.DOCS_CACHE_FILE
DOCS_FOLDER = _docs.DOCS_FOLDER
_GENERATED_KEEP_SUBTREE = _docs._GENERATED_KEEP_SUBTREE
BUNDLED_ARCHIVE = os.path.join(os.path.dirname(os.path.realpath(__file__)), "data", _docs.ARCHIVE_NAME)

_docs._set_bundled_archive_path(BUNDLED_ARCHIVE)

initialize_docs_dict = _docs.initialize_docs_dict
load_documentation_to_dict = _docs.load_documentation_to_dict
_load_bundled_docs = _docs._load_bundled_docs
get_docs_dict = _docs.get_docs_dict
get_docs_as_list = _docs.get_docs_as_list

_collect_slt_examples = _docs._collect_slt_examples
_should_skip_path = _docs._should_skip_path
_process_markdown_file = _docs._process_markdown_file
_extract_category = _docs._extract_category
_clean_content = _docs._clean_content
_remove_script_tags = _docs._remove_script_tags
_parse_slt_file = _docs._parse_slt_file
_strip_source_prefix = _docs._strip_source_prefix
_extract_display_order = _docs._extract_display_order
_resolve_display_order_for_all_functions = _docs._resolve_display_order_for_all_functions
_get_registry_display_order = _docs._get_registry_display_order


def _collect_markdown_docs(root, skip_patterns, max_workers=4):
    """The entries of the folder's pages, in the order their reads complete."""
    return iter(_docs._collect_markdown_docs(root, skip_patterns, max_workers))


class _DocsDict(Mapping):
    """The published corpus by full id; a load replaces what it shows."""

    def __getitem__(self, key):
        row = _docs._row(key) if isinstance(key, str) else None
        if row is None:
            raise KeyError(key)
        return row

    def __iter__(self):
        return iter(_docs._ids())

    def __len__(self):
        return _docs._size()

    def __repr__(self):
        return repr(dict(self))


docs_dict = _DocsDict()

__all__ = [
    "DOCS_CACHE_FILE",
    "DocEntry",
    "docs_dict",
    "get_docs_as_list",
    "get_docs_dict",
    "initialize_docs_dict",
    "load_documentation_to_dict",
]
