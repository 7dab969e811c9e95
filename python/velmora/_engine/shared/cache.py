"""Time-limited memoisation of functions.

A wrapped function answers a repeated call from one process-wide map while
the stored result is younger than the time-to-live; failures are never stored.
"""

import functools

from velmora._engine import _core

_cached_function_wrapper_impl = _core.shared.cache._cached_function_wrapper_impl


def _check_ttl(ttl_seconds):
    # A truth value is no number of seconds, although the host counts bool as int.
    if not isinstance(ttl_seconds, int) or isinstance(ttl_seconds, bool):
        raise TypeError(f"ttl_seconds must be an int, not {type(ttl_seconds).__name__}")


def cached_function(ttl_seconds=300):
    """Wrapping operation: `@cached_function(300)` above a function."""
    _check_ttl(ttl_seconds)

    def wrap(func):
        return _cached_function_decorator(func, ttl_seconds)

    return wrap


def _cached_function_decorator(func, ttl_seconds):
    _check_ttl(ttl_seconds)

    @functools.wraps(func)
    def wrapper(*args, **kwargs):
        return _cached_function_wrapper_impl(func, ttl_seconds, *args, **kwargs)

    return wrapper
