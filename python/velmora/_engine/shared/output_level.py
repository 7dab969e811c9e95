"""The outputs of one namespace of a request, as the host reads them.

The engine stores some long outputs (the plan display, the name resolution
log) as deferred texts or values, written only when read: most callers never
read them. A level is a dict whose reads write such an output on the first
read that reaches it and keep what was written in its place, so that every
read sees what the engine would have stored.
A read that hands out an engine object first writes every pending text, since
the caller may then change what those texts read.
"""

from velmora._engine import _core

__all__ = ["OutputLevel"]

_shared = _core.shared
DeferredText = _shared.DeferredText
DeferredValue = _shared.DeferredValue
_DEFERRED = (DeferredText, DeferredValue)
_write_pending_texts = _shared.write_pending_texts
_PLAIN = frozenset({str, int, float, bool, type(None)})


class OutputLevel(dict):
    """A dict of one namespace's outputs: it reads as the dict of their texts
    and values."""

    __slots__ = ()

    def _read(self, key, value):
        kind = type(value)
        if kind is DeferredText:
            text = value.text()
            dict.__setitem__(self, key, text)
            return text
        if kind is DeferredValue:
            value = value.value()
            dict.__setitem__(self, key, value)
        if kind not in _PLAIN:
            _write_pending_texts()
        return value

    def _write_all(self):
        deferred = [(key, value) for key, value in dict.items(self) if type(value) in _DEFERRED]
        for key, value in deferred:
            dict.__setitem__(self, key, value.text() if type(value) is DeferredText else value.value())
        # What a bulk read hands out may hold engine objects.
        _write_pending_texts()

    def __getitem__(self, key):
        return self._read(key, dict.__getitem__(self, key))

    def get(self, key, default=None):
        if key in self:
            return self[key]
        return default

    def setdefault(self, key, default=None):
        if key in self:
            return self[key]
        return dict.setdefault(self, key, default)

    def pop(self, key, *default):
        had = key in self
        value = dict.pop(self, key, *default)
        return self._read_popped(value) if had else value

    def popitem(self):
        key, value = dict.popitem(self)
        return key, self._read_popped(value)

    @staticmethod
    def _read_popped(value):
        if type(value) is DeferredText:
            return value.text()
        if type(value) is DeferredValue:
            value = value.value()
        if type(value) not in _PLAIN:
            _write_pending_texts()
        return value

    # Defined so that dict(level), {**level} and update(level) read through
    # __getitem__ rather than the stored entries.
    def __iter__(self):
        return dict.__iter__(self)

    def keys(self):
        return dict.keys(self)

    def items(self):
        self._write_all()
        return dict.items(self)

    def values(self):
        self._write_all()
        return dict.values(self)

    def copy(self):
        self._write_all()
        return dict.copy(self)

    def __eq__(self, other):
        self._write_all()
        if isinstance(other, OutputLevel):
            other._write_all()
        return dict.__eq__(self, other)

    def __ne__(self, other):
        equal = self.__eq__(other)
        return equal if equal is NotImplemented else not equal

    __hash__ = None

    # dict's own repr is kept, so that pprint lays a level out as a dict: it
    # prints a deferred text as the text (the text's own repr), and pprint
    # reads the items through items().

    def __or__(self, other):
        self._write_all()
        return dict.__or__(self, other)

    def __ror__(self, other):
        self._write_all()
        return dict.__ror__(self, other)

    def __reduce_ex__(self, protocol):
        self._write_all()
        return dict.__reduce_ex__(self, protocol)
