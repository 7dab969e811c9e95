"""Shared utilities: the JSON encoder, the name hash, and list, text, name and
duration helpers.

The helpers run in the native core. What must see interpreter objects stays
here: the encoder's conversions (which the core's JSON writer calls back for
every object it cannot write itself) and the walk of object graphs for debug
dumps.
"""

import datetime
import json
import re
import sys
import uuid
from enum import Enum

from velmora._engine import _core
from velmora._engine.shared.identity_scope import IdentityScope

__all__ = [
    "MyJSONEncoder",
    "loaded_numpy",
    "serialize_object_for_logging",
    "custom_base_encode",
    "alphanum_hash",
    "is_valid_name",
    "empty_dict_if_none",
    "is_like",
    "get_item_at_idx",
    "deduplicate_preserve_order",
    "deduplicate_identifier_expr_preserve_order",
    "remove_nones",
    "replace_at_start",
    "replace_multiple",
    "replace_multiple_at_start",
    "pprint",
    "get_namespace",
    "flatten_nested_array",
    "flatten_dicts",
    "transform_outside_quotes",
    "parse_duration",
    "replace_item_by_items",
    "subtract_arrays_ordered",
    "subtract_arrays_all",
]

_native = _core.utils

_VALID_NAME_RE = re.compile(_native.VALID_NAME_PATTERN)


def loaded_numpy():
    """NumPy if something has loaded it, else None. No NumPy value can exist
    before it is loaded, and loading it only to test values starts its BLAS
    thread pool, whose idle threads spin on every core while requests run."""
    return sys.modules.get("numpy")


class MyJSONEncoder(json.JSONEncoder):
    """Writes what plain JSON cannot hold; unsupported values as their type's name."""

    def default(self, obj):
        try:
            if isinstance(obj, set):
                return list(obj)
            if isinstance(obj, uuid.UUID):
                return str(obj)
            if hasattr(obj, "to_dict"):
                return obj.to_dict()
            # A pandas Timestamp is a datetime.
            if isinstance(obj, (datetime.datetime, datetime.date)):
                # Milliseconds, truncated; the clock fields are not converted to UTC.
                return obj.strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"
            np = loaded_numpy()
            if np is not None and isinstance(obj, np.ndarray):
                return obj.tolist()
            if hasattr(obj, "model_dump"):
                return obj.model_dump()
            if isinstance(obj, IdentityScope):
                return obj.to_json()
            return super().default(obj)
        except TypeError:
            return type(obj).__name__


def serialize_object_for_logging(obj, _memo=None):
    """Plain data (maps, lists, texts) for any object graph, cycles cut."""
    if _memo is None:
        _memo = set()
    if id(obj) in _memo:
        return "<circular_ref>"
    _memo.add(id(obj))
    try:
        if isinstance(obj, dict):
            return {key: serialize_object_for_logging(value, _memo) for key, value in obj.items()}
        if isinstance(obj, (list, tuple)):
            return [serialize_object_for_logging(item, _memo) for item in obj]
        if isinstance(obj, Enum):
            return f"{type(obj)}{obj.value}"
        attributes = getattr(obj, "__dict__", None)
        if isinstance(attributes, dict) and attributes:
            return {
                name: serialize_object_for_logging(value, _memo)
                for name, value in attributes.items()
                if not name.startswith("_")
            }
        return f"{type(obj)}{obj}"
    finally:
        _memo.discard(id(obj))


def pprint(stuff, as_string=False):
    """The value as sorted pretty JSON: returned with `as_string`, else printed."""
    text = _native.sorted_pretty_json(stuff)
    if as_string:
        return text
    print(text)
    return None


custom_base_encode = _native.custom_base_encode
alphanum_hash = _native.alphanum_hash
is_valid_name = _native.is_valid_name
empty_dict_if_none = _native.empty_dict_if_none
is_like = _native.is_like
get_item_at_idx = _native.get_item_at_idx
deduplicate_preserve_order = _native.deduplicate_preserve_order
deduplicate_identifier_expr_preserve_order = _native.deduplicate_identifier_expr_preserve_order
remove_nones = _native.remove_nones
replace_at_start = _native.replace_at_start
replace_multiple = _native.replace_multiple
replace_multiple_at_start = _native.replace_multiple_at_start
get_namespace = _native.get_namespace
flatten_nested_array = _native.flatten_nested_array
flatten_dicts = _native.flatten_dicts
transform_outside_quotes = _native.transform_outside_quotes
parse_duration = _native.parse_duration
replace_item_by_items = _native.replace_item_by_items
subtract_arrays_ordered = _native.subtract_arrays_ordered
subtract_arrays_all = _native.subtract_arrays_all
