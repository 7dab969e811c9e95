"""The engine's printed forms must read exactly as the interpreter's repr."""

import math

import pytest

from velmora._engine import _core

VALUES = [
    None, True, False, 0, -7, 2**62,
    0.0, -0.0, 1.0, 1.5, 0.1, 1 / 3, 1e16, 1e15, 123456789012345678.0, 1e-4, 1e-5, 1.5e-5, 2.5e300, -1e-310,
    math.inf, -math.inf, math.nan,
    "", "abc", "it's", 'say "hi"', "both ' and \"", "back\\slash", "tab\there\nnew\rret",
    "\x00\x1f\x7f", "é ß 日本", "\u00a0nbsp", "\u200bzero-width", "\u2028", "\U0001f600", "\ud7ff\ue000",
    "\U000e0001", "\x85\xad",
    [], [1, "a", None], (), (1,), (1, 2), {}, {"a": 1, 2: [3.5, (None,)]},
    [[["deep"]]], {"k": {"n": ()}},
]


@pytest.mark.parametrize("value", VALUES, ids=lambda v: repr(v)[:40])
def test_printed_form_matches_repr(value):
    assert _core.shared.printed_form(value) == repr(value)


def test_self_containing_list_prints_ellipsis():
    items = [1]
    items.append(items)
    assert _core.shared.printed_form(items) == "[1, [...]]"
