"""The order in which the function reference lists categories of functions."""

from functools import cache

from velmora._engine import _core

# Links the category enumerations to the core before the table converts.
from velmora._engine.shared import enums as _enums  # noqa: F401

_docs = _core.function_docs

_DISPLAY_ORDER = _docs.get_display_order()

# Each table is built by the core once; these hand the host one map each.
_build_category_order = cache(_docs.build_category_order)
_build_subcategory_order = cache(_docs.build_subcategory_order)
_build_member_order = cache(_docs.build_member_order)

get_display_order = _docs.get_display_order
get_category_display_order = _docs.get_category_display_order
get_subcategory_display_order = _docs.get_subcategory_display_order
get_member_display_order = _docs.get_member_display_order
